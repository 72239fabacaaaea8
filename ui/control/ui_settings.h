#pragma once
// `ui.set`: puts the interface into a given state in one request, key by key in a fixed order; the first
// key that fails ends the request with the keys before it applied.

#include <string>

#include <tl/expected.hpp>

#include "json/value.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

inline constexpr std::size_t kMaxHomeSearch = 256;
inline constexpr std::size_t kMaxLayerFilter = 200;

// Applies the keys; the error text of the first that fails.
tl::expected<void, std::string> apply_ui_settings(AppState& app, const json::Json& params);
// `ui.set`: the keys applied, then the UI-state report.
tl::expected<json::Json, std::string> ui_set(AppState& app, const json::Json& params);

}  // namespace brendosta::ui

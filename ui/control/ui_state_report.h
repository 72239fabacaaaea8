#pragma once
// What the interface shows in the window being served, for automation clients: the entries of the state
// this build keeps (panels, Home, presentation options, the comment draft, tabs, windows, errors).

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "json/value.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

inline constexpr std::size_t kMaxRepaintCauses = 12;
// The walk from the focus layer up to its page stops here: a longer chain is a damaged tree.
inline constexpr int kMaxFocusSteps = 10000;

json::Json ui_state_snapshot(const AppState& app);
// The focus view's layer when it lies on the document's current page, else null.
json::Json dev_focus_json(const engine::DocumentTab* tab);
// At most 12 causes, the highest counts first, {"at": "{file}:{line}", "count"}.
json::Json repaint_causes_json(const std::map<std::pair<std::string, std::uint32_t>, std::uint64_t>& causes);

}  // namespace brendosta::ui

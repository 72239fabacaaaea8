#pragma once
// Requests commands leave for the host's interface: a dialog, a panel, a focus change. The editor takes
// the whole queue after running commands and carries them out in order; a host without an interface never
// takes it.

#include <cstddef>
#include <string_view>

#include "engine/session.h"
#include "json/value.h"

namespace brendosta::engine {

// Past this many the oldest request is dropped (and counted), so a session nobody drains stays small.
inline constexpr std::size_t kMaxUiRequests = 256;

// Appends {name, params}; the name is not checked.
void emit_ui_event(Session& s, std::string_view name, json::Json params = json::Json::object());

// Hands the queue over, leaving it empty.
std::vector<UiRequest> take_ui_requests(Session& s);

}  // namespace brendosta::engine

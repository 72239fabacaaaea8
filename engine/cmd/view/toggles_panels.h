#pragma once
// What the canvas shows (the view toggles, pixel preview, the hidden interface) and the requests that
// rearrange the editor's window: panels, panel widths, windows, full screen, the context menu, the theme.

#include <optional>
#include <string_view>
#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> toggle_panel_commands();

// The active tab's value of a view toggle, or of pixel preview for `view.pixelPreview`; none without a tab
// or for an id that is no toggle. The menus' check marks.
std::optional<bool> view_toggle_state(const Session& s, std::string_view command);

}  // namespace brendosta::engine

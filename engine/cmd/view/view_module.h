#pragma once
// The view module: zoom, navigation, the view toggles, panels, windows and themes, and the app and help
// requests. The preference commands (engine/cmd/pref/) and the canvas tool commands share its table.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> view_commands();

}  // namespace brendosta::engine

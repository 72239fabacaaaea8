#pragma once
// Closing, moving and switching tabs, the tab list and the way home.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> tab_commands();

}  // namespace brendosta::engine

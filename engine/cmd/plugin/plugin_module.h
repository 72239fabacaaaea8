#pragma once
// The plug-in module: installing, listing and removing plug-ins, running their commands and the panels
// they keep open.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> plugin_commands();

}  // namespace brendosta::engine

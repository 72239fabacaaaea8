#pragma once
// The dev-mode module: code for layers and components, and the hand-off commands beside them.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> dev_commands();

}  // namespace brendosta::engine

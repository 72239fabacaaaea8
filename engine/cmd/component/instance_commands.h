#pragma once
// Instances made, placed at a point, swapped to another main and given property values.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> instance_commands();

}  // namespace brendosta::engine

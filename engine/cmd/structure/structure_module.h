#pragma once
// The structure module: grouping and framing, masks and fitting, auto layout on and off, the vector
// operations on whole layers, and sections with the dev hand-off commands.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> structure_commands();

}  // namespace brendosta::engine

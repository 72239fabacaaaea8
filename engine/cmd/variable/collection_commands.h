#pragma once
// Variable commands: collections and their modes made, renamed, reordered and removed, and the mode a
// layer chooses.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> collection_commands();

}  // namespace brendosta::engine

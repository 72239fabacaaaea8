#pragma once
// Prototype interaction commands: add, edit, remove and clear whole interactions of layers.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> interaction_commands();

}  // namespace brendosta::engine

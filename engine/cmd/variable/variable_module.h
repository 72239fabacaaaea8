#pragma once
// The variable module: collections, modes and the modes layers choose.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> variable_commands();

}  // namespace brendosta::engine

#pragma once
// Nested instances exposed and listed, going to an instance's main, and the list of components.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> lookup_commands();

}  // namespace brendosta::engine

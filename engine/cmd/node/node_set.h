#pragma once
// node.set: properties of one or more layers set by name.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> node_set_commands();

}  // namespace brendosta::engine

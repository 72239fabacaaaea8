#pragma once
// The node module: layer properties set by name through the property language.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> node_commands();

}  // namespace brendosta::engine

#pragma once
// Making layers by command: `node.create` for every kind a user can draw, the one-kind shorthands that
// fix its `type`, and frames from named preset sizes.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> node_create_commands();

}  // namespace brendosta::engine

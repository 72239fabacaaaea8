#pragma once
// Tidying a loose selection into a grid, respacing and reordering regular arrangements, rounding to whole
// units, and the stacking order.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> arrangement_commands();

}  // namespace brendosta::engine

#pragma once
// The arrange module: align, distribute and pack, tidy, spacing and reorder, the stacking order, and
// the transforms (move, flip, rotate, scale, resize).

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> arrange_commands();

}  // namespace brendosta::engine

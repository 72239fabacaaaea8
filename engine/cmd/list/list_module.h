#pragma once
// The list module: the items of a layer's fills, strokes, effects, layout grids and export settings,
// added, changed, removed and reordered one at a time.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> list_commands();

}  // namespace brendosta::engine

#pragma once
// Paints and strokes built from other material: a fill that tiles another layer, a stroke brush, and a
// variable stroke width along the path.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> paint_source_commands();

}  // namespace brendosta::engine

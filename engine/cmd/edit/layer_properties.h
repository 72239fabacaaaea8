#pragma once
// Small commands on one property of layers: rename, remove all fills or strokes, swap fills and strokes,
// move a layer among its siblings, and the request that collapses the layers panel.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> layer_property_commands();

}  // namespace brendosta::engine

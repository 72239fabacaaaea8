#pragma once
// The effect and layout-grid lists edited item by item: add, change and remove on every target layer.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> item_list_commands();

}  // namespace brendosta::engine

#pragma once
// A layer's export settings edited item by item: add (a given setting, or the next scale step), change
// and remove on every target layer.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> export_list_commands();

}  // namespace brendosta::engine

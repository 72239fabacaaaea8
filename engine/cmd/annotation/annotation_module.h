#pragma once
// The annotation module: dev-mode notes on layers with pinned properties, and their categories.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> annotation_commands();

}  // namespace brendosta::engine

#pragma once
// The style module: shared styles made, edited, ordered and listed, and the colours a page uses.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> style_commands();

}  // namespace brendosta::engine

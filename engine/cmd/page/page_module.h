#pragma once
// The page module: pages (dividers among them) and the ruler guides of pages and top-level frames.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> page_commands();

}  // namespace brendosta::engine

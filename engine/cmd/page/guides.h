#pragma once
// Ruler guides of a page or a top-level frame: adding, moving, removing, selecting and clearing them.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> guide_commands();

}  // namespace brendosta::engine

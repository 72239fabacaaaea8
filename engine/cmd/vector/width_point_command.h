#pragma once
// Adding, moving, resizing and removing the width points of the active edited layer's stroke.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> width_point_commands();

}  // namespace brendosta::engine

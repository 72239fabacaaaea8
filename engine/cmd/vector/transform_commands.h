#pragma once
// The selected points as one box: its bounds, and rotating, transforming and resizing the points.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> point_transform_commands();

}  // namespace brendosta::engine

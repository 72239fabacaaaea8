#pragma once
// Moving points and handles of the edited layers: by offsets, to a position, one handle, and bending a
// segment through a point.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> point_commands();

}  // namespace brendosta::engine

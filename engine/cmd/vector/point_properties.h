#pragma once
// Per-point properties: handle mirroring, smooth or sharp handles, corner radius, stroke cap and join.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> point_property_commands();

}  // namespace brendosta::engine

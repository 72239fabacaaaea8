#pragma once
// The component module: main components and variant sets, instances placed, swapped and given property
// values, component properties, slots, overrides reset and pushed, detaching and restoring, and the
// component look-ups.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> component_commands();

}  // namespace brendosta::engine

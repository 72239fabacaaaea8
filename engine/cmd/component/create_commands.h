#pragma once
// Making main components and variants: a layer (or a wrapper around several) becomes a component,
// components combine into a set, and a variant is duplicated under a new value.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> component_creation_commands();

}  // namespace brendosta::engine

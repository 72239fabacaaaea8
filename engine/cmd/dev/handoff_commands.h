#pragma once
// `inspect.readyForDev`, `inspect.assets` and `inspect.properties`: what dev mode hands over.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> handoff_commands();

}  // namespace brendosta::engine

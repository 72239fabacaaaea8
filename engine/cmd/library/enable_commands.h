#pragma once
// Enabling, listing and removing team libraries, and taking their updates.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> library_enable_commands();

}  // namespace brendosta::engine

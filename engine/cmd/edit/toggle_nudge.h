#pragma once
// Showing and hiding, locking and unlocking layers, and nudging them with the arrow keys.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> toggle_nudge_commands();

}  // namespace brendosta::engine

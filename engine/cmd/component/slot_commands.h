#pragma once
// Slots: frames of a main component whose content each instance may replace.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> slot_commands();

}  // namespace brendosta::engine

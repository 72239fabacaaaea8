#pragma once
// Variable commands: variables made, given values, edited, copied, deleted, reset to what they inherit,
// listed, and bound to layer properties.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> variable_value_commands();

}  // namespace brendosta::engine

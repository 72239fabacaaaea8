#pragma once
// The rows of the edit table that the engine itself serves: undo, redo, batches and repeat.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

// In catalogue order.
std::vector<CommandRecord> edit_history_commands();

}  // namespace brendosta::engine

#pragma once
// The edit module's entries into the engine's history machinery: undo, redo, batches and repeat.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> edit_history_commands();

}  // namespace brendosta::engine

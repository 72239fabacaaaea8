#pragma once
// The edit module: selection, the clipboard, delete and duplicate, find and replace, batch rename, layer
// toggles and nudges, and the entries into undo, redo, batches and repeat.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> edit_commands();

}  // namespace brendosta::engine

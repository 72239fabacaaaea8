#pragma once
// Entering, leaving and reporting vector edit mode, its tool, its selection and its keys.

#include <string_view>
#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> vector_mode_commands();

// A key pressed on the canvas in vector edit mode: whether it was handled, or the error of the command it
// ran. Not handled outside the mode.
EngineResult<bool> vector_edit_key(Session& s, std::string_view key, bool shift, bool alt, bool command);

}  // namespace brendosta::engine

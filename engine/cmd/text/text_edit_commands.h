#pragma once
// text.edit.* and the list level commands: the canvas text edit driven by command.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> text_edit_commands();

}  // namespace brendosta::engine

#pragma once
// The names the toolbars show for the canvas tools and the commands that select them.

#include <string_view>

#include "engine/session.h"

namespace brendosta::engine {

// "Move", "Hand tool", "Pick color", ….
std::string_view tool_label(Tool tool);
// "tool." and the tool's name ("tool.shapeBuilder"); the eyedropper's is "edit.pickColor".
std::string_view tool_command(Tool tool);
// The default key of the tool's command: the first key of the row's other key list when it has one, else
// the first of its own keys; empty when no row has keys for it.
std::string_view tool_shortcut(Tool tool);

}  // namespace brendosta::engine

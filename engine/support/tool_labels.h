#pragma once
// The names the toolbars show for the canvas tools and the commands that select them.

#include <string_view>

#include "engine/session.h"

namespace brendosta::engine {

// "Move", "Hand tool", "Pick color", ….
std::string_view tool_label(Tool tool);
// "tool." and the tool's name ("tool.shapeBuilder"); the eyedropper's is "edit.pickColor".
std::string_view tool_command(Tool tool);
// The default key of the tool's command ("V", "Shift+S"), empty when it has none.
std::string_view tool_shortcut(Tool tool);

}  // namespace brendosta::engine

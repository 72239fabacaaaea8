#pragma once
// The tool module: choosing the canvas tool, placing what a click with a shape tool makes, the Pencil's
// brush and the Scale tool's anchor.

#include <vector>

#include "engine/registry.h"
#include "engine/session.h"

namespace brendosta::engine {

std::vector<CommandRecord> tool_commands();

// Refuses tools that edit while the tab can't be edited; makes the tool current; {"tool": name}.
CommandResult choose_tool(Session& s, Tool tool);

}  // namespace brendosta::engine

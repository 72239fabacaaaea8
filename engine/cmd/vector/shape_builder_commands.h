#pragma once
// The shape builder's commands: the regions of the selected shapes, merging picked regions into one new
// shape or removing them from the shapes that cover them, and what a click of the tool does.

#include <string_view>
#include <vector>

#include "engine/registry.h"
#include "engine/session.h"

namespace brendosta::engine {

std::vector<CommandRecord> shape_builder_commands();

// The body of merge (`merge` true) and remove.
CommandResult shape_builder_edit(Session& s, std::string_view command, const json::Json& params, bool merge);

}  // namespace brendosta::engine

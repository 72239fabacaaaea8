#pragma once
// Component properties added, edited, deleted and bound to layers, and the properties report.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

struct Session;

std::vector<CommandRecord> component_property_commands();

// The handler of component.deleteProperty, which removing a slot runs directly.
CommandResult component_delete_property(Session& s, const json::Json& params);

}  // namespace brendosta::engine

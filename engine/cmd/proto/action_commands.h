#pragma once
// Single actions and conditional blocks inside a layer's interactions, addressed by an action path, and
// the evaluation of a prototype expression against the open document.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> proto_actions_commands();

}  // namespace brendosta::engine

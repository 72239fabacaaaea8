#pragma once
// The prototype module: interactions, actions and conditions, flows, prototype settings, presentation
// requests and expression evaluation.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> proto_commands();

}  // namespace brendosta::engine

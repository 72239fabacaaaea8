#pragma once
// `inspect.code` and `inspect.componentCode`: generated code of a layer and of a component.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> code_commands();

}  // namespace brendosta::engine

#pragma once
// `variable.bind`: a layer property tied to a variable, or untied, with the variable's type checked
// against the property.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> variable_binding_commands();

}  // namespace brendosta::engine

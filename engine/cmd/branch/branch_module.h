/*
 * Declares the one call that gives the branch module's command list.
 */
#pragma once

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> branch_module_commands();

}  // namespace brendosta::engine

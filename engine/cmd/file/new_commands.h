#pragma once
// New, duplicate, rename, revert and recover: the whole-file commands that make or replace tabs.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> new_commands();

}  // namespace brendosta::engine

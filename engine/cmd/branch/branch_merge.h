#pragma once
// Reviewing a branch against its main file, bringing main's changes into it and merging it back.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> branch_merge_commands();

}  // namespace brendosta::engine

#pragma once
// The comment module: threads pinned to pages and layers, with replies, reactions and read state, and
// the commands that open, step through, zoom to and list them.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> comment_commands();

}  // namespace brendosta::engine

#pragma once
// Comment threads: adding, replying, editing, reacting, resolving, moving and deleting, read state, the
// link of a thread and the people taking part.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> thread_commands();

}  // namespace brendosta::engine

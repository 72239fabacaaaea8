#pragma once
// Text that runs along the outline of another layer: putting it there, its options, taking it off.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> text_path_commands();

}  // namespace brendosta::engine

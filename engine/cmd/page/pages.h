#pragma once
// Adding, opening, renaming, deleting, duplicating, moving and listing pages, and page backgrounds.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> pages_commands();

}  // namespace brendosta::engine

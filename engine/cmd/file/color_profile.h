#pragma once
// Reading and switching the document's colour profile.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> color_profile_commands();

}  // namespace brendosta::engine

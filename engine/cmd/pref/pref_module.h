#pragma once
// The preference module: the `pref.*` rows of the view module's table.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> pref_commands();

}  // namespace brendosta::engine

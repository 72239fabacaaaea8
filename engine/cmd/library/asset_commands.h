#pragma once
// Using a team library's published components, styles, variables and collections in this file: each is
// copied in as a linked, read-only copy and then handed to the ordinary command.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> library_asset_commands();

}  // namespace brendosta::engine

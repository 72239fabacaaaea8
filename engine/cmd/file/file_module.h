#pragma once
// The file module: opening, saving, recent files, new and duplicate files, recovery, the version
// history and the tabs.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> file_commands();

}  // namespace brendosta::engine

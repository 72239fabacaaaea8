#pragma once
// Style commands: the order of styles and the folders their names make.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> style_folder_commands();

}  // namespace brendosta::engine

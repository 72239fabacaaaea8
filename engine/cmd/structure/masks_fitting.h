#pragma once
// Masks, fitting containers to their contents, moving layers to another page, the file's thumbnail
// layer and reversing vector paths.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> masks_fitting_commands();

}  // namespace brendosta::engine

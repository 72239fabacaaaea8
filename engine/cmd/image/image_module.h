#pragma once
// The image module: adjustments of image paints and the presets saved in a document.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> image_commands();

}  // namespace brendosta::engine

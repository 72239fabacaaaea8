#pragma once
// The creation module: layers of every drawable kind, shapes, text, vectors and frames from presets.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> create_commands();

}  // namespace brendosta::engine

#pragma once
// Annotations on layers: adding, editing, removing and listing notes with pinned properties and a
// category.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> annotation_layer_commands();

}  // namespace brendosta::engine

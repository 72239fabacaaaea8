#pragma once
// Annotation categories: listing them with their use counts, adding, renaming and recolouring, and
// deleting one (its annotations stay, uncategorised).

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> annotation_category_commands();

}  // namespace brendosta::engine

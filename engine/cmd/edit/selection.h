#pragma once
// The selection commands: replace, add, remove and clear; step through the tree (parent, children,
// siblings, inverse, matching); select what is alike, by name, all, by area; and list the layers under
// a point. None of them changes the document.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> selection_commands();

}  // namespace brendosta::engine

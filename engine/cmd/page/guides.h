#pragma once
// Ruler guides of a page or a top-level frame: adding, moving, removing, selecting and clearing them, and
// the guide list a page or frame keeps.

#include <vector>

#include "engine/registry.h"
#include "model/node.h"

namespace brendosta::engine {

std::vector<CommandRecord> guide_commands();

// The guide list of a page or of a frame-like layer.
const std::vector<model::Guide>* guides_of(const model::Node& owner);
std::vector<model::Guide>* guides_of(model::Node& owner);

}  // namespace brendosta::engine

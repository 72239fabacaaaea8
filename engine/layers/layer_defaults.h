#pragma once
// New layers start from the model's `new_node` defaults for their kind; a section has a look of its own.

#include <string>

#include "model/node.h"

namespace brendosta::engine {

// A section: white fill, a light grey stroke (#E6E6E6) and corner radius 2.
model::Node new_section_node(model::NodeId id, std::string name, double width, double height);

}  // namespace brendosta::engine

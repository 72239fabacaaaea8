#pragma once
// Copies of layers.

#include "model/node.h"

namespace brendosta::engine {

// Every field copied, the id included; shared members stay shared.
model::Node copy_node(const model::Node& node);

}  // namespace brendosta::engine

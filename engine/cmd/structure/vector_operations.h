#pragma once
// Vector operations on whole layers: outlining strokes, flattening layers into one vector, closing or
// joining paths, simplifying and offsetting outlines.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> vector_operation_commands();

}  // namespace brendosta::engine

#pragma once
// The vector edit module: entering and leaving vector edit mode, its selection and tools, the point and
// handle commands, adding, deleting and cutting points, the pen, paint bucket, lasso and eraser as
// commands, the point transforms and the width points of a stroke.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> vector_commands();

}  // namespace brendosta::engine

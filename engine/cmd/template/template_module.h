#pragma once
// The template module: listing the starter templates and opening a new document built from one.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> template_commands();

}  // namespace brendosta::engine

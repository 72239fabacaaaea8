#pragma once
// `variable.export` and `variable.import`: a document's variables out as the local variables JSON or CSS
// custom properties, and a local variables JSON merged in.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> variables_io_commands();

}  // namespace brendosta::engine

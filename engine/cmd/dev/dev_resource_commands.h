#pragma once
// `devResource.*`: named web links for developers on layers.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> dev_resource_commands();

}  // namespace brendosta::engine

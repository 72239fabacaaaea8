#pragma once
// Style commands: create, edit, duplicate, delete and list shared styles.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> style_value_commands();

}  // namespace brendosta::engine

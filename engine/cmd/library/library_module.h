/*
 * Declares the one function that gathers the library command records.
 */
#pragma once

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> library_commands();

}  // namespace brendosta::engine

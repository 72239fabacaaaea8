#pragma once
// Instance overrides reset and pushed to the main, instances detached, deleted mains restored from an
// instance, and components hidden from the published library.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> override_commands();

}  // namespace brendosta::engine

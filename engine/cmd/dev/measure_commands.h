#pragma once
// `measure.distances` and `measure.padding`: the redlines of dev mode as page-space segments.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> measure_commands();

}  // namespace brendosta::engine

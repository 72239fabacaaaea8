#pragma once
// Text properties set from a value (case, decoration, link, variable axes, OpenType features, paragraph
// indent and spacing, line limit) and the paragraph list styles.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> text_property_commands();

}  // namespace brendosta::engine

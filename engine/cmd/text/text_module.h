#pragma once
// The text module: editing text on the canvas, content and range styling with its preview, text
// properties and list styles, the formatting shortcuts, fonts and missing fonts.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> text_commands();

}  // namespace brendosta::engine

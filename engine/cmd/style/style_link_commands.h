#pragma once
// Style commands that link layers to styles: applying a style, detaching it, and binding a variable to a
// field of a style's value.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> style_link_commands();

}  // namespace brendosta::engine

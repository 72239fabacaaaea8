#pragma once
// Keyboard edits of the selection: growing and shrinking it by the nudge amount, opacity from typed
// digits, and hiding every other top-level layer of the page.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> size_opacity_key_commands();

}  // namespace brendosta::engine

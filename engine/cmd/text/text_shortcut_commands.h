#pragma once
// The one-step text formatting commands of the Text menu and its key chords: bold, italic, underline and
// strikethrough toggles, the four alignments, size, weight, line height and letter spacing steps, and the
// fixed letter cases.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> text_shortcut_commands();

}  // namespace brendosta::engine

#pragma once
// Commands that ask the editor for a dialog, palette, panel or web page (preferences, actions, shortcuts,
// About, help, libraries) and the Getting started tips of the home screen.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> app_help_commands();

}  // namespace brendosta::engine

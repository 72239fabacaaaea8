#pragma once
// The preference commands: the eight switches, the interface size, the nudge distances, the name shown in
// comments, the server for online sharing and the interface language. None needs an open document; each
// answers the value now in force, so a call without its parameter reads it.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> preference_commands();

}  // namespace brendosta::engine

#pragma once
// `codeConnect.*`: links from components to code components, and the connect file that carries them
// to and from a code repository.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> connect_commands();

}  // namespace brendosta::engine

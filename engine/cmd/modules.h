#pragma once
// How a command module registers:
//   1. It lives in engine/cmd/<area>/, one file per family of commands; each family file returns the rows
//      of its commands (`std::vector<CommandRecord> <family>_commands()`).
//   2. The module's <area>_module.h declares one function, `<area>_commands()`, that gathers its
//      families' rows.
//   3. That function gets one line in module_commands() (modules.cpp).
// A row is listed only when its real handler exists. Its id, title, parameter text and changes flag
// must be those of the command catalogue (engine/catalogue.cpp) byte for byte; the order of rows within
// a module does not matter, since the registry puts every row into the catalogue's order. The
// conformance tests in engine/cmd/tests/ check all of this and list what is still missing.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

// Every module's rows, module by module (not yet in catalogue order).
std::vector<CommandRecord> module_commands();

}  // namespace brendosta::engine

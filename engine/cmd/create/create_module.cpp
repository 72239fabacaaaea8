/*
 * Hands on the records of node_create_commands as the module's whole command table.
 */
#include "engine/cmd/create/create_module.h"

#include "engine/cmd/create/node_create.h"

namespace brendosta::engine {

std::vector<CommandRecord> create_commands() {
    return node_create_commands();
}

}  // namespace brendosta::engine

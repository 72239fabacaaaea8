/*
 * Passes on the records of node_set_commands as the module's whole command list.
 */
#include "engine/cmd/node/node_module.h"

#include "engine/cmd/node/node_set.h"

namespace brendosta::engine {

std::vector<CommandRecord> node_commands() {
    return node_set_commands();
}

}  // namespace brendosta::engine

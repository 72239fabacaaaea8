#include "engine/cmd/variable/variable_module.h"

#include "engine/cmd/variable/collection_commands.h"

namespace brendosta::engine {

std::vector<CommandRecord> variable_commands() {
    return collection_commands();
}

}  // namespace brendosta::engine

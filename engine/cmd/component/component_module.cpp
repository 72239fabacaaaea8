#include "engine/cmd/component/component_module.h"

#include "engine/cmd/component/create_commands.h"
#include "engine/cmd/component/instance_commands.h"

namespace brendosta::engine {

std::vector<CommandRecord> component_commands() {
    std::vector<CommandRecord> out;
    for (auto rows : {component_creation_commands(), instance_commands()})
        out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace brendosta::engine

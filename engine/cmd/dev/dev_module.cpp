#include "engine/cmd/dev/dev_module.h"

#include "engine/cmd/dev/code_commands.h"
#include "engine/cmd/dev/connect_commands.h"
#include "engine/cmd/dev/dev_resource_commands.h"
#include "engine/cmd/dev/handoff_commands.h"
#include "engine/cmd/dev/measure_commands.h"
#include "engine/cmd/dev/playground.h"

namespace brendosta::engine {

// One table for the module: each family of dev-mode commands adds its rows here.
std::vector<CommandRecord> dev_commands() {
    std::vector<CommandRecord> out;
    for (auto rows : {code_commands(), connect_commands(), dev_resource_commands(), handoff_commands(),
                      measure_commands(), playground_commands()})
        out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace brendosta::engine

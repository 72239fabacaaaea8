/*
 * Joins the module's command rows into one table: the interaction rows come first, then the flow
 * rows, then the action rows, in that fixed order.
 */
#include "engine/cmd/proto/proto_module.h"

#include "engine/cmd/proto/action_commands.h"
#include "engine/cmd/proto/flow_commands.h"
#include "engine/cmd/proto/interaction_commands.h"

namespace brendosta::engine {

std::vector<CommandRecord> proto_commands() {
    std::vector<CommandRecord> out = interaction_commands();
    for (std::vector<CommandRecord> rows : {flow_commands(), proto_actions_commands()})
        out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace brendosta::engine

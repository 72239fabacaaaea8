/*
 * Joins the branch module's two command lists into one, the general branch commands first and the
 * merge commands after them.
 */
#include "engine/cmd/branch/branch_module.h"

#include "engine/cmd/branch/branch_commands.h"
#include "engine/cmd/branch/branch_merge.h"

namespace brendosta::engine {

std::vector<CommandRecord> branch_module_commands() {
    std::vector<CommandRecord> out = branch_commands();
    for (const CommandRecord& r : branch_merge_commands())
        out.push_back(r);
    return out;
}

}  // namespace brendosta::engine

/*
 * Gathers the command lists of live sessions, servers, online files and invite links into one, in
 * the order the calls are written.
 */
#include "engine/cmd/collab/collab_module.h"

#include "engine/cmd/collab/live_commands.h"

namespace brendosta::engine {

std::vector<CommandRecord> collab_commands() {
    std::vector<CommandRecord> out;
    for (auto rows : {hosting_commands(), joining_commands(), presence_commands(), server_commands(),
                      online_file_commands(), invite_link_commands()})
        out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace brendosta::engine

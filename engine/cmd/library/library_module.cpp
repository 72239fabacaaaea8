/*
 * Joins the publish, enable, asset and server command tables of the library into one list.
 */
#include "engine/cmd/library/library_module.h"

#include "engine/cmd/library/asset_commands.h"
#include "engine/cmd/library/enable_commands.h"
#include "engine/cmd/library/publish_commands.h"
#include "engine/cmd/library/server_commands.h"

namespace brendosta::engine {

std::vector<CommandRecord> library_commands() {
    std::vector<CommandRecord> out;
    // The braced list keeps the four returned vectors alive for the whole loop, and their order
    // here becomes the order of the records.
    for (auto rows : {library_publish_commands(), library_enable_commands(), library_asset_commands(),
                      library_server_commands()})
        out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace brendosta::engine

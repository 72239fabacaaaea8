/*
 * Joins four command tables, those for collections, values, bindings and io, into one list,
 * copying their rows in that order and without checking for a name that occurs twice.
 */
#include "engine/cmd/variable/variable_module.h"

#include "engine/cmd/variable/collection_commands.h"
#include "engine/cmd/variable/variable_binding.h"
#include "engine/cmd/variable/variable_commands.h"
#include "engine/cmd/variable/variables_io_commands.h"

namespace brendosta::engine {

std::vector<CommandRecord> variable_commands() {
    std::vector<CommandRecord> out;
    for (auto rows : {collection_commands(), variable_value_commands(), variable_binding_commands(),
                      variables_io_commands()})
        out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace brendosta::engine

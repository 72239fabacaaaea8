/*
 * Joins the command tables of the module's parts into one vector. The records keep each part's own
 * order and follow one another as paint, item, export, move, then paint source commands.
 */
#include "engine/cmd/list/list_module.h"

#include "engine/cmd/list/export_lists.h"
#include "engine/cmd/list/item_lists.h"
#include "engine/cmd/list/list_moves.h"
#include "engine/cmd/list/paint_lists.h"
#include "engine/cmd/list/paint_sources.h"

namespace brendosta::engine {

std::vector<CommandRecord> list_commands() {
    std::vector<CommandRecord> out;
    for (auto rows : {paint_list_commands(), item_list_commands(), export_list_commands(),
                      list_move_commands(), paint_source_commands()})
        out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace brendosta::engine

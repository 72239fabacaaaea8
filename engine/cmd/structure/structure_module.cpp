/*
 * Joins the command tables of the five structure areas into one list, in the order written in the
 * loop. A new table has to be added there to be part of the result.
 */
#include "engine/cmd/structure/structure_module.h"

#include "engine/cmd/structure/auto_layout_commands.h"
#include "engine/cmd/structure/grouping.h"
#include "engine/cmd/structure/masks_fitting.h"
#include "engine/cmd/structure/sections.h"
#include "engine/cmd/structure/vector_operations.h"

namespace brendosta::engine {

std::vector<CommandRecord> structure_commands() {
    std::vector<CommandRecord> out;
    for (auto rows : {grouping_commands(), masks_fitting_commands(), auto_layout_commands(),
                      vector_operation_commands(), section_commands()})
        out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace brendosta::engine

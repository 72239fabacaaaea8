/*
 * Joins the command tables for aligning and distributing, for arrangement and for transforms into
 * one list, keeping that order and each table's own order.
 */
#include "engine/cmd/arrange/arrange_module.h"

#include "engine/cmd/arrange/align_distribute.h"
#include "engine/cmd/arrange/arrangement.h"
#include "engine/cmd/arrange/transforms.h"

namespace brendosta::engine {

std::vector<CommandRecord> arrange_commands() {
    std::vector<CommandRecord> out;
    for (auto rows : {align_distribute_commands(), arrangement_commands(), transform_commands()})
        out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace brendosta::engine

/*
 * Joins the command rows of the vector edit families into one list, family by family in the order
 * written below.
 */
#include "engine/cmd/vector/vector_module.h"

#include "engine/cmd/vector/boolean_commands.h"
#include "engine/cmd/vector/mode_commands.h"
#include "engine/cmd/vector/point_commands.h"
#include "engine/cmd/vector/point_properties.h"
#include "engine/cmd/vector/point_structure.h"
#include "engine/cmd/vector/shape_builder_commands.h"
#include "engine/cmd/vector/tool_commands.h"
#include "engine/cmd/vector/transform_commands.h"
#include "engine/cmd/vector/width_point_command.h"

namespace brendosta::engine {

// Rows are appended as they come, with no check for a command name used twice; a new family has to
// be added to the list in the loop.
std::vector<CommandRecord> vector_commands() {
    std::vector<CommandRecord> out;
    for (auto rows : {boolean_commands(), vector_mode_commands(), shape_builder_commands(), point_commands(),
                      point_property_commands(), point_structure_commands(), vector_tool_commands(),
                      point_transform_commands(), width_point_commands()})
        out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace brendosta::engine

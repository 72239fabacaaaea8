/*
 * Joins the command records of five groups into one list: document colours, style values, folders,
 * links and selection colours, in that order, with the rows of each group kept in their own order.
 */
#include "engine/cmd/style/style_module.h"

#include "engine/cmd/style/document_colors.h"
#include "engine/cmd/style/selection_color_commands.h"
#include "engine/cmd/style/style_commands.h"
#include "engine/cmd/style/style_folders.h"
#include "engine/cmd/style/style_link_commands.h"

namespace brendosta::engine {

std::vector<CommandRecord> style_commands() {
    std::vector<CommandRecord> out;
    for (auto rows : {document_color_commands(), style_value_commands(), style_folder_commands(),
                      style_link_commands(), selection_color_commands()})
        out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace brendosta::engine

/*
 * Joins the command tables of the text sources into one list, in the order written below. Each
 * call builds the tables afresh and copies their rows, so the caller owns the result outright.
 */
#include "engine/cmd/text/text_module.h"

#include "engine/cmd/text/font_commands.h"
#include "engine/cmd/text/text_content_commands.h"
#include "engine/cmd/text/text_edit_commands.h"
#include "engine/cmd/text/text_path_commands.h"
#include "engine/cmd/text/text_property_commands.h"
#include "engine/cmd/text/text_shortcut_commands.h"

namespace brendosta::engine {

std::vector<CommandRecord> text_commands() {
    std::vector<CommandRecord> out;
    for (auto rows : {text_shortcut_commands(), text_property_commands(), text_content_commands(),
                      text_edit_commands(), font_commands(), text_path_commands()})
        out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace brendosta::engine

/*
 * Joins the command records of the separate file command groups into one list, in the order the
 * groups are called, so a command added inside one of these groups appears here without a change
 * to this code.
 */
#include "engine/cmd/file/file_module.h"

#include "engine/cmd/file/color_profile.h"
#include "engine/cmd/file/export_commands.h"
#include "engine/cmd/file/import_command.h"
#include "engine/cmd/file/new_commands.h"
#include "engine/cmd/file/open_commands.h"
#include "engine/cmd/file/save_commands.h"
#include "engine/cmd/file/tab_commands.h"
#include "engine/cmd/file/version_commands.h"

namespace brendosta::engine {

std::vector<CommandRecord> file_commands() {
    std::vector<CommandRecord> out;
    for (auto rows : {open_commands(), save_commands(), export_commands(), import_commands(),
                      color_profile_commands(), new_commands(), version_commands(), tab_commands()})
        out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace brendosta::engine

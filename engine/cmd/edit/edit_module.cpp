/*
 * Joins the command lists of the edit features into the single list that the module offers.
 */
#include "engine/cmd/edit/edit_module.h"

#include "engine/cmd/edit/batch_rename.h"
#include "engine/cmd/edit/clipboard.h"
#include "engine/cmd/edit/copy_properties.h"
#include "engine/cmd/edit/delete_duplicate.h"
#include "engine/cmd/edit/find_replace.h"
#include "engine/cmd/edit/history_entries.h"
#include "engine/cmd/edit/layer_properties.h"
#include "engine/cmd/edit/selection.h"
#include "engine/cmd/edit/toggle_nudge.h"

namespace brendosta::engine {

std::vector<CommandRecord> edit_commands() {
    std::vector<CommandRecord> out;
    // The groups are appended in the order written here, which is the order of the result. The
    // elements of a braced list are const, so the records are copied out of it, not moved.
    for (auto rows : {edit_history_commands(), delete_duplicate_commands(), clipboard_commands(),
                      find_replace_commands(), batch_rename_commands(), selection_commands(),
                      toggle_nudge_commands(), layer_property_commands(), copy_properties_commands()})
        out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace brendosta::engine

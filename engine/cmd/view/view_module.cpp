/*
 * Joins the command records of four modules into one list: zoom, navigation, toggles and panels,
 * then app help, each keeping its own order.
 */
#include "engine/cmd/view/view_module.h"

#include "engine/cmd/view/app_help.h"
#include "engine/cmd/view/navigation.h"
#include "engine/cmd/view/toggles_panels.h"
#include "engine/cmd/view/zoom.h"

namespace brendosta::engine {

std::vector<CommandRecord> view_commands() {
    std::vector<CommandRecord> out;
    for (auto rows : {zoom_commands(), navigation_commands(), toggle_panel_commands(), app_help_commands()})
        out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace brendosta::engine

#pragma once
// The one entry by which menus, the palette, shortcuts, the context menu and the control server run a
// command given only by its id. The interface handles a fixed set itself (dialogs, the clipboard, panel
// focus, deleting a focused page); every other id runs as an engine command with no parameters.

#include <string_view>

#include "ui/state/app_state.h"

namespace brendosta::ui {

// The ids whose dialog, prompt or panel lives in another subsystem reach it through the request hook
// installed under the id itself; the hook receives these parameters:
//   file.import {"place": false}, file.placeImage {"place": true},
//   file.exportFramesPdf {"title", "name": "{document}.pdf", "extensions": ["pdf"]},
//   plugin.import {"title", "extensions": ["json"]}, tool.set {"group": "move"}, every other {}.
// False when nothing acts on the id: no handling of the interface's own, no hook installed under it, no
// engine command of that name.
bool dispatch_ui_command(AppState& app, std::string_view id);

// Whether `dispatch_ui_command` would reach something that acts on the id, without running it.
bool ui_command_reachable(const AppState& app, std::string_view id);

// Whether `edit.delete` deletes the current page: the pages list of the active tab holds the focus, the
// side panels show and nothing is selected.
bool delete_takes_page(const AppState& app);

}  // namespace brendosta::ui

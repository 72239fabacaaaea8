#pragma once
// The Home screen's "Online" section: its heading, the list of online files with their rows, menus and
// server status lines, and the notice for a server out of reach.

#include <string_view>

#include "engine/live/live_entry.h"
#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// Drawn in `area` on every frame the section is shown; asks the servers again when it comes into view.
void online_files_section(AppState& app, ui_support::Ui& ui, ui_support::Rect area);
void online_files_section_body(AppState& app, ui_support::Ui& ui);
void online_file_row(AppState& app, ui_support::Ui& ui, const engine::OnlineFile& f, bool busy);
// The lines above the rows; true when a "Try again" was pressed.
bool online_server_status(AppState& app, ui_support::Ui& ui);
// "Couldn't reach {server}…" and "Try again", which raises `retry`.
void unreachable_server_notice(ui_support::Ui& ui, std::string_view server, bool& retry);
// "Joining…" or the failure of a session being joined; nothing otherwise.
void live_join_status_label(AppState& app, ui_support::Ui& ui, std::uint64_t session);

}  // namespace brendosta::ui

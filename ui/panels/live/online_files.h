#pragma once
// The Home screen's online files: when the list is asked again of the servers, what a row says and
// offers, what its entries and the remove and rename dialogs run, and the `online` part of the UI-state
// report. No drawing here.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/live/live_entry.h"
#include "json/value.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// Asks every server once what became of the files, unless none is recorded or a refresh is in flight.
void refresh_online_files(AppState& app);
// The Online section is drawn on frame `frame`: a refresh when it was not drawn on the frame before.
void online_section_drawn(AppState& app, std::uint64_t frame);

bool online_files_checking(const AppState& app);  // a `collab.files` is in flight
bool online_files_busy(const AppState& app);      // a `collab.manageFile` waits for its answer

// "{server} · Shared · Opened 2026-12-29", or "{server} · No longer on the server".
std::string online_file_status_text(const engine::OnlineFile& f);

enum class OnlineFileAction : std::uint8_t {
    open,
    share,
    unshare,
    copy_code,
    copy_link,
    separator,
    rename,
    remove,
    forget,
    clear,
};
std::vector<OnlineFileAction> online_file_menu(const engine::OnlineFile& f, bool busy);
std::string_view online_file_action_label(OnlineFileAction a);
void run_online_file_action(AppState& app, const engine::OnlineFile& f, OnlineFileAction a);

// Opening a row: `collab.openFile`; a file already in a tab leaves Home at once.
void online_file_command(AppState& app, const engine::OnlineFile& f);
void forget_online_file(AppState& app, const engine::OnlineFile& f);
// `collab.manageFile` {server, file, action} and the members of `extra` (replacing built-in ones).
void manage_online_file(AppState& app, std::string_view server, std::string_view file,
                        std::string_view action, const json::Json& extra, Completion completion);

// The dialogs' answers: remove runs at once and closes; rename runs with a trimmed name that is not
// empty (and closes), else stays open. Both return whether the dialog closes.
bool confirm_online_remove(AppState& app);
bool confirm_online_rename(AppState& app);
// Escape without modifiers while either dialog is open closes both.
bool close_online_dialogs_on_escape(AppState& app, bool escape_pressed);

// The servers with a problem, by address: true when unreachable, false when too old to say.
std::vector<std::pair<std::string, bool>> online_problem_servers(const AppState& app);

json::Json online_state_report(const AppState& app);

}  // namespace brendosta::ui

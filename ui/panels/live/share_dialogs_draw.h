#pragma once
// The windows of sharing: "Join live session", "Publish to server" with the "File published" window
// after it, the remove and rename windows of online files, and the cursor-chat field.

#include <string>

#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// One press of Escape made without Ctrl or Command, taken from the frame's input.
bool take_escape_without_command(ui_support::Ui& ui);

void join_live_session_dialog(AppState& app, ui_support::Ui& ui);
void publish_to_server_dialog(AppState& app, ui_support::Ui& ui);
void online_file_dialogs(AppState& app, ui_support::Ui& ui);

// The publish window's content; the flags are set by the body, never cleared.
struct LivePublishBodyFlags {
    bool publish = false;
    bool ask_server = false;
    bool cancel = false;
};
void publish_dialog_body(ui_support::Ui& ui, AppState& app, LivePublishDialog& dialog, bool focus,
                         LivePublishBodyFlags& flags);
// True when "Done" was clicked.
bool published_file_body(ui_support::Ui& ui, AppState& app, std::uint64_t session);

}  // namespace brendosta::ui

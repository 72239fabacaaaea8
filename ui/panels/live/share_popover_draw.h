#pragma once
// The live-session part of the top bar's Share pop-up: the heading and status line of the active tab's
// session, and below it the one panel that fits its state (the share chooser, the share panel, the
// invite section, a hosted session's links or a guest's section).

#include "ui-support/ui.h"
#include "ui/panels/live/share_model.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// True when the pop-up should close (a dialog took over).
bool live_status_section(AppState& app, ui_support::Ui& ui);

bool share_chooser(AppState& app, ui_support::Ui& ui);
void share_panel(AppState& app, ui_support::Ui& ui, const LiveShareView& v);
void invite_link_section(AppState& app, ui_support::Ui& ui, const LiveShareView& v);
void invite_link_copy_row(AppState& app, ui_support::Ui& ui, const LiveShareView& v);
void share_links_section(AppState& app, ui_support::Ui& ui, const LiveShareView& v);
// "Stop sharing", disabled while a stop waits for its answer.
void stop_sharing_dialog(AppState& app, ui_support::Ui& ui, bool online);
// The inline join field and its "Join" button on the app-wide join text.
void join_code_row(AppState& app, ui_support::Ui& ui, float width);
// The join field with its button: the joined session's id when a join succeeded this frame.
std::optional<std::uint64_t> live_join_panel(AppState& app, ui_support::Ui& ui, std::string& text,
                                             ui_support::WidgetId id, float width, bool focus);

}  // namespace brendosta::ui

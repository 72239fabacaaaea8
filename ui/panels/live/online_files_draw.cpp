/*
 * Draws the online files list afresh on every frame from the app state and keeps nothing of its
 * own between frames. Control runs from the heading through the section body to the status lines
 * and then to one row per file. A click on a row or a menu entry leaves through
 * online_file_command or run_online_file_action, while a pressed retry travels back up as a bool
 * that the body turns into refresh_online_files. Widget ids built from the server and the file are
 * what tie a row to its hover, its press and its open menu from one frame to the next.
 */
#include "ui/panels/live/online_files_draw.h"

#include <algorithm>

#include <imgui.h>

#include "engine/live/online_files.h"
#include "ui/a11y/access_tree.h"
#include "ui/icons/icons.h"
#include "ui/panels/live/online_files.h"
#include "ui/panels/live/share_model.h"
#include "ui/panels/live/share_rows_draw.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::key_id;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Ui;
using ui_support::WidgetId;

namespace {

constexpr float kRowHeight = 36;
constexpr float kListMaxWidth = 720;

}  // namespace

// The lookup uses find, so an id without a live entry draws nothing and adds no entry to the map.
void live_join_status_label(AppState& app, Ui& ui, std::uint64_t session) {
    const auto it = app.session.live.entries.find(session);
    if (it == app.session.live.entries.end()) return;
    if (it->second.state == engine::LiveConnection::connecting)
        live_text(ui, tr("Joining…"), ui.tokens()[6]);
    else if (it->second.state == engine::LiveConnection::failed)
        live_text(ui, tr_join_size_error(it->second.reason), ui.tokens()[22]);
}

void unreachable_server_notice(Ui& ui, std::string_view server, bool& retry) {
    LiveRow row(ui, 8);
    const std::string_view again = tr("Try again");
    const float button = text_button_width(ui, again);
    // The button is measured first so that the message wraps in what the row has left beside it,
    // less a gap of 8. With 400 left and a button 70 wide the text wraps at 322; in a very narrow
    // row it still gets 80.
    const auto g =
        ui.text(tr_format("Couldn't reach {server}: showing what this computer remembers.",
                          {{"server", std::string(server)}}),
                kUiFontSize, ui_support::FontFamily::proportional, std::max(80.0f, row.left() - button - 8));
    const Rect text = row.place(g->width, std::max(g->height, kControlHeight));
    // A text lower than a control is centred on the control height, in line with the button; a
    // taller one starts at the top of its place, since the offset is held at zero or more.
    ui.painter().galley(g, {text.x0, text.y0 + std::max(0.0f, (kControlHeight - g->height) / 2)},
                        ui.tokens()[22]);
    const Rect b = row.place(button, kControlHeight);
    // The server is part of the id because several of these notices can stand in one list, each
    // with its own button.
    const Response r =
        text_button_at(ui, ui_support::child_id(key_id("online_retry"), server), b, again, false, true);
    a11y_button(ui, r, again);
    row.finish();
    // The flag is only raised, never cleared: online_server_status passes the same one for each
    // server, and a later button that was not pressed must not undo an earlier press.
    if (r.clicked) retry = true;
}

bool online_server_status(AppState& app, Ui& ui) {
    const auto& t = ui.tokens();
    // While a check or a request is under way its line replaces the per-server notices, so no
    // retry can be pressed until it ends.
    if (online_files_checking(app)) {
        live_text(ui, tr("Checking the server…"), t[6]);
        return false;
    }
    if (online_files_busy(app)) {
        live_text(ui, tr("Asking the server…"), t[6]);
        return false;
    }
    bool retry = false;
    for (const auto& [server, unreachable] : online_problem_servers(app)) {
        const std::string label(engine::server_label(server));
        if (unreachable)
            unreachable_server_notice(ui, label, retry);
        else
            live_text(ui,
                      tr_format("{server} can't say what became of your files (it is older than this app).",
                                {{"server", label}}),
                      t[6]);
    }
    return retry;
}

void online_file_row(AppState& app, Ui& ui, const engine::OnlineFile& f, bool busy) {
    const auto& t = ui.tokens();
    const bool is_gone = f.state == engine::OnlineFileState::gone;
    // Both server and file go into the id, so equal file ids on two servers still give separate
    // rows.
    const WidgetId id = ui_support::child_id(ui_support::child_id(key_id("online_row"), f.server), f.file);
    const Rect r = ui.allocate(std::min(ui.available_width(), kListMaxWidth), kRowHeight);
    // The menu button is a square of 24 centred 18 in from the right edge, and the clickable body
    // stops 4 before it so that the two never compete for a click. For a row from 0 to 720 the
    // button spans 690 to 714 and the body ends at 686.
    const Rect more{r.x1 - 18 - 12, (r.y0 + r.y1) / 2 - 12, r.x1 - 18 + 12, (r.y0 + r.y1) / 2 + 12};
    const Rect body{r.x0, r.y0, more.x0 - 4, r.y1};
    const Response row = ui.interact(id, body, ui_support::Sense::click);
    const std::string status = online_file_status_text(f);
    a11y_button_with_shortcut(ui, row, f.name + ", " + status);
    if (row.hovered) ui.painter().fill_rect(r, t[10], 6);
    const bool shared = f.shared.has_value();
    // Gone is tested first, so a file that has gone shows the cross even if it still carries share
    // data.
    const Icon icon = is_gone ? Icon::Close : shared ? Icon::LiveShared : Icon::LivePrivate;
    paint_icon(ui.painter(), {r.x0 + 8, r.y0 + 10, r.x0 + 24, r.y0 + 26}, icon,
               shared && !is_gone ? t[23] : t[9], ui.ppp());
    // The text begins to the right of the icon and ends 4 before the body does: 648 wide in a row
    // of 720. The floor of 10 keeps the width positive for eliding when the panel is very narrow.
    const float text_x = r.x0 + 34, text_w = std::max(10.0f, body.x1 - text_x - 4);
    const auto title = ui.text(elide_text_to_width(ui, f.name, 11.5f, text_w), 11.5f);
    const auto line = ui.text(elide_text_to_width(ui, status, kUiFontSize, text_w), kUiFontSize);
    // Title and status are centred together as one block; heights of 14 and 12 in a row of 36
    // leave 5 above.
    const float top = r.y0 + (kRowHeight - title->height - line->height) / 2;
    ui.painter().galley(title, {text_x, top}, is_gone ? t[7] : t[5]);
    ui.painter().galley(line, {text_x, top + title->height}, t[6]);
    // A row whose file has gone ignores the click, but its menu below stays available.
    if (row.clicked && !is_gone) online_file_command(app, f);

    const WidgetId more_id =
        ui_support::child_id(ui_support::child_id(key_id("online_more"), f.server), f.file);
    const Response m = ui.interact(more_id, more, ui_support::Sense::click);
    const std::string actions = tr_format("Actions for {name}", {{"name", f.name}});
    if (m.hovered) {
        ui.painter().fill_rect(more, t[11], 5);
        ui.set_tooltip(more_id, actions);
    }
    paint_icon(ui.painter(), {more.x0 + 5, more.y0 + 5, more.x1 - 5, more.y1 - 5}, Icon::Dots, t[8],
               ui.ppp());
    a11y_button(ui, m, actions);
    const engine::OnlineFile copy = f;  // the menu's action may change the list
    dropdown_popup(ui, more_id, m, 240, [&](Ui& u) {
        const std::vector<OnlineFileAction> entries = online_file_menu(copy, busy);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i] == OnlineFileAction::separator) {
                menu_separator(u);
                continue;
            }
            // The item id is the index in the whole menu, separators included, so it is unique
            // within the popup.
            if (menu_item(u, ui_support::keyed_number("online_menu", i),
                          online_file_action_label(entries[i]))) {
                run_online_file_action(app, copy, entries[i]);
                ImGui::CloseCurrentPopup();
                return;
            }
        }
    });
}

void online_files_section_body(AppState& app, Ui& ui) {
    const auto& t = ui.tokens();
    live_text(
        ui,
        tr("The files you shared or published online from this computer. They stay on their server until you "
           "remove them."),
        t[6]);
    live_space(ui, 6);
    if (app.live_share.pending_online_session)
        live_join_status_label(app, ui, *app.live_share.pending_online_session);
    // The retry is acted on before the list and the busy flag are read, so the rows below are
    // drawn from the state after the refresh was asked for.
    if (online_server_status(app, ui)) refresh_online_files(app);
    // A copy, because a row's click or menu action may change the stored list while the loop is
    // still walking it.
    const std::vector<engine::OnlineFile> files = app.session.prefs.online_files;
    if (files.empty()) {
        live_space(ui, 8);
        live_text(ui, tr("Nothing online yet. Use Share on a file to put it online and it is listed here."),
                  t[6]);
        return;
    }
    live_space(ui, 6);
    const bool busy = online_files_busy(app);
    for (const engine::OnlineFile& f : files)
        online_file_row(app, ui, f, busy);
}

void online_files_section(AppState& app, Ui& ui, Rect area) {
    online_section_drawn(app, static_cast<std::uint64_t>(ImGui::GetFrameCount()));
    const auto g = ui.text(tr("Online files"), 18, ui_support::FontFamily::semibold);
    ui.painter().galley(g, {area.x0, area.y0}, ui.tokens()[5]);
    // The list flows in the Home screen's scrolling area, its rows at most 720 wide.
    ui.move_to({area.x0, area.y0 + 40});
    online_files_section_body(app, ui);
}

}  // namespace brendosta::ui

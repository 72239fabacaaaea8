/*
 * Draws the live-session section anew in each frame: a call lays out its rows at the layout
 * cursor, reads this frame's clicks and acts on them at once. live_status_section builds one
 * LiveShareView from the session, draws heading and status line from it and hands over to one
 * panel. What must outlast a frame, such as the open Advanced rows, a pending removal question or
 * a half-typed report, is kept in app.live_share. A panel returns straight after leave_session,
 * because its view was built before that call.
 */
#include "ui/panels/live/share_popover_draw.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "engine/live/online_files.h"
#include "ui/a11y/access_tree.h"
#include "ui/panels/live/share_actions.h"
#include "ui/panels/live/share_rows_draw.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/panel_controls.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::key_id;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Ui;
using ui_support::WidgetId;

namespace {

// Caps the join field alone, not the whole row: the gap and the "Join" button come on top of it.
constexpr float kJoinRowWidth = 196;
// Counted in code points, not bytes, so a report can take up to 2000 bytes of UTF-8 at four bytes
// each.
constexpr std::size_t kReportCharacters = 500;

// The first `n` characters (code points) of UTF-8 text.
std::string first_characters(const std::string& text, std::size_t n) {
    std::size_t count = 0;
    // Bytes of the form 10xxxxxx continue a character, so only the others are counted, and the cut
    // falls at the first byte of character n + 1, never inside one. With "aéb" and n = 2 the b at
    // byte 3 finds count at 2, and bytes 0 to 2 are returned.
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == n) return text.substr(0, i);
    // Reached when the text has n characters or fewer, empty text included.
    return text;
}

// Index 6 is also what live_colour gives for LiveTextColour::secondary; change the two together.
void secondary(Ui& ui, std::string_view text) {
    live_text(ui, text, ui.tokens()[6]);
}

// Index 5 matches LiveTextColour::primary in live_colour in the same way.
void primary(Ui& ui, std::string_view text) {
    live_text(ui, text, ui.tokens()[5]);
}

void gap(Ui& ui) {
    live_space(ui, 6);
}

// The widget id comes from `id` and not from the label, so it stays the same when the translation
// changes, and two buttons drawn in one frame need different ids. The label also goes to the
// accessibility tree.
Response button(Ui& ui, std::string_view id, std::string_view label, bool is_primary, bool enabled = true) {
    const Response r = text_button(ui, key_id(id), label, is_primary, enabled);
    a11y_button(ui, r, label);
    return r;
}

}  // namespace

// `text` is the caller's buffer and is edited in place. The button's id is a child of `id`, so
// callers that pass different ids get separate buttons too.
std::optional<std::uint64_t> live_join_panel(AppState& app, Ui& ui, std::string& text, WidgetId id,
                                             float width, bool focus) {
    LiveRow row(ui, 8);
    const std::string_view join = tr("Join");
    // The field takes what the button and the 8 gap leave, at least 60 but at most `width`. With
    // 300 left, a button of 40 and width 196, 252 would fit and the field gets 196; with 90 left,
    // 42 would fit and it gets 60.
    const float field_w = std::min(width, std::max(60.0f, row.left() - text_button_width(ui, join) - 8));
    const Rect field = row.place(field_w, kControlHeight);
    // place() only works out a rectangle, while live_field draws at the layout cursor, so the
    // cursor has to be moved there first.
    ui.move_to({field.x0, field.y0});
    if (focus) ui.request_focus(id);
    const Response f =
        live_field(ui, id, text, field_w, tr("Code or invite link"), tr("Join code or invite link"));
    // Tested after live_field has run, so the button already follows what was typed or pasted in
    // this frame.
    const bool usable = usable_join_code(text).has_value();
    const Response b =
        text_button_at(ui, ui_support::child_id(id, "join"),
                       row.place(text_button_width(ui, join), kControlHeight), join, true, usable);
    a11y_button(ui, b, join);
    row.finish();
    // live_field gives up focus on Enter but also on Tab, and a click elsewhere can take it away;
    // the key test keeps those from submitting.
    const bool enter = f.lost_focus && ui.any_key_pressed("Enter");
    // The usable test is repeated for Enter, which doesn't pass through the disabled button.
    if (usable && (b.clicked || enter)) return submit_join(app, text);
    return std::nullopt;
}

// The chooser and the share panel both edit the same live_join_text, so a code typed in one is
// still there in the other. The joined session's id is dropped, as neither caller uses it.
void join_code_row(AppState& app, Ui& ui, float width) {
    (void)live_join_panel(app, ui, app.live_share.live_join_text, key_id("live_join_code"), width, false);
}

// Below a divider the join row, then the Advanced toggle; whether Advanced is open.
bool join_and_advanced_rows(AppState& app, Ui& ui) {
    LiveShareState& st = app.live_share;
    gap(ui);
    section_divider(ui);
    gap(ui);
    primary(ui, tr("Join with a code"));
    live_space(ui, 4);
    join_code_row(app, ui, kJoinRowWidth);
    gap(ui);
    // The flag is flipped before it is returned, so the rows below appear or vanish in the same
    // frame as the click.
    if (disclosure_toggle(ui, key_id("live_advanced"), tr("Advanced"), st.live_advanced_open))
        st.live_advanced_open = !st.live_advanced_open;
    return st.live_advanced_open;
}

// `online` changes the tooltip only. A click calls stop_sharing directly, with no question asked
// here first.
void stop_sharing_dialog(AppState& app, Ui& ui, bool online) {
    const std::string_view label = tr("Stop sharing");
    const Response r = button(ui, "live_stop_sharing", label, false, stop_sharing_enabled(app));
    if (r.hovered)
        ui.set_tooltip(
            r.id, online ? tr("Others lose access and keep their copy; the file stays on the server for you")
                         : tr("Ends the session; everyone keeps their copy"));
    if (r.clicked) stop_sharing(app);
}

// Returns true only after opening the publish dialog; every other path leaves the pop-up open.
bool share_chooser(AppState& app, Ui& ui) {
    LiveShareState& st = app.live_share;
    your_name_row(ui, app);
    gap(ui);
    // Where hosting isn't possible the chooser shrinks to the join row and returns before any
    // sharing control is drawn.
    if (!live_can_host(app)) {
        secondary(ui, tr("Sharing a file needs the desktop app; here you can join one."));
        gap(ui);
        primary(ui, tr("Join with a code"));
        join_code_row(app, ui, kJoinRowWidth);
        secondary(
            ui,
            tr("In the browser you can join sessions the desktop app hosts and files on a Pelto server. A "
               "page opened over https reaches other computers only through wss:// links (a server "
               "behind TLS)."));
        return false;
    }
    // `mode` is worked out from the session and the stored choice, and drives everything below:
    // the explanation, the parameters of "Start sharing" and the Advanced rows.
    LiveChooserChoice mode = share_chooser_mode(app.session, st.share_via_local);
    if (!mode.choice) {
        secondary(
            ui, tr("Sharing on the local network (online sharing is off: no server is set in Preferences)."));
        secondary(ui, tr("People on your network join with a code. Nothing goes through a server."));
    } else {
        // The order matters: index 1 stands for the local network both in the selected segment and
        // in the test of the picked one.
        const std::array<std::string_view, 2> labels = {tr("Online"), tr("Local network")};
        if (auto picked =
                text_segmented_control(ui, key_id("live_share_via"), labels, st.share_via_local ? 1 : 0)) {
            st.share_via_local = *picked == 1;
            // Worked out again after a pick; otherwise the rest of this frame would explain the
            // old choice and "Start sharing" would use it.
            mode = share_chooser_mode(app.session, st.share_via_local);
        }
        gap(ui);
        if (mode.local) {
            secondary(ui, tr("People on your network join with a code. Nothing goes through a server."));
        } else {
            secondary(
                ui, tr_format("People join from anywhere with a code. The file is kept on {server} while you "
                              "share it.",
                              {{"server", std::string(engine::server_label(mode.server))}}));
            // The cached answer is stored with the server it came from, so after a change of
            // server it no longer matches and the link is offered again. The request goes out on a
            // click on that link, not on merely opening the pop-up, and the link gives way to a
            // waiting text while one is pending.
            if (st.server_info_cache && st.server_info_cache->first == mode.server) {
                const json::Json& info = st.server_info_cache->second;
                if (server_open_to_public(info))
                    server_info_notes(ui, app, info);
                else
                    live_text(ui, tr("This server takes files only with its key: see Advanced."),
                              ui.tokens()[22]);
            } else if (async_command_pending(app, "collab.serverInfo")) {
                secondary(ui, tr("Asking the server…"));
            } else if (live_link(ui, key_id("live_about_server"), tr("About this server"),
                                 tr("Who runs it, its terms and how long it keeps files"))) {
                request_server_info(app, mode.server);
            }
        }
    }
    gap(ui);
    // While a share request is pending, text takes the button's place, so a second click can't
    // send another. The button passes on the computer-only flag and the port even when Advanced is
    // closed: hiding those rows doesn't reset them.
    if (server_request_pending(app.session, "collab.share"))
        secondary(ui, tr("Starting to share…"));
    else if (button(ui, "live_start_sharing", tr("Start sharing"), true).clicked)
        start_sharing(app, share_chooser_params(mode, st.share_this_computer_only, st.share_port_text));
    // These rows are drawn below "Start sharing", so a change made in them counts from the next
    // frame on.
    if (!join_and_advanced_rows(app, ui)) return false;
    if (mode.local) {
        if (checkbox_row(ui, key_id("live_this_computer"), st.share_this_computer_only,
                         tr("This computer only")))
            st.share_this_computer_only = !st.share_this_computer_only;
        LiveRow row(ui, 8);
        const auto g = ui.text(tr("Port"), kUiFontSize);
        const Rect label = row.place(g->width, 24);
        // Centres the label in the 24 high row: a text 14 high starts 5 below the top.
        ui.painter().galley(g, {label.x0, label.y0 + (24 - g->height) / 2}, ui.tokens()[5]);
        const Rect field = row.place(70, 24);
        // The row can be closed before the field is drawn, because the field is given its finished
        // rectangle and doesn't need the cursor.
        row.finish();
        if (auto text =
                inline_text_field(ui, key_id("live_port"), st.share_port_text, field, tr("Port"), tr("Port")))
            st.share_port_text = canonical_port_text(*text);
    } else {
        secondary(ui,
                  tr("Another server, or one that needs its key. The usual server is set in Preferences."));
        // The dialog takes over from here, hence the true that closes the pop-up.
        if (button(ui, "live_publish_other", tr("Publish to another server…"), false).clicked) {
            open_publish_dialog(app);
            return true;
        }
    }
    return false;
}

// For a file that is on the server but open only to its owner: it can be shared again, left or
// removed.
void share_panel(AppState& app, Ui& ui, const LiveShareView& v) {
    LiveShareState& st = app.live_share;
    const std::string server = v.share ? v.share->server : std::string();
    secondary(
        ui,
        tr_format("This file is on {server}, open only to you. Share it to let others in with a new code.",
                  {{"server", std::string(engine::server_label(server))}}));
    hosting_block(ui, app, v.hosting);
    gap(ui);
    if (server_request_pending(app.session, "collab.share")) {
        secondary(ui, tr("Starting to share…"));
    } else if (button(ui, "live_share_again", tr("Start sharing"), true).clicked) {
        // Only the way of sharing is sent, and it is fixed to online; the chooser's local choice,
        // port and computer-only flag play no part here.
        json::Json p = json::Json::object();
        p["via"] = "online";
        start_sharing(app, std::move(p));
    }
    if (!join_and_advanced_rows(app, ui)) return;
    const Response leave = button(ui, "live_leave", tr("Leave session"), false);
    name_by_tooltip(ui, leave.id, leave, tr("Your copy stays open; the file stays on the server"));
    if (leave.clicked) {
        leave_session(app);
        return;
    }
    // No target means there is nothing to remove, and the panel ends without the button.
    const auto target = removal_target(v, server, app.session.prefs.online_files);
    if (!target) return;
    // Reading the flag clears it, and the end of the function sets it again while neither button
    // has been clicked. So both Remove and Cancel end the question without resetting anything
    // themselves.
    const bool asking = std::exchange(st.confirm_server_removal, false);
    gap(ui);
    if (!asking) {
        if (button(ui, "live_remove_server", tr("Remove from server…"), false).clicked)
            st.confirm_server_removal = true;
        // A click on the button has only set the flag; the question itself is drawn from the next
        // frame on.
        return;
    }
    live_text(
        ui,
        tr("Remove this file from the server? It can't be shared or opened from there again. Your copy stays "
           "open here."),
        ui.tokens()[22]);
    LiveRow row(ui, 8);
    const std::string_view remove = tr("Remove"), cancel = tr("Cancel");
    const Response r =
        text_button_at(ui, key_id("live_remove_confirm"),
                       row.place(text_button_width(ui, remove), kControlHeight), remove, true, true);
    const Response c =
        text_button_at(ui, key_id("live_remove_cancel"),
                       row.place(text_button_width(ui, cancel), kControlHeight), cancel, false, true);
    row.finish();
    if (r.clicked)
        remove_from_server(app, *target, v.published ? v.published->owner : std::nullopt);
    else if (!c.clicked)
        st.confirm_server_removal = true;
}

// Needs v.share to be set, since it is dereferenced at once; live_status_section comes here only
// for LivePanel::invite.
void invite_link_section(AppState& app, Ui& ui, const LiveShareView& v) {
    const LiveShareRecord& share = *v.share;
    // Without a live connection neither code nor link is shown, but sharing can still be stopped.
    if (v.status != engine::LiveConnection::live) {
        stop_sharing_dialog(app, ui, share.online);
        return;
    }
    const auto& t = ui.tokens();
    const LiveInviteCode current = live_invite_code(share);
    // A code may be missing, as the text in the other branch explains; the link then takes its
    // place. With a code, the link is still offered as the second copy button.
    if (current.code) {
        const auto g = ui.text(*current.code, share.online ? 24 : 15, ui_support::FontFamily::monospace);
        // The 4 extra points are split evenly: the text starts 2 below the top, which leaves 2
        // under it.
        const Rect r = ui.allocate(g->width, g->height + 4);
        ui.painter().galley(g, {r.x0, r.y0 + 2}, t[5]);
        // Painted text has no widget of its own, so a hover area over it carries the tooltip and
        // the accessible name.
        const Response hover = ui.interact(key_id("live_join_code_box"), r, ui_support::Sense::hover, false);
        name_by_tooltip(ui, hover.id, hover, tr("Others type this under Share ▸ Join with a code"));
        live_space(ui, 4);
        join_code_copy_row(ui, app, *current.code, current.link);
    } else {
        secondary(
            ui, tr("No join code here (the server is older than join codes, or this address can't be put in "
                   "one): share the link instead."));
        copy_value_row(ui, app, tr("Invite link"), current.link, tr("Invite link copied"));
    }
    gap(ui);
    if (share.links && share.links->view) {
        // Index 1 is view access. The selected segment follows share.view_access and not the
        // click, and picking the segment that already applies sends no request.
        const std::array<std::string_view, 2> labels = {tr("Can edit"), tr("Can view")};
        if (auto picked =
                text_segmented_control(ui, key_id("live_access"), labels, share.view_access ? 1 : 0);
            picked && (*picked == 1) != share.view_access)
            switch_share_access(app, *picked == 1);
        gap(ui);
    }
    secondary(ui, invite_explanation(share));
    const std::string whole = tr_format("Here: {names}", {{"names", people_here_text(v)}});
    // The names are cut to one line, and the full list goes into a tooltip only if something was
    // cut off.
    const std::string cut = elide_text_to_width(ui, whole, kUiFontSize, ui.available_width());
    const Response here = live_text(ui, cut, t[6]);
    if (here.hovered && cut != whole) ui.set_tooltip(here.id, whole);
    hosting_block(ui, app, v.hosting);
    gap(ui);
    stop_sharing_dialog(app, ui, share.online);
}

// Link and URL both come from v.me, so without it nothing is drawn.
void invite_link_copy_row(AppState& app, Ui& ui, const LiveShareView& v) {
    if (!v.me) return;
    copy_value_row(ui, app, tr("Invite link"), v.me->link, tr("Invite link copied"));
    gap(ui);
    copy_value_row(ui, app, tr("WebSocket URL"), v.me->url, tr("WebSocket URL copied"));
    gap(ui);
    secondary(ui, tr("The link carries the session's secret: share it only with people you invite."));
    secondary(ui, tr("Undo takes back only your own changes; what others changed since stays."));
    gap(ui);
    if (button(ui, "live_stop_session", tr("Stop session"), false).clicked) stop_session(app);
}

// v.me, v.published and v.hosting may each be missing, and each brings its own block when set. The
// leave button is drawn in every case.
void share_links_section(AppState& app, Ui& ui, const LiveShareView& v) {
    LiveShareState& st = app.live_share;
    if (v.me) {
        secondary(ui,
                  v.me->address + " · " + std::string(v.me->view_only ? tr("View only") : tr("Can edit")));
        if (!v.me->pages.empty()) {
            std::string pages;
            // Lists at most the first 8 pages; with 10, the last two are left out without a mark.
            for (std::size_t i = 0; i < v.me->pages.size() && i < 8; ++i) {
                if (i) pages += ", ";
                pages += v.me->pages[i];
            }
            secondary(ui, tr_format("Pages: {pages}", {{"pages", pages}}));
        }
    }
    if (v.published) {
        gap(ui);
        copy_value_row(ui, app, tr("Edit link"), v.published->edit, tr("Edit link copied"));
        copy_value_row(ui, app, tr("View link"), v.published->view, tr("View link copied"));
        secondary(
            ui,
            tr("Anyone with the edit link can change the file; the view link only lets people look. The "
               "links carry their secrets: share them like passwords. `brendosta-server links` makes more "
               "and revokes them."));
    }
    if (v.hosting) live_space(ui, 4);
    hosting_block(ui, app, v.hosting);
    gap(ui);
    // Without v.me this is false, and the text about undo is shown.
    const bool view_only = v.me && v.me->view_only;
    secondary(ui,
              view_only
                  ? tr("View only: you see every change as it happens but can't edit. Leave to keep a copy "
                       "you can edit.")
                  : tr("Undo takes back only your own changes; what others changed since stays."));
    gap(ui);
    const Response leave = button(ui, "live_leave_guest", tr("Leave session"), false);
    name_by_tooltip(ui, leave.id, leave, tr("Your copy of the file stays open"));
    if (leave.clicked) {
        leave_session(app);
        return;
    }
    // A report needs a hosted file and a live connection. The draft isn't cleared here, so text
    // typed before a lost connection is back once it is live again.
    if (!v.hosting || v.status != engine::LiveConnection::live) return;
    gap(ui);
    // The optional doubles as the form's switch: no value means closed, an empty string means open
    // with nothing typed yet.
    if (!st.report_draft) {
        const Response r = button(ui, "live_report", tr("Report this file…"), false);
        name_by_tooltip(ui, r.id, r, tr("Tell the server's operator what is wrong with it"));
        if (r.clicked) {
            st.report_draft = std::string();
            st.report_focus = true;
        }
        return;
    }
    primary(ui, tr("What is wrong with this file? The server's operator gets your report."));
    live_space(ui, 4);
    // The field edits a copy, which is written back or dropped at the end, once the buttons have
    // decided whether the form stays open.
    std::string text = *st.report_draft;
    const WidgetId id = key_id("live_report_reason");
    // Focus is asked for once, in the first frame that draws the field; asking in each frame would
    // keep pulling it back from the buttons.
    if (std::exchange(st.report_focus, false)) ui.request_focus(id);
    const Response field =
        live_field(ui, id, text, ui.available_width(), tr("Spam, stolen work, abuse…"), tr("Report"));
    // Cut right after the edit, so a long paste is shortened before it can be sent or stored.
    text = first_characters(text, kReportCharacters);
    live_space(ui, 4);
    const bool open = report_buttons_row(ui, app, text, field);
    if (open)
        st.report_draft = std::move(text);
    else
        st.report_draft.reset();
}

// The view is built once, before any panel acts, and heading, status line and panel choice all
// come from it.
bool live_status_section(AppState& app, Ui& ui) {
    const LiveShareView v = live_share_view(app.session);
    live_space(ui, 4);
    // Painted by hand because live_text uses the proportional font, while the heading is semibold.
    const auto heading = ui.text(live_status_heading(v), 12, ui_support::FontFamily::semibold);
    const Rect h = ui.allocate(heading->width, heading->height);
    ui.painter().galley(heading, {h.x0, h.y0}, ui.tokens()[5]);
    if (auto line = live_status_line(v)) {
        live_space(ui, 2);
        live_text(ui, line->text, live_colour(ui, line->colour));
    }
    live_space(ui, 8);
    bool close = false;
    // There is no default case, so a new LivePanel value draws nothing until it gets a case here.
    // Only the chooser can set `close`.
    switch (live_status_panel(v)) {
        case LivePanel::chooser:
            close = share_chooser(app, ui);
            break;
        case LivePanel::share_panel:
            share_panel(app, ui, v);
            break;
        case LivePanel::invite:
            invite_link_section(app, ui, v);
            break;
        case LivePanel::hosted_links:
            invite_link_copy_row(app, ui, v);
            break;
        case LivePanel::guest_links:
            share_links_section(app, ui, v);
            break;
    }
    live_space(ui, 4);
    return close;
}

}  // namespace brendosta::ui

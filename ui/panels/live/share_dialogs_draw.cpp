/*
 * Draws the windows of live sharing afresh each frame: joining, publishing, the result of
 * publishing, and removing or renaming an online file. A window exists while its optional or flag
 * in the app's live-share state is set; the body gathers clicks in local flags, which are acted on
 * after the window call returns. Join and publish move their record out of the state while drawing
 * and put it back only if the window should stay, so leaving early closes it. The online windows
 * work on copies and leave the record in the state, because the confirm calls are handed only the
 * app.
 */
#include "ui/panels/live/share_dialogs_draw.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "engine/live/live.h"
#include "engine/live/online_files.h"
#include "ui/a11y/access_tree.h"
#include "ui/panels/live/online_files.h"
#include "ui/panels/live/share_actions.h"
#include "ui/panels/live/share_popover_draw.h"
#include "ui/panels/live/share_rows_draw.h"
#include "ui/widgets/dialog_window.h"
#include "ui/widgets/panel_controls.h"
#include "ui/widgets/text_editor.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::key_id;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Ui;
using ui_support::WidgetId;

namespace {

constexpr float kJoinDialogWidth = 380;
constexpr float kPublishWidth = 380;
constexpr float kPublishedWidth = 400;
constexpr float kOnlineDialogWidth = 380;

void secondary(Ui& ui, std::string_view text) {
    live_text(ui, text, ui.tokens()[6]);
}

// A right-to-left row of a primary button and "Cancel"; (primary clicked, cancel clicked).
std::pair<bool, bool> right_aligned_buttons(Ui& ui, std::string_view id, std::string_view primary,
                                            bool enabled) {
    const std::string_view cancel = tr("Cancel");
    const Rect row = ui.allocate(ui.available_width(), kControlHeight);
    const float pw = text_button_width(ui, primary), cw = text_button_width(ui, cancel);
    // Laid out from the right edge inwards. In a row ending at 380 with a primary button 70 wide
    // and "Cancel" 60 wide, the primary spans 310 to 380 and "Cancel" 242 to 302, which leaves the
    // gap of 8.
    const Rect p{row.x1 - pw, row.y0, row.x1, row.y1};
    const Rect c{p.x0 - 8 - cw, row.y0, p.x0 - 8, row.y1};
    // Both button ids are children of the row's id, so each row in the interface needs its own id
    // or the buttons of two rows would share one identity.
    const WidgetId base = key_id(id);
    const Response pr = text_button_at(ui, ui_support::child_id(base, "primary"), p, primary, true, enabled);
    // "Cancel" stays enabled whatever `enabled` says, so a window whose primary action is not yet
    // possible can still be left.
    const Response cr = text_button_at(ui, ui_support::child_id(base, "cancel"), c, cancel, false, true);
    a11y_button(ui, pr, primary);
    a11y_button(ui, cr, cancel);
    return {pr.clicked, cr.clicked};
}

// A one-line field at the full given width on the text, its text selected when it gains the focus.
Response dialog_field(Ui& ui, std::string_view id, std::string& text, float width, std::string_view hint,
                      std::string_view label) {
    return live_field(ui, key_id(id), text, width, hint, label);
}

}  // namespace

bool take_escape_without_command(Ui& ui) {
    if (!ui.any_key_pressed("Escape")) return false;
    // The test above says nothing about modifiers, so the frame's events are searched for a press
    // without them. Shift and Alt do not rule a press out here. With only Ctrl+Escape in the frame
    // nothing is consumed, and the key stays available to other code.
    for (const ui_support::InputEvent& e : ui.input().keyboard)
        if (e.kind == ui_support::InputEvent::Kind::key && e.down && e.name == "Escape" && !e.ctrl &&
            !e.super) {
            ui.consume_key("Escape");
            return true;
        }
    return false;
}

void join_live_session_dialog(AppState& app, Ui& ui) {
    LiveShareState& st = app.live_share;
    // Escape is handled here for the publish dialog as well as the join dialog, so this has to run
    // before publish_to_server_dialog in a frame. The key is taken only while one of the two is
    // open, because the left side of the && is tested first.
    if ((st.join_dialog_text || st.publish_dialog) &&
        close_live_dialogs_on_escape(app, take_escape_without_command(ui)))
        return;
    if (!st.join_dialog_text) return;
    // The text leaves the state for the time of drawing. Unless the last line of this function
    // puts it back, the dialog is gone in the next frame.
    std::string text = std::move(*st.join_dialog_text);
    st.join_dialog_text.reset();
    // Exchanged for false so the field asks for the focus in one frame only; asking in every frame
    // would keep the user from moving to another control.
    const bool focus = std::exchange(st.join_dialog_focus, false);
    bool joined = false, cancelled = false;
    const bool open = centered_dialog_window(
        ui, key_id("live_join_window"), tr("Join live session"), kJoinDialogWidth, [&](Ui& u, float width) {
            const LiveColumn column(u, width);
            live_text(u, tr("Type the join code you were given, or paste an invite link."), u.tokens()[5]);
            live_space(u, 8);
            // The join field and its button, then "Cancel" at the row's right end.
            const std::string_view cancel = tr("Cancel");
            const float cancel_w = text_button_width(u, cancel);
            const ui_support::Point row = u.layout_cursor();
            // The right edge is measured before the column is narrowed. With 380 available and a
            // "Cancel" 60 wide, the join panel gets 312 and "Cancel" spans 320 to 380.
            const float right = row.x + u.available_width();
            {
                // The inner block limits the narrower column to the join panel; the explanations
                // below use the full width again.
                const LiveColumn narrower(u, u.available_width() - cancel_w - 8);
                joined = live_join_panel(app, u, text, key_id("live_join_link"), 300, focus).has_value();
            }
            // Placed by coordinates on the row position saved above, so it shares the line of the
            // join field instead of going below it.
            const Response c =
                text_button_at(u, key_id("live_join_cancel"),
                               {right - cancel_w, row.y, right, row.y + kControlHeight}, cancel, false, true);
            a11y_button(u, c, cancel);
            cancelled = c.clicked;
            live_space(u, 8);
            secondary(u, tr("You'll get the shared file as a new tab and edit it together."));
            if (!live_can_host(app))
                secondary(
                    u,
                    tr("In the browser you can join sessions the desktop app hosts and files on a Pelto "
                       "server. A page opened over https reaches other computers only through wss:// links "
                       "(a server behind TLS)."));
        });
    // Keeps what was typed for the next frame. Joining, "Cancel" or closing the window skips this,
    // and the text is dropped with the dialog.
    if (open && !joined && !cancelled) st.join_dialog_text = std::move(text);
}

// The body edits the texts in `dialog` directly but only reports wishes through `flags`. The
// caller carries them out once the window is drawn, since asking a server or publishing needs the
// dialog moved or dropped.
void publish_dialog_body(Ui& ui, AppState& app, LivePublishDialog& dialog, bool focus,
                         LivePublishBodyFlags& flags) {
    const auto& t = ui.tokens();
    live_text(
        ui,
        tr("Uploads this file to a Pelto server and keeps this tab in sync with it. You get a link to edit "
           "and a link to view."),
        t[5]);
    live_space(ui, 8);
    secondary(ui, tr("Server address"));
    const WidgetId server_id = key_id("live_publish_server");
    if (focus) ui.request_focus(server_id);
    const Response server =
        dialog_field(ui, "live_publish_server", dialog.server_text, kPublishWidth,
                     tr("wss://server/ or ws://server:47900/?key=…"), tr("Server address"));
    // Worked out after the server field is drawn, so the notes and buttons below already follow
    // what was typed there in this frame.
    const LivePublishValues v = publish_values(app, dialog);
    // Paired with lost_focus below: leaving a field by Enter can publish, while leaving it by a
    // click elsewhere does not.
    const bool enter = ui.any_key_pressed("Enter");
    // A server is asked only when the answer could matter: there is an address, it carries no key,
    // no information is held yet and no question is under way.
    if (server.lost_focus && !v.trimmed.empty() && !v.carries_key && !v.info && !v.asking)
        flags.ask_server = true;
    if (server.lost_focus && enter && v.may_publish()) flags.publish = true;
    live_space(ui, 4);
    // The order decides which note wins. A key in the address comes before anything known of the
    // server, and a running question comes before an earlier answer. An answer then splits into
    // open and needing a key, and the general hint remains for when nothing is known.
    if (v.carries_key)
        secondary(ui, tr("Publishing with the server's key."));
    else if (v.asking)
        secondary(ui, tr("Asking the server…"));
    else if (v.info && v.open_to_public) {
        live_text(ui, tr("This server is open to the public: no key needed."), t[23]);
        server_info_notes(ui, app, *v.info);
    } else if (v.info)
        live_text(ui,
                  tr("This server needs its key: add ?key=… to the address (`brendosta-server key` prints it "
                     "on the "
                     "server's machine)."),
                  t[22]);
    else
        secondary(ui,
                  tr("Give the address of a server open to the public, or a server's address with its key "
                     "(`brendosta-server key` prints it)."));
    live_space(ui, 8);
    secondary(ui, tr("File name"));
    const Response name =
        dialog_field(ui, "live_publish_name", dialog.name_text, kPublishWidth, {}, tr("File name"));
    if (name.lost_focus && enter && v.may_publish()) flags.publish = true;
    live_space(ui, 12);
    LiveRow row(ui, 8);
    const std::string_view publish = tr("Publish"), cancel = tr("Cancel");
    // Enabled by the same may_publish() that guards Enter in both fields, so the keyboard and the
    // button agree on when publishing is possible.
    const Response p = text_button_at(ui, key_id("live_publish_go"),
                                      row.place(text_button_width(ui, publish), kControlHeight), publish,
                                      true, v.may_publish());
    const Response c =
        text_button_at(ui, key_id("live_publish_cancel"),
                       row.place(text_button_width(ui, cancel), kControlHeight), cancel, false, true);
    row.finish();
    a11y_button(ui, p, publish);
    a11y_button(ui, c, cancel);
    if (p.clicked) flags.publish = true;
    if (c.clicked) flags.cancel = true;
}

// Also returns true when the session's entry or its published record is gone, since there is
// nothing left to show and the caller closes the window on true.
bool published_file_body(Ui& ui, AppState& app, std::uint64_t session) {
    const auto it = app.session.live.entries.find(session);
    if (it == app.session.live.entries.end() || !it->second.published) return true;
    const engine::PublishedFile& p = *it->second.published;
    const auto& t = ui.tokens();
    (void)ui.allocate(kPublishedWidth, 0);
    live_text(ui, tr_format("{name} is on the server.", {{"name", p.name}}), t[5]);
    live_space(ui, 8);
    // publish_to_server_dialog opens this window only when an owner token is present; the empty
    // fallback covers a call made without one.
    copy_value_row(ui, app, tr("Owner token"), p.owner.value_or(std::string()), tr("Owner token copied"));
    live_text(ui,
              tr("This computer remembers the owner token, so the file can be managed from the home screen's "
                 "Online "
                 "list. Copy it to manage the file from somewhere else: it is a password for this file and "
                 "won't be "
                 "shown again."),
              t[22]);
    live_space(ui, 8);
    copy_value_row(ui, app, tr("Edit link"), p.edit, tr("Edit link copied"));
    copy_value_row(ui, app, tr("View link"), p.view, tr("View link copied"));
    live_space(ui, 4);
    server_expiry_line(ui, t[6], p.expires);
    // The notes row appears when the operator's name or the terms are filled in; a hosting record
    // with both empty draws nothing.
    if (const auto& h = it->second.hosting; h && (!h->operator_name.empty() || !h->terms.empty()))
        hosting_notes_row(ui, app, h->operator_name, h->terms);
    secondary(ui, tr("Files aren't end-to-end encrypted: the server's operator can read them."));
    live_space(ui, 4);
    const Response done = text_button(ui, key_id("live_published_done"), tr("Done"), true, true);
    a11y_button(ui, done, tr("Done"));
    return done.clicked;
}

// Runs two independent windows in turn. The first waits for a publish already started to yield its
// owner token, the second collects the address and name for a new one.
void publish_to_server_dialog(AppState& app, Ui& ui) {
    LiveShareState& st = app.live_share;
    // A. The "File published" window.
    if (st.file_published) {
        const auto it = app.session.live.entries.find(st.file_published_session);
        // An entry that has gone can never deliver its result, so the request for the window is
        // dropped.
        if (it == app.session.live.entries.end()) {
            st.file_published = false;
        } else if (it->second.published && it->second.published->owner) {
            bool done = false;
            const bool open =
                centered_dialog_window(ui, key_id("live_published_window"), tr("File published"),
                                       kPublishedWidth, [&](Ui& u, float width) {
                                           const LiveColumn column(u, width);
                                           done = published_file_body(u, app, st.file_published_session);
                                       });
            if (!open || done) st.file_published = false;
        } else if (it->second.state != engine::LiveConnection::connecting) {
            // While the entry is still connecting, the flag is kept and the window appears once
            // the owner token has arrived. In any other state without a token, the wait ends here.
            st.file_published = false;
        }
    }
    // B. The "Publish to server" dialog.
    if (!st.publish_dialog) return;
    // From here on the local `dialog` owns the texts. Each return before the last line leaves the
    // state empty and so closes the dialog.
    LivePublishDialog dialog = std::move(*st.publish_dialog);
    st.publish_dialog.reset();
    const bool focus = std::exchange(st.publish_dialog_focus, false);
    LivePublishBodyFlags flags;
    {
        // On the frame that takes the focus, an address already filled in is asked about at once,
        // without waiting for the field to be left. The values live in their own block because
        // drawing may change the dialog they were read from.
        const LivePublishValues v = publish_values(app, dialog);
        if (focus && !v.trimmed.empty() && !v.carries_key && !v.info) flags.ask_server = true;
    }
    const bool open = centered_dialog_window(ui, key_id("live_publish_window"), tr("Publish to server"),
                                             kPublishWidth, [&](Ui& u, float width) {
                                                 const LiveColumn column(u, width);
                                                 publish_dialog_body(u, app, dialog, focus, flags);
                                             });
    if (flags.ask_server) {
        // Back in the state while asking, so an answer that comes at once lands in it.
        const std::string address = publish_values(app, dialog).trimmed;
        // The address was copied out beforehand, because this move takes the text from the local
        // dialog.
        st.publish_dialog = std::move(dialog);
        request_server_info(app, address);
        // Relies on request_server_info leaving the dialog in the state, as the optional is read
        // without a test. Taking it out again restores the rule that only the last line keeps the
        // window open.
        dialog = std::move(*st.publish_dialog);
        st.publish_dialog.reset();
    }
    // A publish that goes ahead leaves the dialog dropped. If publish_now returns false, control
    // falls through and the window stays with its texts, unless it was closed or cancelled in the
    // same frame.
    if (flags.publish && publish_now(app, dialog)) return;
    if (!open || flags.cancel) {
        // Reached only when the dialog ends without publishing; the successful publish has already
        // returned above.
        drop_server_info_requests(app);
        return;
    }
    st.publish_dialog = std::move(dialog);
}

void online_file_dialogs(AppState& app, Ui& ui) {
    LiveShareState& st = app.live_share;
    // A file opened from the list leaves Home once its tab is there and no longer joining.
    if (st.pending_online_session) {
        // A session that vanished is forgotten and Home stays. Otherwise both a tab and an end to
        // connecting are needed, so a connection that failed but has a tab leaves Home too.
        const auto it = app.session.live.entries.find(*st.pending_online_session);
        if (it == app.session.live.entries.end()) {
            st.pending_online_session.reset();
        } else if (engine::entry_tab_index(app.session, it->second) &&
                   it->second.state != engine::LiveConnection::connecting) {
            st.pending_online_session.reset();
            app.home_shown = false;
        }
    }
    // Stricter than take_escape_without_command: Alt and Shift also make the press not plain. Any
    // Escape reaches the close function, which is told whether it was plain, and the key is
    // consumed only if that function reports true.
    if ((st.online_remove_dialog || st.online_rename_dialog) && ui.any_key_pressed("Escape")) {
        bool plain = false;
        for (const ui_support::InputEvent& e : ui.input().keyboard)
            if (e.kind == ui_support::InputEvent::Kind::key && e.down && e.name == "Escape" && !e.ctrl &&
                !e.super && !e.alt && !e.shift)
                plain = true;
        if (close_online_dialogs_on_escape(app, plain)) ui.consume_key("Escape");
    }
    const auto& t = ui.tokens();
    if (st.online_remove_dialog) {
        // A copy for drawing. The original stays in the state, where confirm_online_remove can
        // find the file to remove.
        const LiveRemoveOnlineFile r = *st.online_remove_dialog;
        bool remove = false, cancel = false;
        const bool open = centered_dialog_window(
            ui, key_id("Remove online file"), tr("Remove from server"), kOnlineDialogWidth,
            [&](Ui& u, float width) {
                const LiveColumn column(u, width);
                live_text(
                    u,
                    tr_format("Remove {name} from {server}?",
                              {{"name", r.name}, {"server", std::string(engine::server_label(r.server))}}),
                    t[5]);
                live_space(u, 4);
                live_text(u,
                          tr("The file is deleted from the server: nobody can open or join it from there "
                             "again, and "
                             "this can't be undone. Copies that are open stay with whoever has them."),
                          t[22]);
                live_space(u, 4);
                std::tie(remove, cancel) =
                    right_aligned_buttons(u, "online_remove_buttons", tr("Remove"), true);
            });
        // "Remove" is tested before closing, and on this path the record is left to
        // confirm_online_remove.
        if (remove)
            confirm_online_remove(app);
        else if (!open || cancel)
            st.online_remove_dialog.reset();
    }
    if (st.online_rename_dialog) {
        // The field edits this copy. Its focus flag is cleared here and the copy is written back
        // below, so the focus is requested in one frame only.
        LiveRenameOnlineFile r = *st.online_rename_dialog;
        const bool focus = std::exchange(r.focus, false);
        bool submit = false, cancel = false;
        const bool open = centered_dialog_window(
            ui, key_id("Rename online file"), tr("Rename on the server"), kOnlineDialogWidth,
            [&](Ui& u, float width) {
                const LiveColumn column(u, width);
                live_text(u,
                          tr("The name in your online files and on the server. The document inside keeps its "
                             "own name."),
                          t[6]);
                live_space(u, 4);
                const WidgetId id = key_id("online_rename");
                if (focus) u.request_focus(id);
                const Response f =
                    live_field(u, id, r.name, kOnlineDialogWidth, tr("File name"), tr("File name"));
                if (f.lost_focus && u.any_key_pressed("Enter")) submit = true;
                live_space(u, 4);
                // Drawn after the field, so the button is enabled or disabled by the name as it
                // stands after this frame's typing.
                const auto [clicked, cancelled] = right_aligned_buttons(
                    u, "online_rename_buttons", tr("Rename"), usable_join_code(r.name).has_value());
                submit = submit || clicked;
                cancel = cancelled;
            });
        // Written back before confirming, since confirm_online_rename gets only the app and must
        // see the name just typed. Closing or cancelling is tested first and wins over a submit in
        // the same frame.
        st.online_rename_dialog = r;
        if (!open || cancel)
            st.online_rename_dialog.reset();
        else if (submit)
            (void)confirm_online_rename(app);
    }
}

}  // namespace brendosta::ui

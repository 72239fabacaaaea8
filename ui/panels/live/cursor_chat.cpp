/*
 * Keeps the life of the cursor-chat box as one optional value in the app state: absent, being
 * typed in, or on show. Each frame, cursor_chat_begin ages the box and returns what to draw, then
 * cursor_chat_end applies what the field did. Both measure time from the box's `since`, which
 * begin fills on the first frame after opening.
 */
#include "ui/panels/live/cursor_chat.h"

#include <algorithm>

#include "base/unicode.h"
#include "engine/live/live.h"
#include "ui/panels/live/peer_cursors.h"
#include "ui/panels/live/people_session.h"
#include "ui/panels/live/person_marks.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

namespace {

void repaint_after(AppState& app, double seconds) {
    if (!app.toolkit) return;
    if (seconds <= 0)
        app.toolkit->request_repaint(0);
    else
        app.toolkit->request_repaint_after(0, seconds);
}

void clear_and_close(AppState& app) {
    app.live_people.cursor_chat.reset();
    send_cursor_chat(app, "");
}

}  // namespace

bool send_cursor_chat(AppState& app, std::string_view text) {
    return run_ui_command(app, "collab.cursorChat", json::Json{{"text", std::string(text)}}).has_value();
}

void open_cursor_chat(AppState& app) {
    std::optional<CursorChatBox>& box = app.live_people.cursor_chat;
    // A box that is merely on show is replaced by a fresh one, so its clock starts again.
    if (box && box->editing) return;
    box = CursorChatBox{std::nullopt, people_entry(app.session).chat, true};
}

// A text 150 wide gives 158; 40 gives 110 and 300 gives 220.
float cursor_chat_field_width(float text_width) {
    return std::clamp(text_width + 8, 110.0f, 220.0f);
}

std::optional<CursorChatView> cursor_chat_begin(AppState& app, double now) {
    std::optional<CursorChatBox>& box = app.live_people.cursor_chat;
    if (!box) return std::nullopt;
    const engine::LiveEntry& e = people_entry(app.session);
    if (e.state != engine::LiveConnection::live) {
        box.reset();
        return std::nullopt;
    }
    CursorChatView v;
    v.just_opened = !box->since;
    if (!box->since) box->since = now;
    v.colour = e.connection ? person_color(e.connection->color) : kPersonAccent;
    const auto& c = app.canvas_rect;
    v.anchor = {(c[0] + c[2]) / 2, (c[1] + c[3]) / 2};
    if (e.local_pointer) {
        const ScreenPoint s =
            doc_to_screen(app, ScreenPoint{c[0], c[1]}, PagePoint{e.local_pointer->x, e.local_pointer->y});
        v.anchor = {s.x, s.y};
    }
    const double age = now - *box->since;
    if (box->editing) {
        if (age >= kCursorChatIdleSeconds) {
            clear_and_close(app);
            return std::nullopt;
        }
        // With no input no frame may come, so the idle limit needs its own wake-up: at age 2 it is
        // asked for in 4 seconds.
        repaint_after(app, kCursorChatIdleSeconds - age);
        v.editing = true;
        v.text = box->text;
        return v;
    }
    const ChatFade fade = chat_fade(age, !motion_reduced(app));
    if (!fade.opacity || e.chat.empty()) {
        clear_and_close(app);
        return std::nullopt;
    }
    if (fade.repaint_after) repaint_after(app, *fade.repaint_after);
    v.opacity = *fade.opacity;
    v.text = e.chat;
    return v;
}

void cursor_chat_end(AppState& app, const CursorChatInput& in, double now) {
    std::optional<CursorChatBox>& box = app.live_people.cursor_chat;
    if (!box || !box->editing) return;
    if (in.text) {
        // Cut before storing, so the box and the sent message hold the same text.
        box->text = std::string(base::char_substr(*in.text, 0, kCursorChatMaxChars));
        box->since = now;
        // A refused send drops the box without sending an empty text as well, and the return keeps
        // the code below from reading it.
        if (!send_cursor_chat(app, box->text)) {
            box.reset();
            return;
        }
    }
    if (in.lost_focus) {
        if (in.escape || base::trim_white_space(box->text).empty()) {
            clear_and_close(app);
            return;
        }
        box->editing = false;
        // The fade counts from the end of typing, not from the last keystroke.
        box->since = now;
    }
}

}  // namespace brendosta::ui

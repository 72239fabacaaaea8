#pragma once
// Cursor chat: a short message typed into a box beside the own pointer, sent to the others on every
// keystroke through `collab.cursorChat`, left on show for a few seconds after typing ends and cleared
// by Escape, an empty text or six idle seconds. The box's life is a value in the app state; the field
// itself is drawn by cursor_chat_draw.

#include <optional>
#include <string>
#include <string_view>

#include "ui-support/galley.h"
#include "ui-support/painter.h"

namespace brendosta::ui {

struct AppState;

inline constexpr std::size_t kCursorChatMaxChars = 100;
inline constexpr double kCursorChatIdleSeconds = 6;

// The request "dialog.cursorChat": opens the box for typing with the own current message, unless it is
// already being typed in.
void open_cursor_chat(AppState& app);

// The field's width for a text `text_width` points wide: that plus 8, within 110..220.
float cursor_chat_field_width(float text_width);

// What the box shows this frame.
struct CursorChatView {
    bool editing = false;
    bool just_opened = false;  // the field takes the keyboard focus
    ui_support::Point anchor;  // the own pointer on screen, else the canvas's centre
    ui_support::Colour colour;
    float opacity = 1;
    std::string text;  // the box's text while editing, else the message on show
};
// The start of the frame: closes the box when the session is not live, when typing has been idle for six
// seconds or when the message on show has faded; asks for the repaint when the next change is due.
std::optional<CursorChatView> cursor_chat_begin(AppState& app, double now);

// What the field did this frame.
struct CursorChatInput {
    std::optional<std::string> text;  // the text when it changed
    bool lost_focus = false;
    bool escape = false;
};
// The end of an editing frame: a changed text is sent at once; leaving the field with Escape or an
// empty text clears the message, otherwise it stays on show.
void cursor_chat_end(AppState& app, const CursorChatInput& in, double now);

// Sends `text` as the own message ("" clears it); false when the session refused (the status line says
// why).
bool send_cursor_chat(AppState& app, std::string_view text);

}  // namespace brendosta::ui

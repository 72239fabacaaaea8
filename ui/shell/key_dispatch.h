#pragma once
// The keyboard each frame: while a text layer is edited, keys move the caret and typed text is inserted;
// otherwise keys go to the canvas first, then to the key bindings, and a few (arrows, digits, Enter,
// Escape, the keyboard selection box) are handled here.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace brendosta::ui {

// One keyboard event of the frame: a key press (key names as the bindings spell them: "Up", "Enter",
// "A", "F6", "Comma" ...), typed text, the platform's copy, cut and paste (with the clipboard's text), or
// an input method's composition in progress (`text`, its cursor in characters when known).
struct KeyboardEvent {
    enum class Kind { key, text, copy, cut, paste, preedit };
    Kind kind = Kind::key;
    std::string key;       // the key the layout produced
    std::string physical;  // the key at that place on a US layout; empty when unknown
    std::string text;
    bool repeat = false;
    bool shift = false, alt = false, cmd = false, ctrl = false;
    std::optional<std::size_t> cursor;  // of a composition
};

// `skip`: a text field held the keyboard focus, so no shortcut runs this frame. The frame's pending
// paste (`app.menus.pending_paste`) is taken.
void key_dispatch(AppState& app, std::span<const KeyboardEvent> events, double now, bool skip);

// After the frame's events while a text layer is edited: a triple click of the primary button at the
// window point, inside the canvas and the edited layer, selects the line under it.
void text_triple_click(AppState& app, float x, float y);
// The input method's area for the edited text: the caret's line on screen, one point wide; none when no
// text is edited or a coordinate is not finite.
std::optional<geom::Rect> text_input_area(const AppState& app);

// The skip flag of a frame: the focus noted at the end of the last frame (read and cleared), or a
// widget holding the focus now.
bool keyboard_skip(AppState& app, bool focus_now);

// A command id a shortcut chose: Enter and Escape act on the tool and the selection first.
void run_shortcut_command(AppState& app, std::string_view id);

// A digit typed with a selection sets its opacity; two digits within 0.6 s make one value.
bool opacity_digit_key(AppState& app, std::string_view key, double time);

}  // namespace brendosta::ui

#pragma once
// The keyboard each frame: while a text layer is edited, keys move the caret and typed text is inserted;
// otherwise keys go to the canvas first, then to the key bindings, and a few (arrows, digits, Enter,
// Escape, the keyboard selection box) are handled here.

#include <span>
#include <string>
#include <string_view>

#include "ui/app_state.h"

namespace brendosta::ui {

// One keyboard event of the frame: a key press (key names as the bindings spell them: "Up", "Enter",
// "A", "F6", "Comma" ...) or typed text.
struct KeyboardEvent {
    enum class Kind { key, text };
    Kind kind = Kind::key;
    std::string key;       // the key the layout produced
    std::string physical;  // the key at that place on a US layout; empty when unknown
    std::string text;
    bool repeat = false;
    bool shift = false, alt = false, cmd = false, ctrl = false;
};

// `skip`: a text field held the keyboard focus, so no shortcut runs this frame.
void key_dispatch(AppState& app, std::span<const KeyboardEvent> events, double now, bool skip);

// A command id a shortcut chose: Enter and Escape act on the tool and the selection first.
void run_shortcut_command(AppState& app, std::string_view id);

// A digit typed with a selection sets its opacity; two digits within 0.6 s make one value.
bool opacity_digit_key(AppState& app, std::string_view key, double time);

}  // namespace brendosta::ui

#pragma once
// The window's input as one queue of events, from the OS and from synthesised input alike. A frame
// takes events in order until a button or key would change a second time: a press and its release in
// one frame would otherwise be seen as neither, so the release waits for the next frame. Likewise the
// pointer's moves after a press wait, so the press is seen where it happened.

#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace brendosta::ui_support {

inline constexpr std::size_t kPointerButtons = 5;  // primary, secondary, middle, back, forward
inline constexpr std::size_t kKeyCount = 512;      // key slots by scancode
// A touch held this long without moving off its place is a long touch (the secondary click of a finger).
inline constexpr double kLongTouchSeconds = 0.5;

struct InputEvent {
    // preedit: an input method's composition in progress (`text`, its cursor in characters in `index`),
    // replaced by each later one and ended by an empty one or by the composed text.
    enum class Kind { pointer_move, pointer_left, button, wheel, key, modifiers, text, drop, preedit };
    Kind kind = Kind::pointer_move;
    float x = 0, y = 0;  // pointer position (points) or wheel delta (lines)
    float dx = 0,
          dy = 0;  // of a move: the device's own motion in pixels, also when the pointer is held still
    std::size_t index = 0;  // button or key slot
    bool down = false;
    unsigned char clicks = 1;  // of a press: 2 for a double click
    bool shift = false, ctrl = false, alt = false, super = false;
    std::string text;  // typed text, or a dropped file's path
    // Of a key: its name as the key bindings spell it, the name of the key at its place on a US layout,
    // and whether it is the system's repeat of a held key.
    std::string name, physical;
    bool repeat = false;
    // Of a press or a move: a finger on a touch screen, not a mouse.
    bool touch = false;
};

// The input of one frame: what is held at its end and what happened during it.
struct FrameInput {
    std::optional<float> pointer_x, pointer_y;
    std::array<bool, kPointerButtons> buttons{};
    std::array<bool, kPointerButtons> pressed{};
    std::array<bool, kPointerButtons> released{};
    std::array<unsigned char, kPointerButtons> clicks{};  // click count of this frame's press
    std::array<bool, kKeyCount> keys{};
    std::array<bool, kKeyCount> keys_pressed{};
    float wheel_x = 0, wheel_y = 0;
    float raw_dx = 0, raw_dy = 0;  // device motion of the frame, pixels
    bool shift = false, ctrl = false, alt = false, super = false;
    // The primary button's press held (or released) this frame is a finger on a touch screen.
    bool touch = false;
    std::string text;
    // The key presses (repeats too) and typed texts of the frame, in order, with the modifiers they came
    // with; and the paths of files dropped on the window.
    std::vector<InputEvent> keyboard;
    std::vector<std::string> dropped;
    // The composition shown at the caret; empty when none.
    std::string preedit;
    std::size_t preedit_cursor = 0;
    // Events were left for the next frame.
    bool more = false;
};

// The click count of synthesised presses, as the system counts real ones: a press of the same button
// within the double-click time and distance of the one before is its next click, any other press is a
// first click.
inline constexpr double kDoubleClickSeconds = 0.5;
inline constexpr float kDoubleClickDistance = 32;  // points, either way

class ClickCounter {
  public:
    // The count of a press of `button` at (x, y) at `now` (seconds, any steady clock); a count given by
    // the caller (1 or more) is taken as it is, and the next press counts on from it.
    unsigned char press(std::size_t button, float x, float y, double now, unsigned char given = 0);

  private:
    std::size_t button_ = 0;
    float x_ = 0, y_ = 0;
    double at_ = 0;
    unsigned char count_ = 0;
};

class InputQueue {
  public:
    void push(InputEvent e) { events_.push_back(std::move(e)); }
    bool empty() const { return events_.empty(); }
    // Applies the events that fit into one frame to the held state and returns it.
    FrameInput take_frame();

  private:
    std::deque<InputEvent> events_;
    FrameInput held_;
};

}  // namespace brendosta::ui_support

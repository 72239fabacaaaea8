/*
 * Turns queued input events into one snapshot per frame, and counts the clicks of synthesised
 * presses. take_frame starts from the state held at the end of the last frame, folds in events
 * from the front of the queue and stops at the first one that cannot share the frame. What stays
 * held is written back for the next call, while presses, wheel, text and drops start empty each
 * time. ClickCounter stands apart and remembers just the last press.
 */
#include "ui-support/input_queue.h"

#include <algorithm>
#include <cmath>

namespace brendosta::ui_support {

unsigned char ClickCounter::press(std::size_t button, float x, float y, double now, unsigned char given) {
    // count_ is 0 until the first press, which keeps that press from matching the zeroed fields. A
    // clock that went backwards also starts a new count.
    const bool next = count_ > 0 && button == button_ && now >= at_ && now - at_ <= kDoubleClickSeconds &&
                      std::abs(x - x_) <= kDoubleClickDistance && std::abs(y - y_) <= kDoubleClickDistance;
    // A given 2 followed by a near press in time yields 3. The count stops at 255, as a wrap to 0
    // would read as no press.
    if (given > 0)
        count_ = given;
    else
        count_ = next ? static_cast<unsigned char>(std::min(count_ + 1, 255)) : 1;
    button_ = button;
    x_ = x;
    y_ = y;
    at_ = now;
    return count_;
}

FrameInput InputQueue::take_frame() {
    FrameInput f;
    f.pointer_x = held_.pointer_x;
    f.pointer_y = held_.pointer_y;
    f.buttons = held_.buttons;
    f.touch = held_.touch;
    f.keys = held_.keys;
    f.shift = held_.shift;
    f.ctrl = held_.ctrl;
    f.alt = held_.alt;
    f.super = held_.super;
    f.preedit = held_.preedit;
    f.preedit_cursor = held_.preedit_cursor;
    std::array<bool, kPointerButtons> button_changed{};
    std::array<bool, kKeyCount> key_changed{};
    // An event is popped only once it is applied; a break leaves it at the front for the next
    // frame. Down, up, down of one button thus takes three frames.
    while (!events_.empty()) {
        const InputEvent& e = events_.front();
        if (e.kind == InputEvent::Kind::button && e.index < kPointerButtons) {
            // A button event that repeats the held state is dropped without marking a press.
            if (e.down != f.buttons[e.index]) {
                if (button_changed[e.index]) break;
                button_changed[e.index] = true;
                f.buttons[e.index] = e.down;
                (e.down ? f.pressed : f.released)[e.index] = true;
                if (e.down) f.clicks[e.index] = e.clicks;
                if (e.down && e.index == 0) f.touch = e.touch;
            }
        } else if (e.kind == InputEvent::Kind::key && e.repeat) {
            // The modulo keeps an out-of-range slot inside the array.
            if (f.keys_pressed[e.index % kKeyCount]) break;  // after its own press, in the next frame
            f.keyboard.push_back(e);
        } else if (e.kind == InputEvent::Kind::key && e.index < kKeyCount) {
            if (e.down != f.keys[e.index]) {
                if (key_changed[e.index]) break;
                // Tab moves the keyboard focus before the frame's widgets run: it has a frame of its own,
                // so that what was typed before it stays with the field it was typed in and what follows
                // goes to the field it moved to.
                const bool focus_key = e.down && e.name == "Tab";
                if (focus_key && !f.keyboard.empty()) break;
                key_changed[e.index] = true;
                f.keys[e.index] = e.down;
                if (e.down) {
                    f.keys_pressed[e.index] = true;
                    f.keyboard.push_back(e);
                }
                if (focus_key) {
                    // The break skips the common pop below, so Tab is removed here; otherwise it
                    // would be met again next frame.
                    events_.pop_front();
                    break;
                }
            }
        } else if (e.kind == InputEvent::Kind::pointer_move) {
            // The frame of a press sees the pointer where the press was; the drag starts in the next.
            if (std::find(f.pressed.begin(), f.pressed.end(), true) != f.pressed.end() &&
                (f.pointer_x != e.x || f.pointer_y != e.y))
                break;
            f.pointer_x = e.x;
            f.pointer_y = e.y;
            f.raw_dx += e.dx;
            f.raw_dy += e.dy;
        } else if (e.kind == InputEvent::Kind::pointer_left) {
            f.pointer_x.reset();
            f.pointer_y.reset();
        } else if (e.kind == InputEvent::Kind::wheel) {
            f.wheel_x += e.x;
            f.wheel_y += e.y;
        } else if (e.kind == InputEvent::Kind::modifiers) {
            f.shift = e.shift;
            f.ctrl = e.ctrl;
            f.alt = e.alt;
            f.super = e.super;
        } else if (e.kind == InputEvent::Kind::text) {
            held_.preedit.clear();  // the composition is done
            f.preedit.clear();
            f.text += e.text;
            f.keyboard.push_back(e);
        } else if (e.kind == InputEvent::Kind::preedit) {
            // The composition is written to held_ at once, as the write-back after the loop leaves
            // it out.
            held_.preedit = f.preedit = e.text;
            held_.preedit_cursor = f.preedit_cursor = e.index;
            f.keyboard.push_back(e);
        } else if (e.kind == InputEvent::Kind::drop) {
            f.dropped.push_back(e.text);
        }
        events_.pop_front();
    }
    f.more = !events_.empty();
    held_.pointer_x = f.pointer_x;
    held_.pointer_y = f.pointer_y;
    held_.buttons = f.buttons;
    held_.touch = f.touch;
    held_.keys = f.keys;
    held_.shift = f.shift;
    held_.ctrl = f.ctrl;
    held_.alt = f.alt;
    held_.super = f.super;
    return f;
}

}  // namespace brendosta::ui_support

/*
 * Pushes raw events into an InputQueue and checks how take_frame deals them out. A change that
 * would hide an earlier one waits for a later frame, and more says that events remain. Button
 * state and pointer position carry over between frames, while presses, releases and wheel travel
 * count for one frame. A ClickCounter is then fed a run of presses, each judged against the one
 * before.
 */
#include "ui-support/input_queue.h"

#include <gtest/gtest.h>

namespace brendosta::ui_support {
namespace {

InputEvent button(std::size_t i, bool down) {
    InputEvent e;
    e.kind = InputEvent::Kind::button;
    e.index = i;
    e.down = down;
    return e;
}

InputEvent move(float x, float y) {
    InputEvent e;
    e.kind = InputEvent::Kind::pointer_move;
    e.x = x;
    e.y = y;
    return e;
}

TEST(InputQueue, APressAndItsReleaseInOneBatchTakeTwoFrames) {
    InputQueue q;
    q.push(move(10, 20));
    q.push(button(0, true));
    q.push(button(0, false));
    q.push(move(30, 40));
    FrameInput first = q.take_frame();
    EXPECT_TRUE(first.buttons[0]);
    EXPECT_TRUE(first.pressed[0]);
    EXPECT_FALSE(first.released[0]);
    // The move to x = 30 was queued behind the release, so it waits with it and the press is seen
    // where it was made.
    EXPECT_EQ(first.pointer_x, 10);
    EXPECT_TRUE(first.more);
    FrameInput second = q.take_frame();
    EXPECT_FALSE(second.buttons[0]);
    EXPECT_TRUE(second.released[0]);
    EXPECT_FALSE(second.pressed[0]);
    EXPECT_EQ(second.pointer_x, 30);
    EXPECT_FALSE(second.more);
    FrameInput idle = q.take_frame();
    EXPECT_FALSE(idle.released[0]);
    EXPECT_EQ(idle.pointer_y, 40);  // the position is held
}

// The primary press says whether a finger made it, through its release; the next press decides anew.
TEST(InputQueue, ATouchMarksItsPressUntilTheNextOne) {
    InputQueue q;
    InputEvent finger = button(0, true);
    finger.touch = true;
    q.push(finger);
    // The same event is pushed again with touch still set; the mouse press after it comes from
    // button(), which leaves touch alone.
    finger.down = false;
    q.push(finger);
    q.push(button(0, true));
    // Declarators are initialised from left to right, so these three calls take the press, the
    // release and the second press in that order.
    const FrameInput touched = q.take_frame(), lifted = q.take_frame(), clicked = q.take_frame();
    EXPECT_TRUE(touched.pressed[0] && touched.touch);
    EXPECT_TRUE(lifted.released[0] && lifted.touch);
    EXPECT_TRUE(clicked.pressed[0]);
    EXPECT_FALSE(clicked.touch);
}

TEST(InputQueue, MovesAfterAPressWaitForTheNextFrame) {
    InputQueue q;
    q.push(move(10, 20));
    q.push(button(0, true));
    q.push(move(10, 20));  // no move
    q.push(move(50, 60));
    q.push(move(70, 80));
    FrameInput press = q.take_frame();
    EXPECT_TRUE(press.pressed[0]);
    EXPECT_EQ(press.pointer_x, 10);
    EXPECT_TRUE(press.more);
    FrameInput drag = q.take_frame();
    EXPECT_TRUE(drag.buttons[0]);
    EXPECT_FALSE(drag.pressed[0]);
    // Moves with no button change between them share a frame and the last wins: 60 and 80 replace
    // 50 and 60 before anyone reads them.
    EXPECT_EQ(drag.pointer_x, 70);
    EXPECT_FALSE(drag.more);
}

TEST(InputQueue, DifferentButtonsAndKeysChangeInTheSameFrame) {
    InputQueue q;
    q.push(button(0, true));
    q.push(button(2, true));
    InputEvent key;
    key.kind = InputEvent::Kind::key;
    key.index = 44;
    key.down = true;
    q.push(key);
    key.down = false;
    q.push(key);
    FrameInput f = q.take_frame();
    EXPECT_TRUE(f.buttons[0] && f.buttons[2]);
    EXPECT_TRUE(f.keys[44] && f.keys_pressed[44]);
    // Only the key's release is left over: it would undo the press of key 44 in the same frame,
    // whereas buttons 0 and 2 do not get in each other's way.
    EXPECT_TRUE(f.more);
    FrameInput g = q.take_frame();
    EXPECT_FALSE(g.keys[44]);
    EXPECT_TRUE(g.buttons[0]);
}

// Typing, Tab, typing and Enter sent at once reach the fields in three frames: what was typed before the
// Tab, the Tab that moves the focus, and what follows it.
TEST(InputQueue, ATabPressHasAFrameOfItsOwn) {
    const auto key = [](std::size_t slot, const char* name, bool down) {
        InputEvent e;
        e.kind = InputEvent::Kind::key;
        e.index = slot;
        e.name = name;
        e.down = down;
        return e;
    };
    const auto text = [](const char* t) {
        InputEvent e;
        e.kind = InputEvent::Kind::text;
        e.text = t;
        return e;
    };
    InputQueue q;
    for (InputEvent e : {text("44"), key(43, "Tab", true), key(43, "Tab", false), text("24"),
                         key(40, "Enter", true), key(40, "Enter", false)})
        q.push(e);
    std::vector<std::string> frames;
    // Six events need at most six frames; frames that show no keyboard events are skipped, so only
    // the grouping and its order are compared.
    for (int i = 0; i < 6; ++i) {
        std::string seen;
        // down is not looked at here, so a release listed in keyboard would show as a second <Tab>
        // or <Enter> and fail the comparison.
        for (const InputEvent& e : q.take_frame().keyboard)
            seen += e.kind == InputEvent::Kind::text ? e.text : "<" + e.name + ">";
        if (!seen.empty()) frames.push_back(seen);
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"44", "<Tab>", "24<Enter>"}));
}

TEST(InputQueue, WheelAddsUpAndARepeatedStateIsNoChange) {
    InputQueue q;
    InputEvent w;
    w.kind = InputEvent::Kind::wheel;
    w.y = 1;
    q.push(w);
    q.push(w);
    q.push(button(1, false));  // already up
    q.push(button(1, true));
    FrameInput f = q.take_frame();
    EXPECT_FLOAT_EQ(f.wheel_y, 2);
    EXPECT_TRUE(f.pressed[1]);
    // Had the redundant release counted as a change of button 1, the press after it would have
    // been put off to a second frame.
    EXPECT_FALSE(f.more);
    EXPECT_FLOAT_EQ(q.take_frame().wheel_y, 0);
}

}  // namespace
}  // namespace brendosta::ui_support

namespace brendosta::ui_support {
namespace {

TEST(ClickCounter, APressNearTheLastInTimeAndPlaceIsItsNextClick) {
    struct Case {
        const char* what;
        std::size_t button;
        float x, y;
        double at;
        // A count other than 0 is taken as it stands; 0 leaves the counter to work it out.
        unsigned char given;
        unsigned char want;
    };
    // Each press follows the one before it; the first lands at (100, 100) at time 10.
    const Case cases[] = {
        {"first press", 0, 100, 100, 10.0, 0, 1},
        {"second within time and distance", 0, 110, 95, 10.3, 0, 2},
        {"third", 0, 110, 95, 10.7, 0, 3},
        {"too late after the last", 0, 110, 95, 11.3, 0, 1},
        {"in time", 0, 110 + kDoubleClickDistance, 95, 11.5, 0, 2},
        {"too far away", 0, 111 + 2 * kDoubleClickDistance, 95, 11.6, 0, 1},
        {"another button", 1, 111 + 2 * kDoubleClickDistance, 95, 11.7, 0, 1},
        {"a given count", 0, 0, 0, 20.0, 2, 2},
        {"counts on from a given count", 0, 0, 0, 20.1, 0, 3},
        {"a clock that went back", 0, 0, 0, 19.0, 0, 1},
    };
    // One counter takes all the rows, so their order matters. From 10.3 to 10.7 is 0.4 and counts
    // on to 3; from 10.7 to 11.3 is 0.6 and starts again at 1. A step of exactly
    // kDoubleClickDistance still counts, and the next row, one unit further than that from its
    // predecessor, does not.
    ClickCounter counter;
    for (const Case& c : cases)
        EXPECT_EQ(counter.press(c.button, c.x, c.y, c.at, c.given), c.want) << c.what;
}

}  // namespace
}  // namespace brendosta::ui_support

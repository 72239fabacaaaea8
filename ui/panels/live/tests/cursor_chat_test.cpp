// Cursor chat from the "/" command to the field: each keystroke sent whole, Escape and idle time
// clearing, the message on show after typing ends, the refusal of an old host and the field's width.
#include "ui/panels/live/cursor_chat.h"

#include <gtest/gtest.h>

#include "ui/panels/live/cursor_chat_draw.h"
#include "ui/panels/live/person_marks.h"
#include "ui/testing/headless_ui.h"
#include "ui/tests/people_fixture.h"

namespace brendosta::ui {
namespace {

using ui_support::PaintShape;

// One signed-in people session and the headless UI that draws its chat box. The clock is `h.now`,
// counted in seconds, which a test moves by hand, so no test really waits.
struct Chat {
    testing::PeopleSession s;
    testing::HeadlessUi h;
    void frame() {
        h.frame([&](ui_support::Ui& ui) { cursor_chat_box(s.app, ui); });
    }
    // The chat texts sent to the session, in order.
    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        // The fake link keeps messages of several kinds, so signals of kind "chat" are picked out.
        // A clear shows up here as an empty text.
        for (const auto& [entry, m] : s.link->sent)
            if (const auto* signal = std::get_if<collab::client::SignalSend>(&m);
                signal && signal->signal.kind == "chat")
                out.push_back(signal->signal.text);
        return out;
    }
    // The ASSERTs return from this helper alone, so a test carries on after a failure here. The
    // frame draws the field once, before the test types.
    void open() {
        ASSERT_TRUE(run_ui_command(s.app, "collab.cursorChat", json::Json::object()));
        ASSERT_TRUE(s.app.live_people.cursor_chat);
        frame();
    }
};

TEST(CursorChat, EveryKeystrokeSendsTheWholeTextAndEscapeClears) {
    Chat c;
    c.open();
    c.h.type("a");
    c.frame();
    c.h.type("b");
    c.frame();
    EXPECT_EQ(c.sent(), (std::vector<std::string>{"a", "ab"}));
    EXPECT_EQ(c.s.entry().chat, "ab");
    c.h.key("Escape");
    c.frame();
    c.frame();
    EXPECT_EQ(c.sent(), (std::vector<std::string>{"a", "ab", ""}));
    EXPECT_FALSE(c.s.app.live_people.cursor_chat);
}

TEST(CursorChat, SixIdleSecondsClearAndClose) {
    Chat c;
    c.open();
    c.h.type("hey");
    c.frame();
    // The wait counts from the last keystroke, and exactly six seconds is already enough to close.
    c.h.now += 6;
    c.frame();
    EXPECT_FALSE(c.s.app.live_people.cursor_chat);
    EXPECT_EQ(c.s.entry().chat, "");
}

TEST(CursorChat, EnterLeavesTheMessageOnShowUntilItFades) {
    Chat c;
    c.open();
    c.h.type("over here");
    c.frame();
    c.h.key("Enter");
    c.frame();
    c.frame();
    ASSERT_TRUE(c.s.app.live_people.cursor_chat);
    EXPECT_FALSE(c.s.app.live_people.cursor_chat->editing);
    // At 2 s the text is still drawn; 4.5 s more makes 6.5 s, past the idle limit, and it is
    // cleared.
    c.h.now += 2;
    c.frame();
    bool bubble = false;
    for (const PaintShape* g : c.h.painter.of_kind(PaintShape::Kind::galley))
        bubble |= g->text == "over here";
    EXPECT_TRUE(bubble);
    EXPECT_EQ(c.s.entry().chat, "over here");
    c.h.now += 4.5;
    c.frame();
    EXPECT_FALSE(c.s.app.live_people.cursor_chat);
    EXPECT_EQ(c.s.entry().chat, "");
    // Opening again while a message shows edits that message.
    c.s.entry().chat = "kept";
    open_cursor_chat(c.s.app);
    EXPECT_EQ(c.s.app.live_people.cursor_chat->text, "kept");
    EXPECT_TRUE(c.s.app.live_people.cursor_chat->editing);
}

TEST(CursorChat, AHostWithoutSignalsRefusesWithTheReasonAndTheBoxCloses) {
    Chat c;
    c.open();
    // Support is taken away after the box opened, so it is the sending of "x" that meets the
    // refusal.
    c.s.entry().host_supports_signals = false;
    c.h.type("x");
    c.frame();
    EXPECT_FALSE(c.s.app.live_people.cursor_chat);
    EXPECT_NE(c.s.app.status.text.find("older version"), std::string::npos) << c.s.app.status.text;
}

TEST(CursorChat, LeavingTheLiveStateClosesWithoutClearing) {
    Chat c;
    c.open();
    c.h.type("hi");
    c.frame();
    // The box goes, yet the entry still holds "hi", unlike after Escape or the idle time.
    c.s.entry().state = engine::LiveConnection::reconnecting;
    c.frame();
    EXPECT_FALSE(c.s.app.live_people.cursor_chat);
    EXPECT_EQ(c.s.entry().chat, "hi");
}

TEST(CursorChat, TheBoxOpensBesideThePointerElseMidCanvas) {
    Chat c;
    // "nope" is no readable colour, so the view falls back to `kPersonAccent`. With no pointer
    // known yet, the anchor is the fallback point (400, 300).
    c.s.entry().connection->color = "nope";
    open_cursor_chat(c.s.app);
    auto view = cursor_chat_begin(c.s.app, 1);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->anchor, (ui_support::Point{400, 300}));
    EXPECT_EQ(view->colour, kPersonAccent);
    EXPECT_TRUE(view->just_opened);
    // A known pointer moves the anchor on the next call, and `just_opened` holds for the first
    // call alone.
    c.s.entry().local_pointer = geom::Point{10, 20};  // the view's top-left is page (0, 0)
    view = cursor_chat_begin(c.s.app, 1.5);
    EXPECT_EQ(view->anchor, (ui_support::Point{10, 20}));
    EXPECT_FALSE(view->just_opened);
}

TEST(CursorChat, FieldWidth) {
    // The width is the text's plus 8, held between 110 and 220: 7 would give 15 and becomes 110,
    // 150 gives 158, 900 is cut to 220.
    EXPECT_EQ(cursor_chat_field_width(7), 110);
    EXPECT_EQ(cursor_chat_field_width(150), 158);
    EXPECT_EQ(cursor_chat_field_width(900), 220);
}

}  // namespace
}  // namespace brendosta::ui

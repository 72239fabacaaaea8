// The own pointer written into the session, the chat bubble's box and fading, and the people overlay:
// outlines, pointers gliding and snapping, tags and bubbles, the following frame and its banner.
#include "ui/panels/live/peer_cursors.h"

#include <gtest/gtest.h>

#include "ui/shell/key_dispatch.h"
#include "ui/testing/headless_ui.h"
#include "ui/tests/people_fixture.h"

namespace brendosta::ui {
namespace {

using ui_support::Colour;
using ui_support::PaintShape;

// Exercises what the live session shows of people: report_live_cursor writes the own pointer into
// the session entry, chat_bubble_layout and chat_fade shape a message, and following_banner paints
// the whole overlay. They share app.live_people, which remembers between calls what was last
// reported, where each pointer was drawn and when each chat text was first seen. The order and
// times of the calls therefore matter. Times are passed in as plain seconds, so no test waits on a
// real clock.
TEST(LiveCursorReport, PagePointWrittenOnlyWhenItChanges) {
    testing::PeopleSession s;
    s.tab().view.zoom = 2;
    s.tab().view.center_x = 100;
    s.tab().view.center_y = 50;
    s.app.canvas_rect = {40, 30, 840, 630};
    // The canvas is 800 by 600 with its middle at (440, 330), so this corner lies 400 left and 300
    // above it. At zoom 2 that is 200 and 150 page units, and from the centre (100, 50) it gives
    // (-100, -100).
    report_live_cursor(s.app, ScreenPoint{40, 30});  // the top-left corner counts as inside
    ASSERT_TRUE(s.entry().local_pointer);
    EXPECT_EQ(*s.entry().local_pointer, (geom::Point{-100, -100}));
    // The engine's copy is left alone while the pointer stays put.
    s.entry().local_pointer = geom::Point{1, 1};
    report_live_cursor(s.app, ScreenPoint{40, 30});
    EXPECT_EQ(*s.entry().local_pointer, (geom::Point{1, 1}));
    // Leaving the window writes "not present" once.
    report_live_cursor(s.app, std::nullopt);
    EXPECT_FALSE(s.entry().local_pointer);
    // Another marker. No pointer and a pointer outside the canvas are the same "not present"
    // state, already written above, so neither call below may touch it.
    s.entry().local_pointer = geom::Point{5, 5};
    report_live_cursor(s.app, std::nullopt);
    report_live_cursor(s.app, ScreenPoint{900, 30});  // outside the canvas
    EXPECT_EQ(*s.entry().local_pointer, (geom::Point{5, 5}));
}

TEST(LiveCursorReport, ANewSessionForgetsWhatTheLastOneShowed) {
    testing::PeopleSession s;
    // This first call ties live_people to the session. The state below is filled in afterwards,
    // because a change of session clears it.
    report_live_cursor(s.app, ScreenPoint{10, 10});
    s.app.live_people.cursors_shown[4] = {1, 2};
    s.app.live_people.chat_seen[4] = {"hi", 1};
    s.app.live_people.cursor_chat = CursorChatBox{};
    s.app.live_share.report_draft = "spam";
    // Same session as before, so everything must survive this call.
    report_live_cursor(s.app, ScreenPoint{10, 10});
    EXPECT_FALSE(s.app.live_people.cursors_shown.empty());
    EXPECT_TRUE(s.app.live_share.report_draft);
    s.app.session.live.entries.clear();  // the session ended
    report_live_cursor(s.app, ScreenPoint{10, 10});
    // Zero stands for no session.
    EXPECT_EQ(s.app.live_people.cursor_session, 0u);
    EXPECT_TRUE(s.app.live_people.cursors_shown.empty());
    EXPECT_TRUE(s.app.live_people.chat_seen.empty());
    EXPECT_FALSE(s.app.live_people.cursor_chat);
    EXPECT_FALSE(s.app.live_people.own_cursor);
    EXPECT_FALSE(s.app.live_share.report_draft) << "an unsent report about the session left";
}

TEST(ChatBubble, BoxTextColoursAndOpacity) {
    testing::HeadlessUi h;
    const PersonPaint p{h.painter, h.galleys.get(), 1};
    const ChatBubbleLayout l =
        chat_bubble_layout(h.galleys.get(), 1, 100, 200, std::string_view("Ann"), "hello", kPersonAccent, 1);
    // The box hangs 12 right of and 16 below the pointer at (100, 200).
    EXPECT_EQ(l.rect.x0, 112);
    EXPECT_EQ(l.rect.y0, 216);
    // Ten points of padding on each side of the wider of the two texts.
    EXPECT_FLOAT_EQ(l.rect.width(), std::max(l.message->width, l.name->width) + 20);
    // Six points of padding above and below the message, plus the name line and a gap of 2 when
    // there is a name.
    EXPECT_FLOAT_EQ(l.rect.height(), l.message->height + 12 + l.name->height + 2);
    EXPECT_EQ(l.ink, (Colour{255, 255, 255, 255}));
    EXPECT_EQ(l.fill, kPersonAccent);
    // The name is drawn at 80% of full alpha: 255 * 0.8 = 204.
    EXPECT_EQ(l.name_ink.a, 204);
    EXPECT_EQ(l.message_at.y, 222 + l.name->height + 2);
    // Dark text on a light person colour; a long message wraps at 220 points.
    const std::string long_text(400, 'w');
    const ChatBubbleLayout wide =
        chat_bubble_layout(h.galleys.get(), 1, 0, 0, std::nullopt, long_text, Colour{255, 255, 255, 255}, 1);
    EXPECT_EQ(wide.ink, kPersonDarkText);
    EXPECT_LE(wide.message->width, kChatWrapWidth);
    EXPECT_GT(wide.message->rows, 1u);
    // Without a name the message starts right after the offset and the padding: 12 + 10 across and
    // 16 + 6 down.
    EXPECT_EQ(wide.message_at, (ui_support::Point{22, 22}));
    paint_chat_bubble(p, 0, 0, std::nullopt, "gone", kPersonAccent, 0);
    EXPECT_TRUE(h.painter.shapes().empty());
}

TEST(ChatBubble, ShowsFiveSecondsThenFadesOrWaits) {
    EXPECT_EQ(chat_fade(1, true).opacity, 1.0f);
    // At age 1 nothing changes until age 5, so the next repaint is due in 4 seconds.
    EXPECT_DOUBLE_EQ(*chat_fade(1, true).repaint_after, 4);
    // A quarter of the one-second fade is over: 1 - 0.25 = 0.75. The zero delay below asks for
    // another frame at once, as opacity changes with every frame.
    EXPECT_FLOAT_EQ(*chat_fade(5.25, true).opacity, 0.75f);
    EXPECT_EQ(chat_fade(5.25, true).repaint_after, 0.0);
    EXPECT_EQ(chat_fade(5.25, false).opacity, 1.0f);
    // With the flag false the bubble stays opaque and needs one repaint, when it vanishes at age
    // 6: 6 - 5.25 = 0.75.
    EXPECT_DOUBLE_EQ(*chat_fade(5.25, false).repaint_after, 0.75);
    // At age 6 opacity is empty rather than 0, which means there is no bubble at all.
    EXPECT_FALSE(chat_fade(6, true).opacity);
    EXPECT_FALSE(chat_fade(6, false).opacity);
    EXPECT_FALSE(chat_fade(6, false).repaint_after);
}

// A session with a recording painter, for drawing overlay frames at chosen times.
struct Overlay {
    testing::PeopleSession s;
    testing::HeadlessUi h;
    // Clears the painter first, so the recorded shapes belong to one frame. Shapes fetched from an
    // earlier frame must not be used after this call.
    void draw(double now) {
        h.painter.clear();
        following_banner(s.app, {h.painter, h.galleys.get(), 1}, ScreenRect{0, 0, 800, 600}, now);
    }
    // Matches a whole text, so "Ann" isn't found inside the following banner's sentence.
    bool shows(std::string_view t) const {
        // Kept in a local because both iterators below must come from the same vector, and texts()
        // builds a new one per call.
        const auto all = texts();
        return std::find(all.begin(), all.end(), t) != all.end();
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const PaintShape* g : h.painter.of_kind(PaintShape::Kind::galley))
            out.push_back(g->text);
        return out;
    }
};

TEST(PeopleOverlay, OutlinesSelectionsOnThisPageOnly) {
    Overlay o;
    // "#bad" isn't taken as a colour, so the outline falls back to kPersonAccent.
    engine::Presence& p = o.s.person(4, "Ann", "#bad");
    p.page = o.s.tab().page;
    // One layer on this page, one on another page and one id that doesn't exist.
    p.selection = {o.s.rect, o.s.far_rect, 424242};
    o.draw(0);
    const auto lines = o.h.painter.of_kind(PaintShape::Kind::polyline);
    ASSERT_EQ(lines.size(), 1u);  // the missing and the other page's layers get none
    EXPECT_EQ(lines[0]->colour, kPersonAccent);
    EXPECT_EQ(lines[0]->width, 1.5f);
    EXPECT_EQ(lines[0]->points[0], (ui_support::Point{100, 100}));
    // Not syncing: no outlines, and pointers on any page.
    Overlay q;
    // Without the guest the entry isn't syncing. The pointer is then drawn although its page is
    // another one, and the selected layer gets no outline.
    q.s.entry().guest.reset();
    engine::Presence& far = q.s.pointer(4, "Ann", 10, 10);
    far.page = q.s.other_page;
    far.selection = {q.s.rect};
    q.draw(0);
    EXPECT_EQ(q.h.painter.of_kind(PaintShape::Kind::fill_convex).size(), 2u);  // the arrow
    EXPECT_EQ(q.h.painter.of_kind(PaintShape::Kind::fill_rect).size(), 1u);    // its name tag
    EXPECT_EQ(q.h.painter.of_kind(PaintShape::Kind::polyline).size(), 1u);     // the arrow's outline only
}

TEST(PeopleOverlay, PointersGlideThenSnapAndTagsTurnToBubbles) {
    Overlay o;
    o.s.pointer(4, "Ann", 400, 300);
    o.draw(10);
    // Reads the painter anew on each call, so it gives the arrow's tip in the latest frame.
    const auto tips = [&] { return o.h.painter.of_kind(PaintShape::Kind::fill_convex)[0]->points[0]; };
    EXPECT_EQ(tips(), (ui_support::Point{400, 300}));  // the first frame is at the target
    EXPECT_TRUE(o.shows("Ann"));
    o.s.entry().people[4].presence->cursor = geom::Point{500, 300};
    // Reset so that the count covers just the next draw.
    o.s.toolkit.now_repaints = 0;
    o.draw(10.05);
    EXPECT_GT(tips().x, 400);
    EXPECT_LT(tips().x, 500);
    EXPECT_GT(o.s.toolkit.now_repaints, 0);  // still moving
    // Runs on for almost a second in steps of 0.05. The exact comparison below holds because the
    // pointer snaps to its target in the end instead of merely getting closer.
    for (double t = 10.1; t < 11; t += 0.05)
        o.draw(t);
    EXPECT_EQ(tips(), (ui_support::Point{500, 300}));
    EXPECT_EQ(o.s.app.live_people.cursors_shown.at(4), (geom::Point{500, 300}));

    o.s.entry().peer_chats[4] = "look here";
    // A message's age counts from the first draw that sees its text, here 20. At 26 it is six
    // seconds old and the name tag returns, though peer_chats still holds the text.
    o.draw(20);
    EXPECT_TRUE(o.shows("look here"));
    o.draw(26);
    EXPECT_FALSE(o.shows("look here"));
    EXPECT_TRUE(o.shows("Ann"));
    // A new message starts its five seconds again.
    o.s.entry().peer_chats[4] = "over here";
    // Needed to start the new text's clock: at 31 it is 4 seconds old, whereas counting from 20
    // would make it 11 and hide it.
    o.draw(27);
    o.draw(31);
    EXPECT_TRUE(o.shows("over here"));
}

TEST(PeopleOverlay, ReducedMotionJumpsAndTheCursorsToggleHidesPointersNotOutlines) {
    Overlay o;
    o.s.app.session.prefs.reduce_motion = true;
    engine::Presence& p = o.s.pointer(4, "Ann", 400, 300);
    p.selection = {o.s.rect};
    o.draw(0);
    p.cursor = geom::Point{600, 300};
    // Just 0.01 seconds later, when a gliding pointer would still be on its way.
    o.draw(0.01);
    EXPECT_EQ(o.h.painter.of_kind(PaintShape::Kind::fill_convex)[0]->points[0],
              (ui_support::Point{600, 300}));
    o.s.tab().view.multiplayer_cursors = false;
    o.draw(1);
    EXPECT_TRUE(o.h.painter.of_kind(PaintShape::Kind::fill_convex).empty());
    EXPECT_TRUE(o.h.painter.of_kind(PaintShape::Kind::fill_rect).empty());
    // The selection's outline alone; a drawn arrow would add a second polyline.
    EXPECT_EQ(o.h.painter.of_kind(PaintShape::Kind::polyline).size(), 1u);
    // Hidden pointers are also dropped from the shown positions, so no stale ones stay behind.
    EXPECT_TRUE(o.s.app.live_people.cursors_shown.empty());
}

TEST(PeopleOverlay, FollowingFramesTheCanvasInTheirColour) {
    Overlay o;
    o.s.person(4, "Ann", "#14ae5c");
    o.s.entry().followed = 4;
    o.draw(0);
    const auto frames = o.h.painter.of_kind(PaintShape::Kind::stroke_rect);
    ASSERT_EQ(frames.size(), 1u);
    // The 800 by 600 canvas, inset by one point on each side.
    EXPECT_EQ(frames[0]->rect, (ui_support::Rect{1, 1, 799, 599}));
    EXPECT_EQ(frames[0]->colour, (Colour{0x14, 0xAE, 0x5C, 255}));
    // Ann has no pointer here, so there is no name tag and the banner is the sole text.
    EXPECT_EQ(o.texts(), std::vector<std::string>{following_text("Ann")});
    EXPECT_EQ(following_text("Ann"), "Following Ann \u00b7 Esc to stop");
    // The id stays set but matches no person, and then no frame is drawn.
    o.s.entry().followed = 99;  // somebody who left
    o.draw(1);
    EXPECT_TRUE(o.h.painter.of_kind(PaintShape::Kind::stroke_rect).empty());
}

TEST(PeopleOverlay, EscapeWhileFollowingOnlyStopsFollowing) {
    Overlay o;
    o.s.person(4, "Ann");
    o.s.entry().followed = 4;
    o.s.tab().selection = {o.s.rect};
    // The first run uses up the command: it ends the following and leaves the selection as it was.
    run_shortcut_command(o.s.app, "select.none");
    EXPECT_FALSE(o.s.entry().followed);
    EXPECT_EQ(o.s.tab().selection, std::vector<engine::NodeId>{o.s.rect});
    o.draw(0);
    EXPECT_TRUE(o.h.painter.of_kind(PaintShape::Kind::stroke_rect).empty());
    EXPECT_TRUE(o.texts().empty());
    // Not following: Escape clears the selection as ever.
    run_shortcut_command(o.s.app, "select.none");
    EXPECT_TRUE(o.s.tab().selection.empty());
}

}  // namespace
}  // namespace brendosta::ui

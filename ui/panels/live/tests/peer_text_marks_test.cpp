// The others' text editing on the canvas: the selection cut at the text's end, the caret clamped, the
// warning tag while the user edits the same layer, other pages and the painting order.
#include "ui/panels/live/peer_text_marks.h"

#include <gtest/gtest.h>

#include "ui/testing/headless_ui.h"
#include "ui/tests/people_fixture.h"

namespace brendosta::ui {
namespace {

using ui_support::PaintShape;

engine::PresenceTextRange range(engine::NodeId layer, std::uint64_t start, std::uint64_t end) {
    return {layer, start, end, start == end};
}

TEST(PeerTextMarks, SelectionAndCaretAreClampedToTheText) {
    testing::PeopleSession s;
    s.person(4, "Ann", "#14AE5C").editing_text = range(s.text, 6, 500);
    const auto marks = peer_text_marks(s.app, {0, 0});
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].selection_start, 6u);
    EXPECT_EQ(marks[0].selection_end, 11u);
    EXPECT_EQ(marks[0].caret, 11u);
    EXPECT_FALSE(marks[0].tint.empty());
    EXPECT_EQ(marks[0].tag, "Ann");
    // An empty selection tints nothing; a caret past the end sits at the end.
    s.entry().people[4].presence->editing_text = range(s.text, 40, 40);
    const auto caret_only = peer_text_marks(s.app, {0, 0});
    EXPECT_TRUE(caret_only[0].tint.empty());
    EXPECT_EQ(caret_only[0].caret, 11u);
    EXPECT_EQ(caret_only[0].caret_top, marks[0].caret_top);
}

TEST(PeerTextMarks, TheTagWarnsOnlyWhileTheUserEditsTheSameLayer) {
    testing::PeopleSession s;
    s.person(4, "Ann").editing_text = range(s.text, 0, 0);
    s.tab().text_edit = engine::TextEditState{s.text, 0, 0, false, std::nullopt};
    EXPECT_EQ(peer_text_marks(s.app, {0, 0})[0].tag, "Ann is editing this text");
    s.tab().text_edit->node = s.rect;
    EXPECT_EQ(peer_text_marks(s.app, {0, 0})[0].tag, "Ann");
}

TEST(PeerTextMarks, OtherPagesMissingLayersAndUnsyncedTabsShowNothing) {
    testing::PeopleSession s;
    s.person(4, "Ann").editing_text = range(s.far_text, 0, 2);
    s.person(5, "Bo").editing_text = range(987654, 0, 2);
    s.person(6, "Cy").editing_text = range(s.rect, 0, 2);  // not text
    EXPECT_TRUE(peer_text_marks(s.app, {0, 0}).empty());
    testing::PeopleSession unsynced(true, false);
    unsynced.person(4, "Ann").editing_text = range(unsynced.text, 0, 2);
    EXPECT_TRUE(peer_text_marks(unsynced.app, {0, 0}).empty());
}

TEST(PeerTextMarks, TwoPeopleInTheSameTextPaintInClientOrder) {
    testing::PeopleSession s;
    s.person(9, "Bo", "#F24822").editing_text = range(s.text, 0, 3);
    s.person(4, "Ann", "#0D99FF").editing_text = range(s.text, 5, 8);
    testing::HeadlessUi h;
    peer_text_editing_marks(s.app, {h.painter, h.galleys.get(), 1}, {0, 0});
    const auto carets = h.painter.of_kind(PaintShape::Kind::line);
    ASSERT_EQ(carets.size(), 2u);
    EXPECT_EQ(carets[0]->colour, (ui_support::Colour{0x0D, 0x99, 0xFF, 255}));
    EXPECT_EQ(carets[1]->colour, (ui_support::Colour{0xF2, 0x48, 0x22, 255}));
    EXPECT_EQ(carets[0]->width, 2);
    const auto tints = h.painter.of_kind(PaintShape::Kind::fill_convex);
    ASSERT_FALSE(tints.empty());
    EXPECT_EQ(tints[0]->colour.a, 64);
    // The tag sits on top of the caret: its bottom-left corner at (x − 1, top − 2).
    const auto tags = h.painter.of_kind(PaintShape::Kind::fill_rect);
    ASSERT_EQ(tags.size(), 2u);
    const float top = std::min(carets[0]->points[0].y, carets[0]->points[1].y);
    EXPECT_FLOAT_EQ(tags[0]->rect.y1, top - 2);
    EXPECT_FLOAT_EQ(tags[0]->rect.x0, std::min(carets[0]->points[0].x, carets[0]->points[1].x) - 1);
}

}  // namespace
}  // namespace brendosta::ui

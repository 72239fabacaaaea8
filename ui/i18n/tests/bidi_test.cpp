#include "ui/i18n/bidi.h"

#include <gtest/gtest.h>

#include "base/unicode.h"
#include "ui/widgets/text_editor.h"

namespace brendosta::ui {
namespace {

BidiLayout one_run(bool rtl) {
    BidiLayout l;
    l.runs = {{0, 4, 0, 4, rtl}};
    l.run_extents = {{10, 50}};
    l.char_count = 4;
    return l;
}

TEST(Bidi, RightToLeftTrigger) {
    EXPECT_TRUE(text_has_rtl("\u200F"));
    EXPECT_TRUE(text_has_rtl("Page \u05E9\u05DC\u05D5\u05DD"));
    EXPECT_TRUE(text_has_rtl("\u0627"));
    EXPECT_FALSE(text_has_rtl("Layer 1"));
    EXPECT_FALSE(text_has_rtl(""));
}

TEST(Bidi, CursorAndHitsInARightToLeftRun) {
    const BidiLayout l = one_run(true);
    EXPECT_DOUBLE_EQ(cursor_x(l, 1), 40);
    EXPECT_DOUBLE_EQ(cursor_x(l, 0), 50);
    EXPECT_DOUBLE_EQ(cursor_x(l, 4), 10);   // the end of a right-to-left run is its left edge
    EXPECT_DOUBLE_EQ(cursor_x(l, 99), 10);  // clamped
    EXPECT_EQ(hit_index(l, 45), 0u);        // right half: logical start
    EXPECT_EQ(hit_index(l, 20), 4u);        // left half: logical end
    EXPECT_EQ(hit_index(l, 0), 4u);         // left of all text
    EXPECT_EQ(hit_index(l, 60), 0u);
    const BidiLayout ltr = one_run(false);
    EXPECT_DOUBLE_EQ(cursor_x(ltr, 4), 50);
    EXPECT_EQ(hit_index(ltr, 20), 0u);
    const BidiLayout none;
    EXPECT_EQ(cursor_x(none, 3), 0);
    EXPECT_EQ(hit_index(none, 3), 0u);
}

TEST(Bidi, WordsForDoubleClicks) {
    const std::u32string hebrew =
        base::decode_utf8("\u05E9\u05B8\u05DC\u05D5\u05B9\u05DD \u05E2\u05D5\u05DC\u05DD");
    EXPECT_EQ(word_around(hebrew, 2), (std::pair<unsigned, unsigned>{0, 6}));  // points included
    EXPECT_EQ(word_around(hebrew, 6), (std::pair<unsigned, unsigned>{0, 6}));  // right after the word
    const std::u32string spaces = U"a  b";
    EXPECT_EQ(word_around(spaces, 2), (std::pair<unsigned, unsigned>{2, 3}));
    EXPECT_EQ(word_around(U"", 0), (std::pair<unsigned, unsigned>{0, 0}));
}

TEST(Bidi, RunsOfAShapedMixedLabel) {
    ui_support::GlyphHooks none;
    ui_support::GlyphAtlas atlas(none);
    const auto g = ui_support::build_galley(
        {.text = "ab \u05E9\u05DC\u05D5\u05DD", .family = ui_support::FontFamily::proportional, .size = 11},
        atlas, none);
    const BidiLayout l = bidi_layout(g);
    ASSERT_GE(l.runs.size(), 2u);
    EXPECT_FALSE(l.runs.front().rtl);
    EXPECT_TRUE(l.runs.back().rtl);
    EXPECT_EQ(l.runs.back().logical_end, 7u);
    EXPECT_EQ(l.char_count, 7u);
    // The end of the text is at the Hebrew run's left edge, left of its start.
    EXPECT_LT(cursor_x(l, 7), cursor_x(l, 3));
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(Bidi, ArrowsMoveInVisualOrderThroughRightToLeftText) {
    ui_support::GlyphHooks none;
    ui_support::GlyphAtlas atlas(none);
    const auto g = ui_support::build_galley(
        {.text = "\u05E9\u05DC\u05D5\u05DD", .family = ui_support::FontFamily::proportional, .size = 11},
        atlas, none);
    const BidiLayout l = bidi_layout(g);
    EditState st{1, 1, 0};
    visual_arrow(*g->layout, l, st, true, true);  // Shift+Right in a right-to-left run: towards the start
    EXPECT_EQ(st.cursor, 0u);
    EXPECT_EQ(st.anchor, 1u);
    visual_arrow(*g->layout, l, st, true, false);  // a selection collapses to its visually right end
    EXPECT_EQ(st.cursor, 0u);
    EXPECT_EQ(st.anchor, 0u);
    st = {1, 3, 0};
    visual_arrow(*g->layout, l, st, false, false);
    EXPECT_EQ(st.cursor, 3u);  // the left end of a right-to-left selection is its higher index
}

}  // namespace
}  // namespace brendosta::ui

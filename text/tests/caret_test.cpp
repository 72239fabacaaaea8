#include "text/caret.h"

#include <gtest/gtest.h>

namespace brendosta::text {
namespace {

LayoutGlyph glyph(double x, double adv, unsigned c0, unsigned c1, bool rtl = false) {
    static const GlyphFont sized{nullptr, {}, 10};
    LayoutGlyph g;
    g.font = &sized;
    g.x = x;
    g.advance = adv;
    g.cluster_start = c0;
    g.cluster_end = c1;
    g.rtl = rtl;
    return g;
}

LayoutLine line(unsigned g0, unsigned g1, unsigned c0, unsigned c1, double top, double width,
                bool nl = false) {
    LayoutLine l;
    l.glyph_start = g0;
    l.glyph_end = g1;
    l.char_start = c0;
    l.char_end = c1;
    l.top = top;
    l.height = 10;
    l.baseline = top + 8;
    l.width = width;
    l.ends_with_newline = nl;
    l.hard_break = nl;
    return l;
}

// "ab\n" then "cd": glyphs 10 wide; the '\n' has no glyph.
TextLayout two_lines() {
    TextLayout t;
    t.glyphs = {glyph(0, 10, 0, 1), glyph(10, 10, 1, 2), glyph(0, 10, 3, 4), glyph(10, 10, 4, 5)};
    t.lines = {line(0, 2, 0, 3, 0, 20, true), line(2, 4, 3, 5, 10, 20)};
    return t;
}

TEST(Caret, Positions) {
    const TextLayout t = two_lines();
    EXPECT_EQ(caret_position(t, 0), (CaretPlace{0, 0}));
    EXPECT_EQ(caret_position(t, 1), (CaretPlace{0, 10}));
    EXPECT_EQ(caret_position(t, 2), (CaretPlace{0, 20}));  // before the '\n': the line's end
    EXPECT_EQ(caret_position(t, 5), (CaretPlace{1, 20}));
    EXPECT_EQ(caret_position(t, 99), (CaretPlace{1, 20}));
    EXPECT_EQ(caret_position(TextLayout{}, 3), (CaretPlace{0, 0}));

    // A three-character ligature, left to right and right to left.
    TextLayout lig;
    lig.glyphs = {glyph(0, 30, 0, 3)};
    lig.lines = {line(0, 1, 0, 3, 0, 30)};
    EXPECT_DOUBLE_EQ(caret_position(lig, 1).x, 10);
    lig.glyphs[0].rtl = true;
    EXPECT_DOUBLE_EQ(caret_position(lig, 1).x, 20);
}

TEST(Caret, HitTesting) {
    const TextLayout t = two_lines();
    struct Case {
        double x, y;
        unsigned want;
    };
    const Case cases[] = {
        {-5, -20, 0}, {4, 5, 0},   {6, 5, 1},   {50, 5, 2},  // right of a '\n' line: before the break
        {14, 15, 4},  {50, 15, 5}, {50, 99, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hit_test_text(t, c.x, c.y), c.want) << c.x << "," << c.y;
    EXPECT_EQ(hit_test_text(TextLayout{}, 1, 1), 0u);
}

TEST(Caret, SelectionRects) {
    const TextLayout t = two_lines();
    // Across the break: the first line widens by 4.
    auto r = text_selection_rects(t, 1, 4);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], (SelectionRect{10, 0, 24, 10}));
    EXPECT_EQ(r[1], (SelectionRect{0, 10, 10, 20}));
    // Empty selection inside a line is still one unit wide.
    r = text_selection_rects(t, 4, 4);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].x1 - r[0].x0, 1);

    // A selection ending in an empty last line shows a 4-wide caret there.
    TextLayout tail = two_lines();
    tail.lines[1].ends_with_newline = true;
    tail.lines.push_back(line(4, 4, 6, 6, 20, 0));
    r = text_selection_rects(tail, 4, 6);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.back(), (SelectionRect{0, 20, 4, 30}));
}

TEST(Caret, VisualMovementOnRightToLeftLine) {
    // Two right-to-left characters shown right to left: char 0 at x 10..20, char 1 at 0..10.
    TextLayout t;
    t.glyphs = {glyph(0, 10, 1, 2, true), glyph(10, 10, 0, 1, true)};
    t.lines = {line(0, 2, 0, 2, 0, 20)};
    t.lines[0].rtl = true;
    EXPECT_EQ(caret_position(t, 0).x, 20);
    EXPECT_EQ(caret_move_visual(t, 1, true), 0u);  // moving right goes back to char 0
    EXPECT_EQ(caret_move_visual(t, 0, false), 1u);
    EXPECT_EQ(caret_move_visual(t, 0, true), 0u);           // at the right end: pos - 1, not below 0
    EXPECT_FALSE(caret_move_visual(two_lines(), 1, true));  // plain left-to-right: logical
}

}  // namespace
}  // namespace brendosta::text

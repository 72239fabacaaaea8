/*
 * Checks what happens to lines after breaking: cutting by count or height, the ellipsis,
 * cap-height trimming and horizontal alignment. Each test lays out a whole text through
 * shape_and_break_lines and reads the finished lines and glyphs. Expected positions are derived
 * from the layout's own widths and heights or from the face's metrics, so they hold without fixed
 * font sizes.
 */
#include "text/line_finishing.h"

#include <gtest/gtest.h>

#include "text/font_database.h"
#include "text/layout_driver.h"

namespace brendosta::text {
namespace {

FontStore& store() {
    static FontStore s([] { return build_font_database(); }, {});
    return s;
}

// Truncate is the mode in which a height cuts lines; HeightCut switches it off to show that all
// four lines return.
model::TextData text_of(std::string chars) {
    model::TextData t;
    t.characters = std::move(chars);
    t.style.font_size = 20;
    t.auto_resize = model::TextAutoResize::truncate;
    return t;
}

// An absent width or height is passed on as not given, which is different from a given 0.
TextLayout lay(const model::TextData& t, std::optional<double> w = {}, std::optional<double> h = {}) {
    return shape_and_break_lines(t, w.has_value(), w.value_or(0), h.has_value(), h.value_or(0), store());
}

// Glyph ids belong to one face, so the character is looked up in the face that this glyph uses.
std::uint32_t glyph_of(const LayoutGlyph& g, char32_t c) {
    return face_glyph_for_char(*g.face(), c);
}

TEST(LineFinishing, LineLimitEndsWithEllipsis) {
    model::TextData t = text_of("one two three four five");
    t.max_lines = 3;
    const double w = 60;
    const TextLayout l = lay(t, w);
    ASSERT_EQ(l.lines.size(), 3u);
    EXPECT_TRUE(l.truncated);
    const LayoutLine& last = l.lines[2];
    // Makes sure the layout's last glyph belongs to the last line before it is taken for the
    // ellipsis.
    ASSERT_EQ(last.glyph_end, l.glyphs.size());
    const LayoutGlyph& e = l.glyphs.back();
    EXPECT_EQ(e.glyph_id, glyph_of(e, 0x2026));
    EXPECT_LE(e.x + e.advance, w);
    EXPECT_DOUBLE_EQ(last.width, e.x + e.advance);
    // No space sits right before the ellipsis.
    ASSERT_GE(l.glyphs.size(), 2u);
    EXPECT_NE(l.glyphs[l.glyphs.size() - 2].glyph_id, glyph_of(e, U' '));

    model::TextData three = text_of("a\nb\nc");
    // Exactly as many lines as the limit is no truncation.
    three.max_lines = 3;
    EXPECT_FALSE(lay(three).truncated);
}

TEST(LineFinishing, HeightCut) {
    model::TextData t = text_of("a\nb\nc\nd");
    const double line = lay(t).lines[0].height;
    // Two lines fit with 0.4 to spare; the layout reports the height of the kept lines, not of the
    // box.
    TextLayout l = lay(t, 100.0, line * 2 + 0.4);
    EXPECT_EQ(l.lines.size(), 2u);
    EXPECT_TRUE(l.truncated);
    EXPECT_EQ(l.height, line * 2);
    EXPECT_EQ(lay(t, 100.0, 1.0).lines.size(), 1u);  // at least one line stays
    t.auto_resize = model::TextAutoResize::height;
    EXPECT_EQ(lay(t, 100.0, 1.0).lines.size(), 4u);
}

TEST(LineFinishing, LeadingTrim) {
    model::TextData t = text_of("H\nH");
    t.leading_trim = model::LeadingTrim::capHeight;
    const TextLayout l = lay(t);
    const FontFace& f = *l.glyphs[0].face();
    // The cap height in font units is scaled by 20 / units_per_em, which puts the top of the
    // capitals at 0. The height then ends at the last baseline.
    EXPECT_NEAR(l.lines[0].baseline, f.cap_height * 20 / f.units_per_em, 1e-9);
    EXPECT_EQ(l.glyphs[0].y, l.lines[0].baseline);
    EXPECT_EQ(l.height, l.lines[1].baseline);
}

TEST(LineFinishing, Alignment) {
    model::TextData t = text_of("ab\nabcdef");
    t.align_h = model::TextAlignH::center;
    t.auto_resize = model::TextAutoResize::widthAndHeight;
    TextLayout l = lay(t, 500.0);  // auto width: centred on the widest line
    EXPECT_EQ(l.lines[1].x, 0);
    EXPECT_DOUBLE_EQ(l.lines[0].x, 0.5 * (l.lines[1].width - l.lines[0].width));
    EXPECT_DOUBLE_EQ(l.glyphs[0].x, l.lines[0].x);
    t.auto_resize = model::TextAutoResize::none;
    // With a fixed box the free space is measured against 500, no longer against the widest line.
    l = lay(t, 500.0);
    EXPECT_DOUBLE_EQ(l.lines[1].x, 0.5 * (500 - l.lines[1].width));
    t.align_h = model::TextAlignH::right;
    l = lay(t, 500.0);
    EXPECT_DOUBLE_EQ(l.lines[0].x + l.lines[0].width, 500);
    t.align_h = model::TextAlignH::justified;
    EXPECT_EQ(lay(t, 500.0).lines[0].x, 0);
}

}  // namespace
}  // namespace brendosta::text

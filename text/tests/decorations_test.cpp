/*
 * Lays out short texts and checks the rectangles drawn for underlines and strikethroughs: where
 * they sit, how thick they are, where they are cut and which style paints them. Expected values
 * are worked out from the metrics of whichever face the layout picked, so the numbers do not
 * depend on one particular font.
 */
#include <gtest/gtest.h>

#include "text/font_database.h"
#include "text/layout_driver.h"

namespace brendosta::text {
namespace {

// Built on the first call and shared by all the tests here, so the font database is not set up
// again for each layout.
FontStore& store() {
    static FontStore s([] { return build_font_database(); }, {});
    return s;
}

model::TextData decorated(std::string chars, model::TextDecoration d, double size = 20) {
    model::TextData t;
    t.characters = std::move(chars);
    t.style.font_size = size;
    t.style.decoration = d;
    return t;
}

TextLayout lay(const model::TextData& t) {
    return shape_and_break_lines(t, false, 0, false, 0, store());
}

TEST(Decorations, AutomaticUnderline) {
    const TextLayout l = lay(decorated("Hi", model::TextDecoration::underline));
    ASSERT_EQ(l.decorations.size(), 1u);
    const FontFace& f = *l.glyphs[0].face();
    const double s = 20 / f.units_per_em;
    // The font's thickness in pixels, at least 0.5, then held between 0.1 and the font size, here
    // 20.
    const double t = std::min(20.0, std::max(0.1, std::max(f.underline_thickness * s, 0.5)));
    const LayoutDecoration& d = l.decorations[0];
    EXPECT_DOUBLE_EQ(d.thickness, t);
    // Font y runs up and layout y down, hence the subtraction. The position marks the middle of
    // the stroke, so half the thickness leads to its top edge.
    EXPECT_DOUBLE_EQ(d.y0, l.lines[0].baseline - f.underline_position * s - t * 0.5);
    EXPECT_DOUBLE_EQ(d.y1 - d.y0, t);
    EXPECT_EQ(d.x0, l.glyphs[0].x);
    EXPECT_EQ(d.x1, l.glyphs[1].x + l.glyphs[1].advance);
}

TEST(Decorations, ThicknessAndOffsetSettings) {
    struct Case {
        model::LineHeight thickness;
        double want;
    };
    // 200 percent of size 10 would be 20 and is cut to the size, 10; zero pixels is raised to 0.1.
    for (const Case& c : {Case{model::LineHeightPercent{200}, 10}, Case{model::LineHeightPixels{0}, 0.1}}) {
        model::TextData t = decorated("x", model::TextDecoration::underline, 10);
        t.style.decoration_look = model::DecorationLook{};
        t.style.decoration_look->thickness = c.thickness;
        EXPECT_DOUBLE_EQ(lay(t).decorations.at(0).thickness, c.want);
    }
    model::TextData t = decorated("x", model::TextDecoration::underline, 12);
    t.style.decoration_look = model::DecorationLook{};
    t.style.decoration_look->offset = model::LineHeightPixels{50};
    TextLayout l = lay(t);
    // The offset of 50 is cut to the font size, 12, and sets the top edge directly, without the
    // font's position or half the thickness.
    EXPECT_DOUBLE_EQ(l.decorations.at(0).y0, l.lines[0].baseline + 12);
    t.style.decoration = model::TextDecoration::strikethrough;  // never moved by the offset
    l = lay(t);
    const FontFace& f = *l.glyphs[0].face();
    const double s = 12 / f.units_per_em;
    EXPECT_DOUBLE_EQ(l.decorations.at(0).y0,
                     l.lines[0].baseline - f.strikeout_position * s - l.decorations[0].thickness * 0.5);
}

TEST(Decorations, SkipInkAroundDescenders) {
    model::TextData t = decorated("HHHH", model::TextDecoration::underline, 40);
    t.style.decoration_look = model::DecorationLook{};
    t.style.decoration_look->skip_ink = true;
    EXPECT_EQ(lay(t).decorations.size(), 1u);
    t.characters = "HgHgH";
    // Each g cuts the line once, leaving one piece under each of the three H's.
    EXPECT_EQ(lay(t).decorations.size(), 3u);
}

TEST(Decorations, ColouredLooksShareOneStyleAndMarkersStayBare) {
    model::TextData t = decorated("ab cd", model::TextDecoration::underline);
    t.style.decoration_look = model::DecorationLook{};
    t.style.decoration_look->color = model::Color{1, 0, 0, 0.5f};
    model::TextStyle other = t.style;
    other.font_size = 21;
    t.runs = {{3, 5, other}};
    TextLayout l = lay(t);
    ASSERT_EQ(l.decorations.size(), 2u);
    // The sizes 20 and 21 split the underline in two, and each part needs a coloured copy of its
    // own style, appended after the text's styles as 2 and 3.
    EXPECT_EQ(l.styles.size(), 4u);  // two distinct styles, two coloured copies
    EXPECT_EQ(l.decorations[0].style, 2u);
    EXPECT_EQ(l.decorations[1].style, 3u);
    ASSERT_TRUE(l.styles[2].fills);
    EXPECT_EQ((*l.styles[2].fills)[0].opacity, 0.5f);

    model::TextData list = decorated("a", model::TextDecoration::underline);
    list.list = model::ListStyle::bulleted;
    l = lay(list);
    ASSERT_EQ(l.decorations.size(), 1u);
    EXPECT_EQ(l.decorations[0].x0, 30);  // starts at the text, not at the bullet
}

}  // namespace
}  // namespace brendosta::text

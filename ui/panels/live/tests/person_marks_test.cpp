// A person's colour, its contrast text, the avatar's initials and the three marks as painted.
#include "ui/panels/live/person_marks.h"

#include <gtest/gtest.h>

#include "ui/testing/headless_ui.h"

namespace brendosta::ui {
namespace {

using ui_support::Colour;
using ui_support::PaintShape;

// A colour is "#" and six hex digits, in either case. The rejected texts are too short, too long,
// without the "#", with letters beyond F or with a leading space, and all of them fall back to the
// accent instead of failing.
TEST(PersonMarks, ColourTextsReadOnlyAsSevenCharacterHex) {
    EXPECT_EQ(person_color("#14ae5c"), (Colour{0x14, 0xAE, 0x5C, 255}));
    EXPECT_EQ(person_color("#14AE5C"), (Colour{0x14, 0xAE, 0x5C, 255}));
    for (const char* bad : {"#14AE5", "14AE5CFF", "#GGGGGG", "", "#14AE5C0", " #14AE5C"})
        EXPECT_EQ(person_color(bad), kPersonAccent) << bad;
    EXPECT_EQ(palette_color(8), (Colour{0x0D, 0x99, 0xFF, 255}));
    EXPECT_EQ(palette_color(13), (Colour{0xE8, 0x3E, 0x8C, 255}));
}

TEST(PersonMarks, ContrastTextFlipsAbove170) {
    const Colour white{255, 255, 255, 255};
    struct Case {
        Colour fill, text;
    };
    // The greys pin the limit: 0xAA is 170 and still takes white text, 0xAB is 171 and takes the
    // dark one. With three equal channels any weighted average is the channel's own value, so
    // these cases don't depend on the weights.
    const Case cases[] = {{{255, 255, 255, 255}, kPersonDarkText},
                          {{0x0D, 0x99, 0xFF, 255}, white},
                          {{0xAA, 0xAA, 0xAA, 255}, white},
                          {{0xAB, 0xAB, 0xAB, 255}, kPersonDarkText},
                          {kPersonAccent, white}};
    for (const Case& c : cases)
        EXPECT_EQ(contrast_text_colour(c.fill), c.text) << int(c.fill.r);
}

TEST(PersonMarks, InitialsOfTheFirstTwoWordsUpperCased) {
    EXPECT_EQ(avatar_initials("   "), "?");
    EXPECT_EQ(avatar_initials(""), "?");
    // The third word adds nothing, and the accented letter below checks that upper-casing works on
    // characters beyond ASCII.
    EXPECT_EQ(avatar_initials("north wind sky"), "NW");
    EXPECT_EQ(avatar_initials("\u00e9cru"), "\u00c9");
    EXPECT_EQ(avatar_initials("\u00dfo"), "SS");  // one character may upper-case to two
}

TEST(PersonMarks, MarksPaintTheirShapesWhereTheAnchorSays) {
    testing::HeadlessUi h;
    const PersonPaint p{h.painter, h.galleys.get(), 1};
    const Colour blue{0x0D, 0x99, 0xFF, 255};

    paint_remote_cursor(p, 10, 20, blue);
    const auto fills = h.painter.of_kind(PaintShape::Kind::fill_convex);
    // The arrow is filled as two convex pieces but outlined once, as a closed line through four
    // corners, so no white line runs along the seam between the pieces.
    ASSERT_EQ(fills.size(), 2u);
    // The point lies 3.5 right of and 15.5 below the anchor (10, 20).
    EXPECT_EQ(fills[0]->points[1], (ui_support::Point{13.5f, 35.5f}));
    const auto outline = h.painter.of_kind(PaintShape::Kind::polyline);
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_TRUE(outline[0]->closed);
    EXPECT_EQ(outline[0]->points.size(), 4u);
    EXPECT_EQ(outline[0]->colour, (Colour{255, 255, 255, 255}));
    EXPECT_EQ(outline[0]->width, 1.5f);
    // The counts below are exact, so the shapes of the mark before must go first.
    h.painter.clear();

    const ui_support::Rect centred =
        paint_name_tag(p, 100, 50, {TagAlign::centre, TagAlign::centre}, "Ann", blue);
    EXPECT_FLOAT_EQ((centred.x0 + centred.x1) / 2, 100);
    EXPECT_FLOAT_EQ((centred.y0 + centred.y1) / 2, 50);
    // With both alignments at the end, the anchor is the tag's bottom-right corner instead of its
    // middle. The size must not depend on the alignment.
    const ui_support::Rect corner = paint_name_tag(p, 100, 50, {TagAlign::end, TagAlign::end}, "Ann", blue);
    EXPECT_EQ(corner.x1, 100);
    EXPECT_EQ(corner.y1, 50);
    EXPECT_FLOAT_EQ(corner.width(), centred.width());
    const auto texts = h.painter.of_kind(PaintShape::Kind::galley);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->colour, (Colour{255, 255, 255, 255}));
    h.painter.clear();

    // The white fill is above the contrast limit, so the initials come out dark.
    paint_avatar(p, 40, 40, 12, "north wind", Colour{255, 255, 255, 255});
    ASSERT_EQ(h.painter.of_kind(PaintShape::Kind::galley).size(), 1u);
    EXPECT_EQ(h.painter.of_kind(PaintShape::Kind::galley)[0]->text, "NW");
    EXPECT_EQ(h.painter.of_kind(PaintShape::Kind::galley)[0]->colour, kPersonDarkText);
}

TEST(PersonMarks, RoundedCornersOfTheirOwnRadius) {
    // Only the first radius is 0, and the list starts at that corner, the top left. The other
    // corners are arcs that must stay inside the rectangle; the 0.001 allows for float rounding.
    const auto pts = rounded_rect_points({0, 0, 100, 40}, 0, 14, 14, 14);
    EXPECT_EQ(pts.front(), (ui_support::Point{0, 0}));  // the square corner is the corner itself
    for (const ui_support::Point& q : pts) {
        EXPECT_GE(q.x, -0.001f);
        EXPECT_LE(q.x, 100.001f);
        EXPECT_GE(q.y, -0.001f);
        EXPECT_LE(q.y, 40.001f);
    }
}

}  // namespace
}  // namespace brendosta::ui

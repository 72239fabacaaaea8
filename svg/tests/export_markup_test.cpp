/*
 * Checks the text helpers the SVG writer is built on: number formatting, XML escaping, path data,
 * colours, matrices and small element builders. Each helper is called directly with small values
 * and its exact output compared, so a change in spacing or attribute order shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "svg/markup.h"

namespace brendosta::svg {
namespace {

TEST(SvgMarkup, NumbersHaveAtMostThreeDecimalsAndNoExponent) {
    const double inf = std::numeric_limits<double>::infinity();
    // Values that are not finite become 0, and a value that rounds to zero loses its minus sign.
    // Halves of the last decimal go away from zero on both sides: 0.0005 gives 0.001 and -0.0005
    // gives -0.001.
    const std::pair<double, std::string> cases[] = {
        {std::nan(""), "0"},
        {inf, "0"},
        {-inf, "0"},
        {-0.0, "0"},
        {-0.0004, "0"},
        {0.0005, "0.001"},
        {-0.0005, "-0.001"},
        {0.00025, "0"},
        {2.0, "2"},
        {1234.5678, "1234.568"},
        {0.1 + 0.2, "0.3"},
        {12.3456, "12.346"},
        {1e21, "1" + std::string(21, '0')},
    };
    for (const auto& [x, want] : cases)
        EXPECT_EQ(svg_number(x), want) << x;
}

TEST(SvgMarkup, EscapingKeepsTheTextReadable) {
    EXPECT_EQ(escape_xml("a<b & \"c\" 'd'"), "a&lt;b &amp; &quot;c&quot; 'd'");
    EXPECT_EQ(escape_xml("&amp;"), "&amp;amp;");
    EXPECT_EQ(escape_xml("x>y"), "x&gt;y");
    // Characters XML forbids are dropped; tab, line feed, carriage return and other text stay.
    EXPECT_EQ(escape_xml("a\x01"
                         "b\x1F\tc\n\rd"),
              "ab\tc\n\rd");
    // These two byte sequences are U+FFFE and U+FFFF, valid UTF-8 that XML still does not allow.
    // The literals are split because a hex escape would otherwise swallow following hex digits.
    EXPECT_EQ(escape_xml("\xEF\xBF\xBE\xEF\xBF\xBF"
                         "é€😀"),
              "é€😀");
    // A stray byte becomes the replacement character rather than breaking the UTF-8.
    EXPECT_EQ(escape_xml("a\xFF"
                         "b"),
              "a\xEF\xBF\xBD"
              "b");
}

TEST(SvgMarkup, PathDataColoursAndMatrices) {
    geom::Path square;
    square.move_to({0, 0});
    square.line_to({10, 0});
    square.line_to({10, 10});
    square.line_to({0, 10});
    square.close();
    EXPECT_EQ(svg_path_data(square), "M0 0L10 0L10 10L0 10Z");
    geom::Path curves;
    curves.move_to({0, 0});
    curves.quad_to({1, 2}, {3, 4});
    curves.cubic_to({5, 6}, {7, 8}, {9.0001, -0.5});
    EXPECT_EQ(svg_path_data(curves), "M0 0Q1 2 3 4C5 6 7 8 9 -0.5");
    EXPECT_EQ(svg_path_data({}), "");
    // The alpha of 0.2 does not appear in the colour; opacity has to be written as a separate
    // attribute.
    EXPECT_EQ(svg_color({1, 0, 0, 0.2f}), "#FF0000");
    EXPECT_EQ(svg_matrix({1, 0, 0, 1, -10.5, 3}), "matrix(1 0 0 1 -10.5 3)");
}

TEST(SvgMarkup, SmallBuilders) {
    EXPECT_EQ(wrap_group("", "<a/>"), "<a/>");
    EXPECT_EQ(wrap_group(" x=\"1\"", "<a/>"), "<g x=\"1\"><a/></g>");
    EXPECT_EQ(clip_path_attribute(std::nullopt), "");
    EXPECT_EQ(clip_path_attribute("clip3"), " clip-path=\"url(#clip3)\"");
    // The rectangle is given by its corners, so the width is 4 - 10 = -6, written as it is without
    // clamping.
    EXPECT_EQ(rect_element({10, 0, 4, 2}, "white"),
              "<rect x=\"10\" y=\"0\" width=\"-6\" height=\"2\" fill=\"white\"/>");
    EXPECT_EQ(base64_text(std::string_view("abc")), "YWJj");
    EXPECT_EQ(base64_text(std::string_view("\xFF")), "/w==");
    geom::Path p;
    p.move_to({0, 0});
    p.line_to({1, 0});
    p.close();
    // The flag paired with the path selects the even-odd fill rule. The outline of 3 is written as
    // a stroke twice as wide, 6, since half of a stroke falls on either side of the edge.
    const std::pair<geom::Path, bool> paths[] = {{p, true}};
    EXPECT_EQ(filled_paths_markup(paths, {}, "red", ShapeOutline{"blue", 3}),
              "<path transform=\"matrix(1 0 0 1 0 0)\" d=\"M0 0L1 0Z\" fill=\"red\" fill-rule=\"evenodd\"/>"
              "<path transform=\"matrix(1 0 0 1 0 0)\" d=\"M0 0L1 0Z\" fill=\"none\" stroke=\"blue\" "
              "stroke-width=\"6\" stroke-linejoin=\"miter\" stroke-miterlimit=\"4\"/>");
}

}  // namespace
}  // namespace brendosta::svg

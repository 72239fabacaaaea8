// Character cutting, snake-case keys and the templates' path texts.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/values/text_cutting.h"

namespace brendosta::engine {
namespace {

TEST(TextCutting, TakeChars) {
    EXPECT_EQ(take_chars("h\xC3\xA9llo", 2), "h\xC3\xA9");  // two characters, three bytes
    EXPECT_EQ(take_chars("h\xC3\xA9llo", 0), "");
    EXPECT_EQ(take_chars("h\xC3\xA9llo", 99), "h\xC3\xA9llo");
    EXPECT_EQ(take_chars("\xF0\x9F\x98\x80x", 1), "\xF0\x9F\x98\x80");
}

TEST(TextCutting, TakePrintableChars) {
    EXPECT_EQ(take_printable_chars("a\tb\nc", 2), "ab");
    EXPECT_EQ(take_printable_chars("a\tb\nc", 10), "abc");
    // U+00A0 is kept, U+0085 (a C1 control) dropped, U+200B and spaces kept.
    EXPECT_EQ(take_printable_chars("\xC2\xA0x\xC2\x85y", 10), "\xC2\xA0xy");
    EXPECT_EQ(take_printable_chars(" \xE2\x80\x8B\x7F!", 10), " \xE2\x80\x8B!");
    EXPECT_EQ(take_printable_chars("\r\n", 3), "");
    // Broken bytes around a dropped control must not join into a new character (here U+009B, a control).
    const std::string cut = take_printable_chars("\xC2\xC2\x85\x9B", 10);
    EXPECT_EQ(cut, "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(take_printable_chars(cut, 10), cut);
}

TEST(TextCutting, SnakeCaseKey) {
    EXPECT_EQ(snake_case_key("fontFamily"), "font_family");
    EXPECT_EQ(snake_case_key("lineHeight"), "line_height");
    EXPECT_EQ(snake_case_key("URL"), "_u_r_l");
    EXPECT_EQ(snake_case_key("\xC3\x89t\xC3\xA9"), "\xC3\x89t\xC3\xA9");  // non-ASCII capitals stay
}

TEST(TextCutting, GridLinesPath) {
    EXPECT_EQ(grid_lines_path(0, 2, 40), "M0 0 V40 M0 0 H40 M20 0 V40 M0 20 H40 ");
    EXPECT_EQ(grid_lines_path(3, 4, 12.5), "M60 0 V12.5 M0 60 H12.5 ");
    EXPECT_EQ(grid_lines_path(2, 2, 40), "");
    EXPECT_EQ(grid_lines_path(5, 1, 40), "");
}

TEST(TextCutting, PolylinePath) {
    const std::vector<double> three = {0, 0.5, 1};
    EXPECT_EQ(polyline_path(three, 0, 40, 100), "M0.0 100.0 L40.0 50.0 L80.0 0.0");
    const std::vector<double> one = {0.25};
    EXPECT_EQ(polyline_path(one, 3, 10, 8), " L30.0 6.0");
    EXPECT_EQ(polyline_path({}, 0, 10, 8), "");
}

}  // namespace
}  // namespace brendosta::engine

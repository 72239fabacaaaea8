/*
 * Checks the functions that turn text settings into derived values: a weight and italic flag from
 * a font style name and its variation axes, case-mapped text, and the short numbers shown for line
 * height and letter spacing. Each test is mostly a table of inputs and expected results. Axis
 * values that aren't usable fall back to the name or are ignored.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "model/text_format.h"

namespace brendosta::model {
namespace {

TEST(TextFontWeight, StyleNames) {
    struct Case {
        const char* name;
        int weight;
    };
    // Case, spaces and hyphens don't matter, and extra words such as "Italic" are ignored.
    // Compound names need matching before their parts: "Extra Bold" contains "Bold" but must give
    // 800, not 700. Names that aren't recognised, such as "Hairline", give 400.
    for (const Case& c :
         {Case{"Thin Italic", 100}, Case{"Light", 300}, Case{"Medium", 500}, Case{"DemiBold", 600},
          Case{"Extra Bold", 800}, Case{"Heavy", 900}, Case{"Bold Italic", 700}, Case{"Regular", 400},
          Case{"", 400}, Case{"Semi Bold", 600}, Case{"Extra-Light", 200}, Case{"SemiLight", 300},
          Case{"ExtraBlack", 900}, Case{"Book", 400}, Case{"Hairline", 400}, Case{"ULTRA LIGHT", 200}}) {
        EXPECT_EQ(font_style_weight(c.name), c.weight) << c.name;
    }
}

TEST(TextFontWeight, WeightAxisOverridesName) {
    struct Case {
        double wght;
        int weight;
    };
    // The axis is rounded and held to 1..1000. The clamp has to come before any conversion to int,
    // because converting -1e300 directly is undefined. NaN and infinity fall back to the name,
    // here "Bold" and so 700.
    for (const Case& c : {Case{649.5, 650}, Case{0, 1}, Case{5000, 1000}, Case{-1e300, 1},
                          Case{std::numeric_limits<double>::quiet_NaN(), 700},
                          Case{std::numeric_limits<double>::infinity(), 700}}) {
        TextStyle s;
        s.font_style = "Bold";
        s.variations["wght"] = c.wght;
        EXPECT_EQ(text_style_weight(s), c.weight) << c.wght;
    }
    TextStyle plain;
    EXPECT_EQ(text_style_weight(plain), 400);
}

TEST(TextItalic, NameAndAxes) {
    auto italic = [](const char* name, std::map<std::string, double> axes) {
        TextStyle s;
        s.font_style = name;
        s.variations = std::move(axes);
        return style_is_italic(s);
    };
    EXPECT_TRUE(italic("Italic", {}));
    EXPECT_TRUE(italic("Bold Italic", {}));
    EXPECT_TRUE(italic("BOLDITALIC", {}));
    EXPECT_FALSE(italic("Regular", {{"ital", 0.4}}));
    EXPECT_TRUE(italic("Regular", {{"ital", 0.5}}));
    // Either axis is enough: ital counts from 0.5, slnt when it is a number other than 0.
    EXPECT_TRUE(italic("Regular", {{"ital", 0.4}, {"slnt", -12}}));
    EXPECT_FALSE(italic("Regular", {{"slnt", 0}}));
    EXPECT_FALSE(italic("Oblique", {}));
    // NaN compares unequal to 0, so a bare non-zero test would wrongly report italic.
    EXPECT_FALSE(italic("Regular", {{"slnt", std::numeric_limits<double>::quiet_NaN()}}));
}

TEST(TextCaseMapping, TitleCase) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Only the first character of a word changes, so "wORLD" becomes "WORLD". A hyphen starts a
    // new word, an apostrophe inside one doesn't, and a leading digit uses up the word's start,
    // which leaves the d in "3d" small. One character may become two, as ß does.
    for (const Case& c : {Case{"hello wORLD", "Hello WORLD"}, Case{"don't stop", "Don't Stop"},
                          Case{"don\u2019t stop", "Don\u2019t Stop"}, Case{"rock-n-roll", "Rock-N-Roll"},
                          Case{"3d model", "3d Model"}, Case{"\u00dfa b", "SSa B"},
                          Case{"\u00e9t\u00e9 \u00e0", "\u00c9t\u00e9 \u00c0"}, Case{"", ""}}) {
        EXPECT_EQ(apply_text_case(TextCase::title, c.in, std::nullopt), c.out) << c.in;
    }
    // The last argument is the character before the text, so a run that begins mid-word isn't
    // capitalised: after "a" the b stays small, after a space it is raised.
    EXPECT_EQ(apply_text_case(TextCase::title, "bc", U'a'), "bc");
    EXPECT_EQ(apply_text_case(TextCase::title, "bc", U' '), "Bc");
    EXPECT_EQ(apply_text_case(TextCase::title, "s", U'\''), "s");
}

TEST(TextCaseMapping, UpperLowerAndUnchanged) {
    EXPECT_EQ(apply_text_case(TextCase::upper, "stra\u00dfe", std::nullopt), "STRASSE");
    // Final sigma at the end of the word, ordinary sigma inside it.
    EXPECT_EQ(apply_text_case(TextCase::lower, "\u039f\u0394\u039f\u03a3", std::nullopt),
              "\u03bf\u03b4\u03bf\u03c2");
    EXPECT_EQ(apply_text_case(TextCase::lower, "\u03a3\u0391 \u039f\u03a3", std::nullopt),
              "\u03c3\u03b1 \u03bf\u03c2");
    EXPECT_EQ(apply_text_case(TextCase::original, "MiXeD", std::nullopt), "MiXeD");
    // Small capitals leave the characters as they are.
    EXPECT_EQ(apply_text_case(TextCase::smallCaps, "MiXeD", std::nullopt), "MiXeD");
}

TEST(TextDisplayNumber, Rule) {
    struct Case {
        double x;
        const char* text;
    };
    // Rounds to two decimals with exact ties going away from zero, then drops trailing zeros and
    // the sign of a zero. The stored binary value decides: 1.005 is held slightly below the tie
    // and gives "1", while 0.125 is exact and gives "0.13". The values around 1e19 lie near or
    // past the 64-bit integer range, and even 8.5e18 no longer fits once multiplied by 100.
    for (const Case& c : {Case{2, "2"},
                          Case{2.0000000001, "2"},
                          Case{1.5, "1.5"},
                          Case{1.234, "1.23"},
                          Case{1.005, "1"},
                          Case{-0.001, "0"},
                          Case{-0.0, "0"},
                          Case{0.1 + 0.2, "0.3"},
                          Case{1e20, "100000000000000000000"},
                          Case{-2.5, "-2.5"},
                          Case{0.125, "0.13"},
                          Case{-0.125, "-0.13"},
                          Case{0.005, "0.01"},
                          Case{1e-7, "0"},
                          Case{123456789.126, "123456789.13"},
                          Case{-1e19, "-10000000000000000000"},
                          Case{8.5e18, "8500000000000000000"},
                          Case{std::numeric_limits<double>::infinity(), "inf"},
                          Case{-std::numeric_limits<double>::infinity(), "-inf"},
                          Case{std::numeric_limits<double>::quiet_NaN(), "NaN"}}) {
        EXPECT_EQ(display_number(c.x), c.text) << c.x;
    }
}

TEST(TextDisplayFormats, LineHeightAndLetterSpacing) {
    EXPECT_EQ(format_line_height(LineHeightAuto{}), "Auto");
    EXPECT_EQ(format_line_height(LineHeightPixels{24}), "24");
    EXPECT_EQ(format_line_height(LineHeightPercent{150}), "150%");
    EXPECT_EQ(format_letter_spacing(LetterSpacingPercent{-2.5}), "-2.5%");
    EXPECT_EQ(format_letter_spacing(LetterSpacingPixels{0.125}), "0.13");
    EXPECT_EQ(format_letter_spacing(LetterSpacingPercent{-0.0}), "0%");
}

}  // namespace
}  // namespace brendosta::model

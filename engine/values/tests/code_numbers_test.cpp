/*
 * Checks how numbers, percentages and lengths are written as code text. Numbers keep at most two
 * decimals without trailing zeros, and values that are not finite become 0.
 */
#include "engine/values/code_numbers.h"

#include <limits>

#include <gtest/gtest.h>

namespace brendosta::engine {
namespace {

TEST(CodeNumbers, NumberText) {
    struct Case {
        double x;
        const char* want;
    };
    // 0.125 rounds up to 0.13, and -0.004 rounds to zero and loses its sign.
    const Case cases[] = {{12, "12"},
                          {12.5, "12.5"},
                          {0.125, "0.13"},
                          {-0.004, "0"},
                          {2.999, "3"},
                          {-1.25, "-1.25"},
                          {1e20, "9223372036854775807"},  // whole values saturate at the 64-bit limits
                          {-1e20, "-9223372036854775808"},
                          {std::numeric_limits<double>::infinity(), "0"},
                          {std::numeric_limits<double>::quiet_NaN(), "0"}};
    for (const Case& c : cases)
        EXPECT_EQ(number_text(c.x), c.want) << c.x;
    EXPECT_EQ(decimal_text(10), "10");
}

TEST(CodeNumbers, CssTexts) {
    EXPECT_EQ(css_percent_of(25, 200), "12.5%");
    // A total of zero would mean a division by zero; the result is the middle, 50%.
    EXPECT_EQ(css_percent_of(5, 0), "50%");
    EXPECT_EQ(css_length_text(CssLength{CssPixels{12}}), "12px");
    EXPECT_EQ(css_length_text(CssLength{CssPercent{33.333}}), "33.33%");
    EXPECT_EQ(css_length_text(std::nullopt), std::nullopt);
    std::string out = "a {\n";
    // The declaration is added after the existing text and ends its own line.
    append_css_declaration(out, "width", "12px");
    EXPECT_EQ(out, "a {\nwidth: 12px;\n");
}

}  // namespace
}  // namespace brendosta::engine

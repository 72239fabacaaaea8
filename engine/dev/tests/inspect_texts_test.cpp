/*
 * Checks how a colour is written in each format and how a format's name is read. A table pairs a
 * colour and a format with the exact text, covering opaque and translucent colours, channels out
 * of range and the hue arithmetic.
 */
#include "engine/dev/inspect_texts.h"

#include <cmath>

#include <gtest/gtest.h>

namespace brendosta::engine {
namespace {

TEST(InspectTexts, ColourFormats) {
    struct Case {
        model::Color color;
        ColorFormat format;
        std::string_view text;
    };
    const model::Color red{1, 0, 0, 1}, half_red{1, 0, 0, 0.5f};
    // An alpha of 0.9995 counts as opaque and gets no suffix, but 0.998 does not and prints as
    // 100%. Channels are clamped, so 2, -1 and not-a-number give 255, 0, 0. In the last case 0.25
    // × 255 = 63.75 rounds to 64.
    const Case cases[] = {
        {red, ColorFormat::hex, "#FF0000"},
        {red, ColorFormat::rgb, "255, 0, 0"},
        {red, ColorFormat::css, "rgb(255, 0, 0)"},
        {red, ColorFormat::hsl, "0, 100%, 50%"},
        {red, ColorFormat::hsb, "0, 100%, 100%"},
        {half_red, ColorFormat::css, "rgba(255, 0, 0, 0.5)"},
        {half_red, ColorFormat::hex, "#FF0000 · 50%"},
        {half_red, ColorFormat::hsl, "0, 100%, 50% · 50%"},
        {{1, 0, 0, 0.9995f}, ColorFormat::hex, "#FF0000"},
        {{1, 0, 0, 0.998f}, ColorFormat::rgb, "255, 0, 0 · 100%"},
        {{2, -1, std::nanf(""), 1}, ColorFormat::rgb, "255, 0, 0"},
        {{0, 0.5f, 1, 1}, ColorFormat::hsl, "210, 100%, 50%"},
        {{0, 0.5f, 1, 1}, ColorFormat::hsb, "210, 100%, 100%"},
        {{0.2f, 0.6f, 0.2f, 1}, ColorFormat::hsl, "120, 50%, 40%"},
        {{1, 0, 0.5f, 1}, ColorFormat::hsb, "330, 100%, 100%"},  // the red sector wraps below 0
        {{0.5f, 0.5f, 0.5f, 1}, ColorFormat::hsl, "0, 0%, 50%"},
        {{0, 0, 0, 1}, ColorFormat::hsb, "0, 0%, 0%"},
        {{0.25f, 0.5f, 0.75f, 0.25f}, ColorFormat::css, "rgba(64, 128, 191, 0.25)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_color(c.format, c.color), c.text) << c.text;
    }
}

TEST(InspectTexts, ParseColourFormat) {
    EXPECT_EQ(parse_color_format("hex"), ColorFormat::hex);
    // Case and surrounding white space are ignored, but the rest must match a whole name, so
    // "hsla" fails.
    EXPECT_EQ(parse_color_format(" HSB\t"), ColorFormat::hsb);
    EXPECT_EQ(parse_color_format("Css"), ColorFormat::css);
    EXPECT_EQ(parse_color_format("hsla"), std::nullopt);
    EXPECT_EQ(parse_color_format("rgbx"), std::nullopt);
    EXPECT_EQ(parse_color_format(""), std::nullopt);
}

}  // namespace
}  // namespace brendosta::engine

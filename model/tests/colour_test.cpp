/*
 * Pins down the exact results of the colour functions: clamping and blending, 8-bit packing, hex
 * and CSS text, named colours, colour parsing, HSV and HSL conversion, and contrast. The tests are
 * independent and share just the NaN constant and the text helper. The larger ones loop over a
 * table of inputs and expected values, so a new case is usually one more row. NaN, infinities and
 * out-of-range channels appear throughout, because their outcome is part of what callers can rely
 * on. Exact comparison is used where the result is representable or correctly rounded, and a
 * tolerance where conversion arithmetic accumulates error.
 */
#include "model/colour.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/number_text.h"

namespace brendosta::model {
namespace {

// NaN compares unequal even to itself, so tests that feed it in check the ordinary number or the
// text that comes out.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Shortest round-trip digits, so two colours show alike only when every channel is the same float.
std::string show(const std::optional<Color>& c) {
    // An empty optional gets a word of its own. It cannot be mistaken for a colour, whose text
    // starts with a parenthesis.
    if (!c) return "none";
    std::string out = "(";
    for (float v : {c->r, c->g, c->b}) {
        out += base::format_positional(v);
        out += ", ";
    }
    out += base::format_positional(c->a);
    out += ')';
    return out;
}

TEST(ColourRecord, EqualityIsNumeric) {
    // Zero and negative zero differ in their bits but are equal as numbers, while a NaN channel
    // makes a colour unequal to an identical copy. A bytewise comparison would get both of these
    // wrong.
    EXPECT_EQ((Color{0.0f, 0, 0, 1}), (Color{-0.0f, 0, 0, 1}));
    EXPECT_NE((Color{kNaN, 0, 0, 1}), (Color{kNaN, 0, 0, 1}));
}

TEST(ColourRecord, MakeColorAppliesTheUnitClamp) {
    // NaN becomes 0, 2 becomes 1, -1 becomes 0 and 0.5 is kept. NaN needs a deliberate rule, since
    // it is neither below 0 nor above 1 and plain range comparisons would let it through.
    EXPECT_EQ(make_color(kNaN, 2, -1, 0.5f), (Color{0, 1, 0, 0.5f}));
    EXPECT_EQ(clamp_unit(std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ(clamp_unit(-std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ(color_clamp(Color{1.5f, kNaN, 0.25f, -3}), (Color{1, 0, 0.25f, 0}));
}

TEST(ColourRecord, WithAlphaKeepsChannelsAndClampsAlpha) {
    // Just the new alpha is clamped, here from 7 to 1. The channels 2 and -1 pass through
    // unchanged, so the result can still lie outside the unit range.
    EXPECT_EQ(color_with_alpha(Color{2, 0.5f, -1, 1}, 7), (Color{2, 0.5f, -1, 1}));
    EXPECT_EQ(color_with_alpha(Color{0, 0, 0, 1}, kNaN).a, 0.0f);
}

TEST(ColourRecord, LerpClampsTAndBlendsAlpha) {
    const Color p{0, 0, 0, 0};
    const Color q{1, 0.5f, 1, 1};
    // Green goes from 0 to 0.5, so halfway is 0.25. These values are exact in binary, which is why
    // exact equality holds. Below, a factor of 3 acts as 1 and gives the end colour, and a NaN
    // factor acts as 0 and gives the start colour.
    EXPECT_EQ(color_lerp(p, q, 0.5f), (Color{0.5f, 0.25f, 0.5f, 0.5f}));
    EXPECT_EQ(color_lerp(p, q, 3), q);
    EXPECT_EQ(color_lerp(p, q, kNaN), p);
    // Out-of-range inputs still give a clamped colour.
    EXPECT_EQ(color_lerp(Color{2, -1, 0, 1}, q, 0), (Color{1, 0, 0, 1}));
}

TEST(ColourRecord, EightBitFormRoundsHalfAwayAndPacks) {
    EXPECT_EQ(color_channel_u8(0.5f), 128);  // 127.5
    EXPECT_EQ(color_channel_u8(kNaN), 0);
    EXPECT_EQ(color_channel_u8(-0.2f), 0);
    EXPECT_EQ(color_channel_u8(5), 255);
    // Red sits in the lowest byte and alpha in the highest: red 1 is FF, green 0.5 is 80, blue is
    // 00, and alpha 0.25 * 255 = 63.75 rounds to 64, which is 40 in hex.
    EXPECT_EQ(color_to_rgba8(Color{1, 0.5f, 0, 0.25f}), 0x400080FFu);
}

TEST(ColourHex, ColorToHex) {
    struct Case {
        Color c;
        const char* hex;
    };
    // The alpha digits are left out when the rounded alpha byte is 255, so the test is on the byte
    // and not on the float: 0.999 * 255 = 254.745 rounds to 255. A NaN alpha becomes byte 0 and is
    // therefore written out.
    const Case cases[] = {
        {{1, 0.5f, 0, 1}, "#FF8000"},
        {{1, 0.5f, 0, 0.5f}, "#FF800080"},
        {{1, 0.5f, 0, 0.999f}, "#FF8000"},  // alpha rounds to 255
        {{0, 0, 0, kNaN}, "#00000000"},
        {{kNaN, 2, -1, 1}, "#00FF00"},
        {{10 / 255.0f, 171 / 255.0f, 205 / 255.0f, 1}, "#0AABCD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(color_to_hex(c.c), c.hex);
    // The six-digit form has no leading '#' and drops the alpha even when the colour is nearly
    // transparent.
    EXPECT_EQ(color_to_hex6(Color{1, 0.5f, 0, 0.1f}), "FF8000");
}

TEST(ColourHex, ColorToCss) {
    // Channels are written as rounded bytes, the alpha with two decimals. An alpha close enough to
    // 1, such as 0.9995, switches to the hex form, where no alpha is shown.
    EXPECT_EQ(color_to_css(Color{1, 0.5f, 0, 0.25f}), "rgba(255, 128, 0, 0.25)");
    EXPECT_EQ(color_to_css(Color{1, 0.5f, 0, 0.5f}), "rgba(255, 128, 0, 0.50)");
    EXPECT_EQ(color_to_css(Color{1, 0.5f, 0, 0.9995f}), "#FF8000");
    EXPECT_EQ(color_to_css(Color{0, 0, 1, 1}), "#0000FF");
    // The alpha is written as it is, not clamped; a NaN alpha fails the opacity test.
    EXPECT_EQ(color_to_css(Color{1, 0, 0, -0.25f}), "rgba(255, 0, 0, -0.25)");
    EXPECT_EQ(color_to_css(Color{1, 0, 0, kNaN}), "rgba(255, 0, 0, NaN)");
    EXPECT_EQ(color_to_css(Color{1, 0, 0, std::numeric_limits<float>::infinity()}), "#FF0000");
}

TEST(ColourHex, HexToColor) {
    struct Case {
        const char* text;
        std::optional<Color> want;
    };
    // One digit fills each channel, two digits give a grey level, and three or four digits are
    // doubled one by one, so A is AA = 170 and 8 is 88 = 136. Lengths of 5, 7 and 9 are rejected.
    // White space, including the no-break space, is trimmed at the ends but not after the '#', and
    // repeated '#' signs are accepted.
    const Case cases[] = {
        {"f", Color{1, 1, 1, 1}},
        {"7f", Color{127 / 255.0f, 127 / 255.0f, 127 / 255.0f, 1}},
        {"#F0A", Color{1, 0, 170 / 255.0f, 1}},
        {"#F0A8", Color{1, 0, 170 / 255.0f, 136 / 255.0f}},
        {"##ff000080", Color{1, 0, 0, 128 / 255.0f}},
        {" \t#00ff00\u00a0\n", Color{0, 1, 0, 1}},
        {"aBcDeF", Color{171 / 255.0f, 205 / 255.0f, 239 / 255.0f, 1}},
        {"12345", std::nullopt},
        {"1234567", std::nullopt},
        {"123456789", std::nullopt},
        {"#", std::nullopt},
        {"", std::nullopt},
        {"# fff", std::nullopt},
        {"#ffg", std::nullopt},
        {"#ff ff", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(hex_to_color(c.text)), show(c.want)) << c.text;
}

TEST(ColourNames, KeysIgnoreSpacingAndAsciiCase) {
    // The expected bytes are shared by three spellings: spaces, hyphens, underscores and letter
    // case drop out before the lookup.
    const std::array<std::uint8_t, 3> lgy{250, 250, 210};
    EXPECT_EQ(css_named_color("Light Goldenrod Yellow"), lgy);
    EXPECT_EQ(css_named_color("light-goldenrod_yellow"), lgy);
    EXPECT_EQ(css_named_color("LIGHTGOLDENRODYELLOW"), lgy);
    // Both ends of the table, for the bisection.
    EXPECT_EQ(css_named_color("aliceblue"), (std::array<std::uint8_t, 3>{240, 248, 255}));
    EXPECT_EQ(css_named_color("yellowgreen"), (std::array<std::uint8_t, 3>{154, 205, 50}));
    EXPECT_EQ(css_named_color("RebeccaPurple"), (std::array<std::uint8_t, 3>{102, 51, 153}));
    EXPECT_EQ(css_named_color("grey"), css_named_color("gray"));
    // Two empty optionals compare equal, so the comparison of the two spellings above would also
    // pass if both were missing. This line rules that out.
    EXPECT_TRUE(css_named_color("grey").has_value());
}

TEST(ColourNames, Misses) {
    // This word is not in the name table; parse_colour accepts it separately as a fully
    // transparent colour.
    EXPECT_FALSE(css_named_color("transparent"));
    EXPECT_FALSE(css_named_color("lightgoldenrodyellowx"));  // 21 characters
    // A known name with an extra letter must not match, so the lookup compares whole keys and not
    // prefixes. Text made up of separators alone, below, leaves an empty key and misses too.
    EXPECT_FALSE(css_named_color("reds"));
    EXPECT_FALSE(css_named_color(""));
    EXPECT_FALSE(css_named_color(" - _ "));
    EXPECT_FALSE(css_named_color("r\u00e9d"));
    // Only ASCII letters fold: a capital with a non-ASCII lower case is kept as it is.
    EXPECT_FALSE(css_named_color("\u0130ndigo"));
}

TEST(ColourNames, HexOrCss) {
    // This entry point takes hex digits or a name, with alpha 1 for the inputs here, and refuses
    // functional notation, which parse_colour handles.
    EXPECT_EQ(parse_hex_or_css_color("#00f"), (Color{0, 0, 1, 1}));
    EXPECT_EQ(parse_hex_or_css_color("Navy"), (Color{0, 0, 128 / 255.0f, 1}));
    EXPECT_FALSE(parse_hex_or_css_color("rgb(0,0,0)"));
}

TEST(ColourParse, Table) {
    struct Case {
        const char* text;
        std::optional<Color> want;
    };
    // The rgb and rgba spellings are interchangeable and take three or four arguments. Plain
    // channels are divided by 255, so 51 gives 0.2, and a percentage by 100. Results are clamped:
    // 300 becomes 1, nan becomes 0 and inf becomes 1. In hsl, saturation and lightness are
    // percentages with or without the sign, and repeated "deg" or "%" suffixes are tolerated while
    // "rad" is not. A bad argument fails the whole text.
    const Case cases[] = {
        {"RGB(255,0,0)", Color{1, 0, 0, 1}},
        {"rgb(100%, 0%, 0%)", Color{1, 0, 0, 1}},
        {"rgba(0, 0, 255, 50%)", Color{0, 0, 1, 0.5f}},
        {"rgb(0 0 255 / 0.25)", Color{0, 0, 1, 0.25f}},
        {"rgb(255 0 0 / 50%)", Color{1, 0, 0, 0.5f}},
        {"rgba(51, 102, 153)", Color{0.2f, 0.4f, 0.6f, 1}},
        {"rgb(300, -5, 0)", Color{1, 0, 0, 1}},
        {"rgb(nan, 255, inf, -infinity)", Color{0, 1, 1, 0}},
        {"rgb(1,2,3,4,5)", std::nullopt},
        {"rgba(0,0)", std::nullopt},
        {"rgb()", std::nullopt},
        {"rgb(1e2x, 0, 0)", std::nullopt},
        {"rgb(red)", std::nullopt},
        {"hsl(120deg, 100%, 50%)", Color{0, 1, 0, 1}},
        {"hsl(120, 100, 50)", Color{0, 1, 0, 1}},
        {"hsla(240degdeg, 100%%, 50%, 0.5)", Color{0, 0, 1, 0.5f}},
        {"hsl(0, 100%, 50%, 20%)", Color{1, 0, 0, 0.2f}},
        {"hsl(2rad, 50%, 50%)", std::nullopt},
        {"hsl(120, 50%)", std::nullopt},
        {"hsl(1, 2, 3, 4, 5)", std::nullopt},
        {"hsl(0, 100%, 50%, x)", std::nullopt},
        {"rgb(255, 0, 0", std::nullopt},  // no closing parenthesis: neither a function nor a name
        {"Transparent ", Color{0, 0, 0, 0}},
        {"ff0000", Color{1, 0, 0, 1}},
        {"#F0A", Color{1, 0, 170 / 255.0f, 1}},
        {"#red", std::nullopt},  // a leading '#' tries no other form
        {"Dark Blue", Color{0, 0, 139 / 255.0f, 1}},
        {"  white\t", Color{1, 1, 1, 1}},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"notacolour", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(parse_colour(c.text)), show(c.want)) << c.text;
}

TEST(ColourParse, HslWithFractionsReadAsPercentIsNearlyBlack) {
    // The values are read as 1% and 0.5%, giving saturation 0.01 and lightness 0.005. Chroma is
    // then 0.01 * 0.01 = 0.0001, so green is about 0.00505 and red about 0.00495: almost black,
    // yet still slightly green.
    const auto c = parse_colour("hsl(120, 1, 0.5)");
    ASSERT_TRUE(c);
    EXPECT_LT(c->r, 0.01f);
    EXPECT_LT(c->g, 0.01f);
    EXPECT_LT(c->b, 0.01f);
    EXPECT_GT(c->g, c->r);
    EXPECT_EQ(c->a, 1.0f);
}

TEST(ColourParse, NumbersRoundOnceToFloat) {
    // Just above the midpoint between 0.5f and the next float: read through a double first, it would
    // land exactly on the midpoint and round down to 0.5f.
    const auto c = parse_colour("rgba(0, 0, 0, 0.5000000298023223876953126)");
    ASSERT_TRUE(c);
    // The spacing of floats just above 0.5 is 2^-24, so the expected value is 0.5 + 2^-24. A tie
    // at the midpoint would go to the even neighbour, which is 0.5.
    EXPECT_EQ(c->a, std::nextafter(0.5f, 1.0f));
}

TEST(ColourHsv, FromRgb) {
    struct Case {
        Color c;
        Hsv want;
    };
    // Hue is in degrees, saturation and value in 0..1. For red 1 and blue 0.5 the hue is 60 * (0 -
    // 0.5) / 1 = -30, which wraps to 330. Greys have no hue and black would divide by zero for
    // saturation, so these cases give 0.
    const Case cases[] = {
        {{0.4f, 0.4f, 0.4f, 1}, {0, 0, 0.4f}},
        {{1, 0, 0, 1}, {0, 1, 1}},
        {{0, 0, 1, 1}, {240, 1, 1}},
        {{1, 0, 0.5f, 1}, {330, 1, 1}},  // negative remainder wraps into 0..360
        {{0, 0, 0, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Hsv h = rgb_to_hsv(c.c);
        EXPECT_FLOAT_EQ(h.h, c.want.h);
        EXPECT_FLOAT_EQ(h.s, c.want.s);
        EXPECT_FLOAT_EQ(h.v, c.want.v);
    }
    // A NaN channel is ignored by max and min.
    const Hsv n = rgb_to_hsv(Color{kNaN, 0.5f, 0.5f, 1});
    // With the NaN skipped, maximum and minimum are both 0.5. The value is therefore 0.5 and the
    // spread, hence the saturation, is 0.
    EXPECT_EQ(n.v, 0.5f);
    EXPECT_EQ(n.s, 0.0f);
}

TEST(ColourHsv, ToRgb) {
    EXPECT_EQ(hsv_to_rgb(480, 1, 1), (Color{0, 1, 0, 1}));  // 480 wraps to 120
    EXPECT_EQ(hsv_to_rgb(-120, 1, 1), (Color{0, 0, 1, 1}));
    // A NaN hue counts as 0, which is red. A NaN saturation, on the next line, also counts as 0
    // and leaves a grey of the given value, whatever the hue. Saturation and value above 1 are
    // clamped to 1.
    EXPECT_EQ(hsv_to_rgb(kNaN, 1, 1), (Color{1, 0, 0, 1}));
    EXPECT_EQ(hsv_to_rgb(200, kNaN, 0.5f), (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(hsv_to_rgb(0, 3, 3), (Color{1, 0, 0, 1}));
}

TEST(ColourHsv, RoundTrips) {
    // Red, green and blue each lead in at least one sample. The last has red leading with blue
    // above green, so its hue takes the negative branch: 60 * (0.1 - 0.5) / 0.5 = -48, wrapped to
    // 312.
    const Color colours[] = {
        {0.9f, 0.3f, 0.1f, 1}, {0.2f, 0.7f, 0.4f, 1}, {0.1f, 0.2f, 0.8f, 1}, {0.6f, 0.1f, 0.5f, 1}};
    for (const Color& c : colours) {
        const Hsv v = rgb_to_hsv(c);
        const Color back = hsv_to_rgb(v.h, v.s, v.v);
        EXPECT_NEAR(back.r, c.r, 1e-5f);
        EXPECT_NEAR(back.g, c.g, 1e-5f);
        EXPECT_NEAR(back.b, c.b, 1e-5f);
        const Hsl l = rgb_to_hsl(c);
        const Color back2 = hsl_to_rgb(l.h, l.s, l.l);
        EXPECT_NEAR(back2.r, c.r, 1e-5f);
        EXPECT_NEAR(back2.g, c.g, 1e-5f);
        EXPECT_NEAR(back2.b, c.b, 1e-5f);
    }
}

TEST(ColourHsl, FromRgb) {
    // White has no spread between its channels, and the usual saturation divisor is also 0 at
    // lightness 1, so saturation and hue must come out as 0 and not NaN.
    const Hsl white = rgb_to_hsl(Color{1, 1, 1, 1});
    EXPECT_EQ(white.l, 1.0f);
    EXPECT_EQ(white.s, 0.0f);
    EXPECT_EQ(white.h, 0.0f);
    const Hsl red = rgb_to_hsl(Color{1, 0, 0, 0.2f});
    EXPECT_EQ(red.h, 0.0f);
    EXPECT_EQ(red.s, 1.0f);
    EXPECT_EQ(red.l, 0.5f);
    // Lightness is (0.2 + 0.1) / 2 = 0.15. Saturation is the spread 0.1 over the sum 0.3, which is
    // one third.
    const Hsl dark = rgb_to_hsl(Color{0.2f, 0.1f, 0.1f, 1});
    EXPECT_FLOAT_EQ(dark.s, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(dark.l, 0.15f);
}

TEST(ColourContrast, Ratios) {
    const Color black{0, 0, 0, 1};
    const Color white{1, 1, 1, 1};
    // The ratio of white to black is (1 + 0.05) / (0 + 0.05) = 21, the largest possible for
    // colours in range. Swapping the arguments changes nothing, because the lighter colour is the
    // numerator either way.
    EXPECT_NEAR(contrast_ratio(black, white), 21.0f, 1e-4f);
    EXPECT_EQ(contrast_ratio(white, black), contrast_ratio(black, white));
    const Color mid{0.3f, 0.6f, 0.2f, 0.5f};
    EXPECT_EQ(contrast_ratio(mid, mid), 1.0f);
}

TEST(ColourContrast, PrefersLightText) {
    // The argument is the background. Dark blue still calls for light text, while yellow is bright
    // enough for dark text although its blue channel is 0.
    EXPECT_TRUE(prefers_light_text(Color{0, 0, 0, 1}));
    EXPECT_TRUE(prefers_light_text(Color{0, 0, 0.6f, 1}));
    EXPECT_FALSE(prefers_light_text(Color{1, 1, 1, 1}));
    EXPECT_FALSE(prefers_light_text(Color{1, 1, 0, 1}));
}

}  // namespace
}  // namespace brendosta::model

// The colour picker's value fields: what each model shows and what a typed value turns the colour into.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/panels/color_picker/color_values.h"
#include "ui/panels/color_picker/selection_colors.h"

namespace brendosta::ui {
namespace {

using model::Color;

// Colours are compared as 8-bit channels, so that small float differences from conversions do not
// fail a test.
std::uint32_t bytes(const Color& c) {
    return model::color_to_rgba8(c);
}

TEST(ColorValueFields, HexTextKeepsOrTakesTheAlpha) {
    const Color opaque{0, 0, 1, 1}, half{0, 0, 1, 0.5f};
    struct Case {
        std::string_view text;
        Color current;
        std::optional<Color> want;
    };
    // Three digits, six digits and a colour name say nothing about alpha and keep the current one,
    // as with "red" on the half-transparent blue. Eight digits bring their own alpha, here 80,
    // which is 128/255. Text that is no colour gives no result.
    const Case cases[] = {
        {"f00", opaque, Color{1, 0, 0, 1}},     {"FF000080", opaque, Color{1, 0, 0, 128 / 255.0f}},
        {"00FF00", half, Color{0, 1, 0, 0.5f}}, {"red", half, Color{1, 0, 0, 0.5f}},
        {"xyz", opaque, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = hex_field_colour(c.text, c.current);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
        if (got) EXPECT_EQ(bytes(*got), bytes(*c.want)) << c.text;
    }
}

TEST(ColorValueFields, RgbShowsBytesAndEditsOneChannel) {
    // 0.5004 * 255 is about 127.6 and is shown as 128.
    const Color c{0.5004f, 0, 0, 1};
    EXPECT_EQ(shown_channels(ColorModel::rgb, c), (std::array<int, 3>{128, 0, 0}));
    // The typed 300 is limited to 255, so green becomes 1. The red channel was not edited but
    // still moves from 0.5004 to 128/255, because the new colour is made from the bytes shown in
    // the fields.
    const Color edited = rgb_field_colour(c, 1, 300);
    EXPECT_EQ(edited.g, 1);
    EXPECT_EQ(edited.r, 128 / 255.0f);
}

TEST(ColorValueFields, HslAndHsbOfRedAndWrappedHue) {
    const Color red{1, 0, 0, 1};
    EXPECT_EQ(shown_channels(ColorModel::hsl, red), (std::array<int, 3>{0, 100, 50}));
    EXPECT_EQ(shown_channels(ColorModel::hsb, red), (std::array<int, 3>{0, 100, 100}));
    EXPECT_EQ(shown_channels(ColorModel::hsl, Color{0.5f, 0.5f, 0.5f, 1})[1], 0);
    // Hue wraps around instead of being clamped: 480 - 360 = 120, which is green. Clamping would
    // have left the colour red.
    const Color green = hsx_field_colour(ColorModel::hsb, red, 0, 480);
    EXPECT_EQ(bytes(green), bytes(Color{0, 1, 0, 1}));
    EXPECT_EQ(bytes(hsx_field_colour(ColorModel::hsl, red, 2, 100)), bytes(Color{1, 1, 1, 1}));
}

TEST(ColorValueFields, AlphaAndCss) {
    const Color red{1, 0, 0, 1};
    EXPECT_EQ(alpha_field_colour(red, 150).a, 1);
    EXPECT_EQ(alpha_field_colour(red, -5).a, 0);
    // NaN needs a case of its own, since it fails every comparison and would pass through a plain
    // clamp unchanged.
    EXPECT_EQ(alpha_field_colour(red, std::nan("")).a, 0);
    // An alpha below 1 needs the rgba form, with two decimals, while an opaque colour is written
    // as hex.
    EXPECT_EQ(model::color_to_css(Color{1, 0, 0, 0.5f}), "rgba(255, 0, 0, 0.50)");
    EXPECT_EQ(model::color_to_css(red), "#FF0000");
    EXPECT_FALSE(css_field_colour("rgb(nope)"));
    EXPECT_EQ(bytes(*css_field_colour("rgba(0, 255, 0, 0.5)")), bytes(Color{0, 1, 0, 0.5f}));
}

TEST(ColorValueFields, TheModelIndexReadsLargeValuesAsCss) {
    EXPECT_EQ(color_model_from_index(std::nullopt), ColorModel::hex);
    // Index 3 is a known model. No stored index falls back to hex, and one far beyond the list
    // reads as css, so each case gives a usable model.
    EXPECT_EQ(color_model_from_index(3), ColorModel::hsb);
    EXPECT_EQ(color_model_from_index(99), ColorModel::css);
}

TEST(SelectionColourFields, HexTexts) {
    model::Paint entry = model::paint_solid({0, 0, 0, 1});
    // Hidden and with a blend mode other than the default, to show that a typed colour replaces
    // the colour and keeps the rest of the entry.
    entry.visible = false;
    entry.blend = model::BlendMode::screen;
    const Color blue{0x1e / 255.0f, 0x88 / 255.0f, 0xe5 / 255.0f, 1};
    for (std::string_view text : {"#1e88e5", "1E88E5", "##1e88e5", " 1e88e5 "}) {
        const auto p = hex_entry_paint(entry, text);
        ASSERT_TRUE(p) << text;
        EXPECT_EQ(bytes(model::paint_get<model::SolidPaint>(p->kind).color), bytes(blue));
        EXPECT_FALSE(p->visible);
        EXPECT_EQ(p->blend, model::BlendMode::screen);
    }
    // Five digits, no text and eleven digits are refused. A single digit is accepted below and
    // repeated, so "f" is white.
    for (std::string_view bad : {"1e88e", "", "12345678901"})
        EXPECT_FALSE(hex_entry_paint(entry, bad)) << bad;
    EXPECT_EQ(bytes(model::paint_get<model::SolidPaint>(hex_entry_paint(entry, "f")->kind).color),
              bytes({1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(hex_entry_paint(entry, "1E88E580")->opacity, 128 / 255.0f);
    entry.opacity = 0.4f;
    // A typed alpha of FF does not raise the opacity to 1: the entry's 0.4 stays.
    EXPECT_FLOAT_EQ(hex_entry_paint(entry, "1E88E5FF")->opacity, 0.4f);
}

TEST(SelectionColourFields, OpacityTexts) {
    const model::Paint entry = model::paint_solid({1, 0, 0, 1});
    struct Case {
        std::string_view text;
        std::optional<float> want;
    };
    // The number is a percentage, with or without percent signs after it, and is limited to 0 to
    // 100. A sign with no number before it is refused like any other text.
    for (const Case& c : {Case{"50", 0.5f}, Case{"50%", 0.5f}, Case{"50%%", 0.5f}, Case{"150", 1.0f},
                          Case{"-5", 0.0f}, Case{"abc", std::nullopt}, Case{"%", std::nullopt}}) {
        const auto p = opacity_entry_paint(entry, c.text);
        ASSERT_EQ(p.has_value(), c.want.has_value()) << c.text;
        if (p) EXPECT_FLOAT_EQ(p->opacity, *c.want) << c.text;
    }
    EXPECT_EQ(opacity_text(1), "100%");
    // At most two decimals are shown, and none for a whole percentage.
    EXPECT_EQ(opacity_text(1.0f / 3), "33.33%");
}

}  // namespace
}  // namespace brendosta::ui

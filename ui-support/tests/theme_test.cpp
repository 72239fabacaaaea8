/*
 * Checks palette choice, the visuals built from a palette, colour conversion, interface zoom and
 * the painted wordmark. Expected colours are spelled out as bytes, so a changed palette entry or a
 * shifted index fails here. Tests that need stored state make their own WidgetMemory, so nothing
 * carries over from one to the next. The wordmark is drawn into a recording painter, and the test
 * then reads back the text, colour and place of its two parts.
 */
#include "ui-support/theme.h"

#include "ui-support/painter.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace brendosta::ui_support {
namespace {

TEST(Theme, PaletteByPreference) {
    // An unknown system theme counts as light.
    const ThemeTokens& none = tokens_for("system", SystemTheme::unknown);
    EXPECT_FALSE(none.dark);
    EXPECT_EQ(none[14], (Colour{0x02, 0xDA, 0x96, 255}));
    EXPECT_EQ(none[5], (Colour{0x1E, 0x1E, 0x1E, 255}));
    EXPECT_TRUE(tokens_for("system", SystemTheme::dark).dark);
    EXPECT_TRUE(tokens_for("dark", SystemTheme::light).dark);
    EXPECT_FALSE(tokens_for("Dark", SystemTheme::dark).dark);  // another case is another word
    EXPECT_EQ(dark_tokens()[33], (Colour{0x02, 0xDA, 0x96, 255}));
    EXPECT_EQ(light_tokens()[28], (Colour{0, 0, 0, 40}));
    EXPECT_EQ(dark_tokens()[28], (Colour{0, 0, 0, 90}));
    // Compares addresses: with nothing stored the caller gets the shared light palette itself, not
    // an equal copy.
    EXPECT_EQ(&tokens_or_light(std::nullopt), &light_tokens());
}

TEST(Theme, InterfaceZoomKeepsRoomFor800By500Points) {
    struct Case {
        // The requested scale, the display's own pixels per point, then the window's size in
        // pixels.
        double scale, native, w, h;
        InterfaceZoom want;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With a request of 2, 1200 by 800 pixels fits min(1200/800, 800/500) = 1.5, while 600 by 400
    // would fit only 0.75 and stops at 1. The row with native 2 fits min(5, 4.8)/2 = 2.4, so 2 is
    // granted and a point takes 4 pixels. A NaN width skips the fit, and 50 is cut to the upper
    // bound of 10.
    const Case cases[] = {
        {2, 1, 1200, 800, {1.5, 1.5, true}}, {0.8, 1, 1200, 800, {0.8, 0.8, false}},
        {2, 1, 600, 400, {1, 1, true}},      {0, 1, 1200, 800, {1, 1, false}},
        {-1, 1, 1200, 800, {1, 1, false}},   {nan, 1, 1200, 800, {1, 1, false}},
        {2, 2, 4000, 2400, {2, 4, false}},   {2, 1, nan, 800, {2, 2, false}},
        {50, 1, 1e9, 1e9, {10, 10, true}},
    };
    for (const Case& c : cases) {
        const InterfaceZoom z = interface_zoom(c.scale, c.native, c.w, c.h);
        EXPECT_DOUBLE_EQ(z.zoom, c.want.zoom) << c.scale << " " << c.w;
        EXPECT_DOUBLE_EQ(z.pixels_per_point, c.want.pixels_per_point);
        EXPECT_EQ(z.limited, c.want.limited) << c.scale << " " << c.w;
    }
}

}  // namespace
}  // namespace brendosta::ui_support

namespace brendosta::ui_support {
namespace {

TEST(Theme, TheFrameRecordLivesInTheWidgetMemory) {
    WidgetMemory memory;
    EXPECT_FALSE(theme_tokens(memory));
    store_theme_tokens(memory, tokens_for("dark", SystemTheme::unknown));
    // An assertion rather than an expectation, because the next lines dereference the result.
    ASSERT_TRUE(theme_tokens(memory));
    EXPECT_TRUE(theme_tokens(memory)->dark);
    // The optional is a temporary and the returned reference points into it, so the token has to
    // be read within this same expression.
    EXPECT_EQ(tokens_or_light(theme_tokens(memory))[5], (Colour{255, 255, 255, 255}));
}

}  // namespace
}  // namespace brendosta::ui_support

namespace brendosta::ui_support {
namespace {

// Gives alpha 255 throughout, which is why the translucent token 28 is written as four bytes in
// the cases below.
constexpr Colour rgb(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v), 255};
}

TEST(Theme, TokensAreNumberedFromZero) {
    struct Case {
        std::size_t index;
        Colour light, dark;
    };
    // Samples from both ends and the middle of the palette. An entry added or dropped in the table
    // would move the ones after it, and these numbers would no longer match.
    const Case cases[] = {
        {0, rgb(0xFFFFFF), rgb(0x2C2C2C)},  {5, rgb(0x1E1E1E), rgb(0xFFFFFF)},
        {14, rgb(0x02DA96), rgb(0x02DA96)}, {23, rgb(0x087D4F), rgb(0x087D4F)},
        {26, rgb(0xE8E8E8), rgb(0x1E1E1E)}, {28, {0, 0, 0, 40}, {0, 0, 0, 90}},
        {31, rgb(0x00875F), rgb(0x00875F)}, {33, rgb(0x007A56), rgb(0x02DA96)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(light_tokens()[c.index], c.light) << c.index;
        EXPECT_EQ(dark_tokens()[c.index], c.dark) << c.index;
    }
    EXPECT_EQ(light_tokens().colours.size(), 34u);
    // One past the last index, 33: the lookup answers with a default colour instead of reading
    // beyond the array.
    EXPECT_EQ(light_tokens()[34], Colour{});  // past the palette
}

TEST(Theme, VisualsFromTheLightTokens) {
    const Visuals v = visuals_from_tokens(tokens_or_light(std::nullopt));
    EXPECT_FALSE(v.dark);
    EXPECT_EQ(v.window_radius, 13);
    EXPECT_EQ(v.menu_radius, 13);
    // All five states share one radius, including the open one, which is otherwise left mostly at
    // its defaults.
    for (const WidgetVisuals* w : {&v.non_interactive, &v.inactive, &v.hovered, &v.active, &v.open})
        EXPECT_EQ(w->radius, 5);
    EXPECT_EQ(v.selection_fill, (Colour{1, 65, 45, 77}));  // #02da96 × 0.3, alpha too
    EXPECT_EQ(v.text_cursor, (Stroke{1, rgb(0x00875F)}));
    EXPECT_EQ(v.active.border, (Stroke{1, rgb(0x00875F)}));
    EXPECT_EQ(v.inactive.border.width, 0);
    EXPECT_EQ(v.window_shadow, (Shadow{0, 8, 24, 0, {0, 0, 0, 40}}));
    EXPECT_EQ(v.popup_shadow, (Shadow{0, 4, 16, 0, {0, 0, 0, 40}}));
    EXPECT_EQ(v.extreme_background, rgb(0xF5F5F5));
    EXPECT_EQ(v.hyperlink, rgb(0x007A56));
    // The open state keeps the toolkit's own fills.
    EXPECT_EQ(v.open.fill, default_visuals(false).open.fill);
    const Visuals d = visuals_from_tokens(dark_tokens());
    EXPECT_TRUE(d.dark);
    // Token 28 carries its own alpha, 90 in the dark palette against 40 in the light one, and it
    // reaches the shadow unchanged.
    EXPECT_EQ(d.window_shadow.colour, (Colour{0, 0, 0, 90}));
    EXPECT_EQ(d.open.fill, default_visuals(true).open.fill);
}

TEST(Theme, DocumentColoursArePremultipliedBytes) {
    WidgetMemory memory;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        model::Color in;
        Color32 want;
    };
    // In the first case 0.5 becomes 127.5 and rounds to 128, so red is 255 × 128 / 255 = 128 and
    // green 128 × 128 / 255 = 64. A NaN channel counts as 0, and a NaN alpha therefore makes the
    // whole colour transparent.
    const Case cases[] = {
        {{1, 0.5f, 0, 0.5f}, {128, 64, 0, 128}},
        {{nan, 1, 1, 1}, {0, 255, 255, 255}},
        {{1, 1, 1, 0}, {0, 0, 0, 0}},
        {{2, -1, 0.2f, 1}, {255, 0, 51, 255}},
        {{1, 1, 1, nan}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doc_color_to_color32(memory, c.in), c.want) << c.in.r << " " << c.in.a;
    EXPECT_EQ(premultiply_channel(255, 128), 128);
    // 1 × 1 / 255 rounds to 0, so very faint colours lose their channels.
    EXPECT_EQ(premultiply_channel(1, 1), 0);
    EXPECT_EQ(straight_colour({128, 64, 0, 128}), (Colour{255, 128, 0, 128}));
    // A stored screen conversion is applied first: P3 red is outside sRGB.
    store_screen_conversion(memory, ScreenConversion{model::profile_conversion_matrix(
                                        model::ColorProfile::displayP3, model::ColorProfile::srgb)});
    const Color32 p3_green = doc_color_to_color32(memory, {0, 1, 0, 1});
    EXPECT_EQ(p3_green.g, 255);
    EXPECT_EQ(p3_green.r, 0);  // clamped after the conversion
    // Storing nothing removes the conversion, and the same green then passes through untouched.
    store_screen_conversion(memory, std::nullopt);
    EXPECT_EQ(doc_color_to_color32(memory, {0, 1, 0, 1}), (Color32{0, 255, 0, 255}));
}

TEST(Theme, TheCanvasAccentDefaultsToTheDeepGreen) {
    WidgetMemory memory;
    EXPECT_EQ(canvas_accent_color(memory), rgb(0x00875F));
    // The stored accent replaces the default only in this memory.
    canvas_accent_set(memory, kBrightAccent);
    EXPECT_EQ(canvas_accent_color(memory), rgb(0x02DA96));
}

TEST(Theme, TheWordmarkJoinsItsTwoPartsAtAnySize) {
    GlyphHooks none;
    GlyphAtlas atlas(none);
    GalleyCache galleys(atlas, 64, none);
    for (float size : {12.0f, 18.5f, 40.0f}) {
        RecordingPainter painter;
        paint_wordmark(painter, galleys, 10, 50, size, light_tokens(), 1);
        const auto texts = painter.of_kind(PaintShape::Kind::galley);
        // Stops the test here if a part is missing, since the lines below index both.
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0]->text, "Pel");
        EXPECT_EQ(texts[1]->text, "to");
        EXPECT_EQ(texts[0]->colour, light_tokens()[5]);
        EXPECT_EQ(texts[1]->colour, light_tokens()[17]);
        const float split = wordmark_split_x(galleys, 10, size, 1);
        EXPECT_GT(split, 10);
        // Painting passes the unrounded split on, and the recorded rectangle starts on a whole
        // pixel, hence the rounding at one pixel per point.
        EXPECT_FLOAT_EQ(texts[1]->rect.x0, std::round(split)) << size;
        // Both centred on y.
        EXPECT_NEAR((texts[0]->rect.y0 + texts[0]->rect.y1) / 2, 50, 1) << size;
    }
}

}  // namespace
}  // namespace brendosta::ui_support

// The colour picker through the window's own path (GL 3.3 under a virtual display): the colour square
// shows, at every place, the colour of the saturation and brightness that place stands for.

#include <gtest/gtest.h>

#include "apps/brendosta/tests/gui/golden_files.h"
#include "model/colour.h"
#include "ui-support/glyph_hooks.h"
#include "ui-support/theme.h"
#include "ui/panels/color_picker/color_picker_draw.h"
#include "ui/state/app_state.h"
#include "ui/testing/gl_frame.h"
#include "ui/testing/panel_builders.h"

namespace brendosta::app {
namespace {

TEST(ColorPickerGolden, TheSquareShowsTheColourOfEachSaturationAndBrightness) {
    if (!under_display("ColorPickerGolden.TheSquare*", "1280x800x24")) return;
    ui_support::install_text_hooks();
    constexpr int kWidth = 900, kHeight = 700;
    constexpr float kHue = 200;
    ui::testing::PanelInputBuilder builder;
    const model::NodeId a = builder.add(model::Rectangle{}, "A");
    builder.node(a).fills = {model::paint_solid(model::hsv_to_rgb(kHue, 0.6f, 0.7f))};
    ui::AppState app =
        ui::app_state_new(ui::testing::session_for(builder.select({a}).build()), ui::PlatformServices{});
    app.color_picker_target = ui::LayerPaintTarget{{a}, 0, true};
    auto window = ui::testing::GlFrame::open(kWidth, kHeight);
    ASSERT_TRUE(window) << "no GL 3.3 context";
    const auto draw = [&](ui_support::Ui& ui) { ui::color_picker_window(app, ui, kWidth); };
    window->frame(1, draw, false);
    const ui_support::CapturedFrame pixels = window->frame(1, draw);
    const auto rect = ui::color_picker_rect(window->memory);
    ASSERT_TRUE(rect);
    // Below the header (40), the kind switch (12 + 24) and the blend row (8 + 24), 240 a side.
    const int left = static_cast<int>(rect->x0), top = static_cast<int>(rect->y0) + 40 + 36 + 32 + 8;
    // Corners, edges and the middle, clear of the marker (saturation 0.6, brightness 0.7: column 144,
    // row 72). The window's clip takes the square's first and last column.
    for (const int column : {1, 3, 60, 119, 200, 238})
        for (const int row : {0, 2, 45, 120, 190, 239}) {
            const float s = (static_cast<float>(column) + 0.5f) / 240;
            const float v = 1 - (static_cast<float>(row) + 0.5f) / 240;
            const model::Color want = model::hsv_to_rgb(kHue, s, v);
            const std::size_t at = (static_cast<std::size_t>(top + row) * pixels.width +
                                    static_cast<std::size_t>(left + column)) *
                                   4;
            const int got[3] = {pixels.pixels[at], pixels.pixels[at + 1], pixels.pixels[at + 2]};
            const float wanted[3] = {want.r * 255, want.g * 255, want.b * 255};
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(static_cast<float>(got[c]), wanted[c], 3)
                    << "column " << column << ", row " << row << ", channel " << c;
        }
}

// The card's band above and below the square (filled there, the square's black cleared) is the card's
// colour at every row, down both margins. In the dark palette: the light card is the frame's white.
TEST(ColorPickerGolden, TheCardShowsItsColourAboveAndBelowTheSquare) {
    if (!under_display("ColorPickerGolden.TheCard*", "1280x800x24")) return;
    ui_support::install_text_hooks();
    constexpr int kWidth = 900, kHeight = 700;
    ui::testing::PanelInputBuilder builder;
    const model::NodeId a = builder.add(model::Rectangle{}, "A");
    builder.node(a).fills = {model::paint_solid(model::hsv_to_rgb(30, 0.6f, 0.7f))};
    ui::AppState app =
        ui::app_state_new(ui::testing::session_for(builder.select({a}).build()), ui::PlatformServices{});
    app.color_picker_target = ui::LayerPaintTarget{{a}, 0, true};
    auto window = ui::testing::GlFrame::open(kWidth, kHeight);
    ASSERT_TRUE(window) << "no GL 3.3 context";
    window->tokens = ui_support::dark_tokens();
    const ui_support::Colour card = ui_support::dark_tokens()[0];
    const auto draw = [&](ui_support::Ui& ui) { ui::color_picker_window(app, ui, kWidth); };
    window->frame(1, draw, false);
    const ui_support::CapturedFrame pixels = window->frame(1, draw);
    const auto rect = ui::color_picker_rect(window->memory);
    ASSERT_TRUE(rect);
    const int left = static_cast<int>(rect->x0), top = static_cast<int>(rect->y0);
    const int bottom = static_cast<int>(rect->y1);
    const int square = top + 40 + 36 + 32 + 8;  // below the header, the kind switch and the blend row
    ASSERT_GT(bottom - square, 240 + 40);       // the value fields and swatches below it
    // Clear of the outline and the rounded corners; nothing else reaches into the margins.
    for (const int column : {4, 235})
        for (int row = top + 10; row < bottom - 10; ++row) {
            if (row >= square && row < square + 240) continue;
            const std::size_t at =
                (static_cast<std::size_t>(row) * pixels.width + static_cast<std::size_t>(left + column)) * 4;
            const ui_support::Colour got{pixels.pixels[at], pixels.pixels[at + 1], pixels.pixels[at + 2],
                                         255};
            ASSERT_EQ(got, card) << "column " << column << ", row " << row - top;
        }
}

}  // namespace
}  // namespace brendosta::app

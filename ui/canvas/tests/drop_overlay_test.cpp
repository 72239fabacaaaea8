/*
 * Checks the colours of the drop overlay, with and without a palette, and the placement of its
 * pill.
 */
#include "ui/canvas/drop_overlay.h"

#include <gtest/gtest.h>

namespace brendosta::ui {
namespace {

using ui_support::Colour;

TEST(DropOverlay, TintIsTheAccentAtTwelvePercentPremultiplied) {
    const DropOverlayColours fallback = drop_overlay_colours(std::nullopt);
    // The alpha is 255 * 0.12 = 30.6, rounded to 31.
    EXPECT_EQ(fallback.tint, (Colour{0, 26, 18, 31}));
    EXPECT_EQ(fallback.pill, (Colour{255, 255, 255, 255}));
    EXPECT_EQ(fallback.text, (Colour{0x1E, 0x1E, 0x1E, 255}));
    // The light palette gives the same tint as the fallback.
    EXPECT_EQ(drop_overlay_colours(ui_support::light_tokens()).tint, fallback.tint);
    const DropOverlayColours dark = drop_overlay_colours(ui_support::dark_tokens());
    EXPECT_EQ(dark.pill, ui_support::dark_tokens()[1]);
    EXPECT_EQ(dark.text, ui_support::dark_tokens()[5]);
    // A half-transparent accent is premultiplied first.
    ui_support::ThemeTokens half = ui_support::light_tokens();
    half.colours[14] = Colour{200, 100, 0, 128};
    // 200 at alpha 128 premultiplies to about 100, of which 12 percent is 12; the alpha is 15.36,
    // rounded to 15.
    EXPECT_EQ(drop_overlay_colours(half).tint, (Colour{12, 6, 0, 15}));
    // Undoes the premultiplication: 26 * 255 / 31 is about 214.
    EXPECT_EQ(straight_alpha(Colour{0, 26, 18, 31}), (Colour{0, 214, 148, 31}));
    // With zero alpha there is nothing to divide by, so the result is fully transparent black.
    EXPECT_EQ(straight_alpha(Colour{9, 9, 9, 0}), (Colour{0, 0, 0, 0}));
}

TEST(DropOverlay, ThePillSitsAtTheCentreOfTheShrunkArea) {
    const DropOverlayLayout l = drop_overlay_layout({100, 50, 1100, 650}, 100, 20);
    EXPECT_EQ(l.shrunk, (ui_support::Rect{104, 54, 1096, 646}));
    // The pill is 100 + 32 by 20 + 16, centred on (600, 350).
    EXPECT_EQ(l.pill, (ui_support::Rect{534, 332, 666, 368}));
}

}  // namespace
}  // namespace brendosta::ui

// The application icon through the window's own drawing path: the carried image as a texture, pixel
// for pixel at its own size, made once and kept.

#include <gtest/gtest.h>

#include <cstdlib>

#include "apps/brendosta/tests/gui/golden_files.h"
#include "apps/brendosta/window_icon.h"
#include "ui-support/glyph_hooks.h"
#include "ui-support/texture.h"
#include "ui/icons/app_icon.h"
#include "ui/testing/gl_frame.h"

namespace brendosta::app {
namespace {

TEST(AppIconGl, TheCarriedImageAtItsOwnSize) {
    if (!under_display("AppIconGl.*", "800x600x24")) return;
    ui_support::install_text_hooks();
    const auto icon = load_window_icon();
    ASSERT_TRUE(icon);
    ui::install_app_icon(icon);
    const int side = static_cast<int>(kWindowIconSide);
    auto window = ui::testing::GlFrame::open(side, side);
    ASSERT_TRUE(window) << "no GL 3.3 context";
    const auto draw = [&](ui_support::Ui& ui) {
        ui.painter().fill_rect({0, 0, 256, 256}, ui_support::Colour{255, 255, 255, 255}, 0);
        ui::paint_app_icon(ui, {0, 0, 256, 256});
    };
    const auto first = window->frame(1, draw);
    const auto key = ui_support::key_id("brendosta_original_app_icon");
    const auto texture = window->memory.get<std::shared_ptr<ui_support::Texture>>(key);
    ASSERT_TRUE(texture && *texture && (*texture)->valid());
    const auto pixels = window->frame(1, draw);
    EXPECT_EQ(window->memory.get<std::shared_ptr<ui_support::Texture>>(key)->get(), texture->get());
    EXPECT_EQ(ui::testing::pixels_differing(first, pixels, 0), 0u);
    ASSERT_EQ(pixels.width, kWindowIconSide);
    ASSERT_EQ(pixels.height, kWindowIconSide);
    // Opaque pixels of the image show as they are (the fallback's flat tile would not: the image holds
    // the white nib and the green around it).
    std::size_t compared = 0, off = 0;
    for (std::size_t i = 0; i + 3 < icon->rgba.size(); i += 4) {
        if (icon->rgba[i + 3] != 255) continue;
        ++compared;
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(int{icon->rgba[i + c]} - int{pixels.pixels[i + c]}) > 2) ++off;
    }
    EXPECT_GT(compared, 10000u);
    EXPECT_EQ(off, 0u);
    ui::install_app_icon(std::nullopt);
}

}  // namespace
}  // namespace brendosta::app

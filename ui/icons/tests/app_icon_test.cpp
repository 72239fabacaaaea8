#include "ui/icons/app_icon.h"

#include <gtest/gtest.h>

#include "ui/testing/headless_ui.h"

namespace brendosta::ui {
namespace {

using ui_support::PaintShape;
using ui_support::Rect;

// The tile and the logo inside it, 22% of the width in from every side.
void expect_fallback(const ui_support::RecordingPainter& painter, Rect r) {
    const auto fills = painter.of_kind(PaintShape::Kind::fill_rect);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills[0]->rect, r);
    EXPECT_EQ(fills[0]->colour, kAppIconFill);
    EXPECT_EQ(fills[0]->radius, 5);
    const float inset = 0.22f * r.width();
    std::size_t glyph = 0;
    for (const PaintShape& s : painter.shapes()) {
        if (&s == fills[0] || s.colour != kAppIconGlyph) continue;
        ++glyph;
        for (const ui_support::Point& p : s.points) {
            EXPECT_GE(p.x, r.x0 + inset - 0.5f);
            EXPECT_LE(p.x, r.x1 - inset + 0.5f);
            EXPECT_GE(p.y, r.y0 + inset - 0.5f);
            EXPECT_LE(p.y, r.y1 - inset + 0.5f);
        }
    }
    EXPECT_GT(glyph, 0u);
    for (const PaintShape& s : painter.shapes())
        EXPECT_TRUE(&s == fills[0] || s.colour == kAppIconGlyph);
}

TEST(AppIcon, WithoutAnImageOrATextureTheTileWithTheLogo) {
    const Rect r{10, 20, 60, 70};
    install_app_icon(std::nullopt);
    EXPECT_EQ(app_icon_image(), nullptr);
    {
        testing::HeadlessUi h;
        h.frame([&](ui_support::Ui& ui) { paint_app_icon(ui, r); });
        expect_fallback(h.painter, r);
    }
    // An image whose pixels don't match its size is refused; a good one is kept, but a painter that
    // only records shapes has no texture to show it with.
    install_app_icon(ui_support::WindowIcon{2, 2, std::vector<std::uint8_t>(15, 255)});
    EXPECT_EQ(app_icon_image(), nullptr);
    install_app_icon(ui_support::WindowIcon{2, 2, std::vector<std::uint8_t>(16, 255)});
    ASSERT_NE(app_icon_image(), nullptr);
    EXPECT_EQ(app_icon_image()->width, 2u);
    {
        testing::HeadlessUi h;
        h.frame([&](ui_support::Ui& ui) { paint_app_icon(ui, r); });
        expect_fallback(h.painter, r);
    }
    install_app_icon(std::nullopt);
}

}  // namespace
}  // namespace brendosta::ui

/*
 * Checks the decoding of the embedded window icon by its size and three sample pixels, then checks
 * that bad PNG data gives an empty optional.
 */
#include "apps/brendosta/window_icon.h"

#include <gtest/gtest.h>

#include <vector>

namespace brendosta::app {
namespace {

TEST(WindowIcon, DecodesTheCarriedPngTo256SquareRgba) {
    const auto icon = load_window_icon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, kWindowIconSide);
    EXPECT_EQ(icon->height, kWindowIconSide);
    // An ASSERT, since the pixel reads below would run past a shorter buffer.
    ASSERT_EQ(icon->rgba.size(), 256u * 256u * 4u);
    auto at = [&](std::uint32_t x, std::uint32_t y) {
        // Rows follow one another without padding, 4 bytes a pixel: (100, 150) starts at (150 *
        // 256 + 100) * 4 = 154000.
        const std::size_t i = (std::size_t{y} * 256 + x) * 4;
        return std::vector<std::uint8_t>(icon->rgba.begin() + i, icon->rgba.begin() + i + 4);
    };
    // Transparent outside the rounded corners, opaque green on the square, white on the nib.
    EXPECT_EQ(at(2, 2)[3], 0);
    EXPECT_EQ(at(30, 128), (std::vector<std::uint8_t>{0x00, 0x87, 0x5F, 0xFF}));
    EXPECT_EQ(at(100, 150), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(WindowIcon, DamagedBytesGiveNoIcon) {
    const auto png = window_icon_png();
    ASSERT_GT(png.size(), 64u);
    // With more than 64 bytes in the PNG, the half still holds its 8-byte signature.
    std::vector<std::uint8_t> cut(png.begin(), png.begin() + png.size() / 2);
    EXPECT_FALSE(load_window_icon(cut));
    std::vector<std::uint8_t> garbage(100, 0x42);
    EXPECT_FALSE(load_window_icon(garbage));
}

}  // namespace
}  // namespace brendosta::app

/*
 * Checks the device body, its measurements and the screen mask against numbers worked out by hand.
 * Most cases build a small layout and compare the resulting shapes, whose order matters because
 * they are picked by index. The expected sizes are fixed proportions of the screen's shorter side,
 * with minimums for small screens.
 */
#include "ui/player/device_frame.h"

#include <gtest/gtest.h>

namespace brendosta::ui {
namespace {

// Fills in just the fields these tests need. The preset lookup is dereferenced unchecked, so the
// name must belong to a known preset.
PresentLayout device_layout(const char* name, ScreenBox screen, bool landscape = false, bool body = true) {
    model::PrototypeSettings s;
    s.device = name;
    PresentLayout l;
    l.device = std::make_shared<const model::FramePreset>(*model::frame_preset_by_name(s));
    l.device_body = body;
    l.screen_rect = screen;
    l.landscape = landscape;
    l.device_colour = model::DeviceColor{"White", {255, 255, 255}};
    return l;
}

TEST(DeviceFrame, APortraitPhone) {
    const PresentLayout l = device_layout("iPhone 16 Pro", {100, 50, 490, 894});
    const DeviceMetrics m = device_metrics("iPhone 16 Pro", l.screen_rect, false);
    // The shorter side is 490 - 100 = 390, and the rest scale with it: 0.06 gives 23.4, 0.13 gives
    // 50.7 and 0.016 gives 6.24.
    EXPECT_DOUBLE_EQ(m.x, 390);
    EXPECT_NEAR(m.b, 23.4, 1e-9);
    EXPECT_NEAR(m.k, 50.7, 1e-9);
    EXPECT_NEAR(m.ring, 6.24, 1e-9);
    const std::vector<DeviceShape> shapes = device_body_shapes(l);
    ASSERT_EQ(shapes.size(), 6u) << "three buttons, body, rim, glass";
    const DeviceShape& body = shapes[3];
    // The body's corner is the screen's corner plus the bezel: 50.7 + 23.4 = 74.1, stored as 74.
    EXPECT_EQ(body.radii, (std::array<std::uint8_t, 4>{74, 74, 74, 74}));
    EXPECT_FLOAT_EQ(body.rect.x0, 100 - 23.4f);
    EXPECT_TRUE(shapes[4].outline);
    EXPECT_EQ(shapes[5].colour, kDeviceGlass);
    EXPECT_LT(shapes[0].rect.x0, body.rect.x0) << "buttons stand out of the body";

    const ScreenMask mask = device_screen_mask(l);
    EXPECT_NEAR(mask.radius, 50.7, 1e-4);
    ASSERT_TRUE(mask.island);
    // The island is also proportional to 390: 0.3 wide, 0.085 high, and centred 0.045 below the
    // screen's top at 50. Its horizontal centre is that of the screen, (100 + 490) / 2 = 295.
    EXPECT_NEAR(mask.island->rect.x1 - mask.island->rect.x0, 117, 1e-3);
    EXPECT_NEAR(mask.island->rect.y1 - mask.island->rect.y0, 33.15, 1e-3);
    EXPECT_NEAR((mask.island->rect.y0 + mask.island->rect.y1) / 2 - 50, 17.55, 1e-3);
    EXPECT_NEAR((mask.island->rect.x0 + mask.island->rect.x1) / 2, 295, 1e-3);
}

TEST(DeviceFrame, ALandscapePhoneTurnsItsButtonsAndIsland) {
    const PresentLayout l = device_layout("iPhone 16 Pro", {0, 0, 844, 390}, true);
    // The shorter side is now the height, so the measurements match the portrait phone.
    EXPECT_DOUBLE_EQ(device_metrics("iPhone 16 Pro", l.screen_rect, true).x, 390);
    const std::vector<DeviceShape> shapes = device_body_shapes(l);
    ASSERT_EQ(shapes.size(), 6u);
    EXPECT_GT(shapes[0].rect.y1, shapes[3].rect.y1) << "on the bottom edge";
    const ScreenMask mask = device_screen_mask(l);
    ASSERT_TRUE(mask.island);
    EXPECT_GT(mask.island->rect.y1 - mask.island->rect.y0, mask.island->rect.x1 - mask.island->rect.x0);
    // The same 17.55 inset is now measured from the left edge.
    EXPECT_NEAR((mask.island->rect.x0 + mask.island->rect.x1) / 2, 17.55, 1e-3);
}

TEST(DeviceFrame, ShapesByDevice) {
    const ScreenBox screen{0, 0, 1000, 700};
    EXPECT_EQ(device_screen_mask(device_layout("Desktop", screen)).radius, 0);
    EXPECT_FALSE(device_screen_mask(device_layout("Desktop", screen)).island);
    EXPECT_EQ(device_screen_mask(device_layout("MacBook Air", screen)).radius, 0);
    EXPECT_EQ(device_body_shapes(device_layout("Desktop", screen)).size(), 4u);
    EXPECT_EQ(device_body_shapes(device_layout("MacBook Air", screen)).size(), 4u);

    const PresentLayout ipad = device_layout("iPad mini", {0, 0, 744, 1133});
    const ScreenMask mask = device_screen_mask(ipad);
    EXPECT_NEAR(mask.radius, 0.04 * 744, 1e-3);
    EXPECT_FALSE(mask.island);
    EXPECT_EQ(device_body_shapes(ipad).size(), 3u) << "no side buttons";

    // With the body switched off there is nothing to draw and the screen keeps square corners,
    // even for a phone.
    EXPECT_TRUE(device_body_shapes(device_layout("iPhone 16 Pro", screen, false, false)).empty());
    EXPECT_EQ(device_screen_mask(device_layout("iPhone 16 Pro", screen, false, false)).radius, 0);
}

// A shorter side of 50 would give 0.06 * 50 = 3 and 0.016 * 50 = 0.8, both below the minimums of 6
// and 1.5.
TEST(DeviceFrame, SmallScreensKeepTheirMinimums) {
    const DeviceMetrics small = device_metrics("iPhone 16 Pro", {0, 0, 50, 100}, false);
    EXPECT_EQ(small.b, 6);
    EXPECT_EQ(small.ring, 1.5);
}

TEST(DeviceFrame, BodyColours) {
    EXPECT_EQ(device_body_colours({255, 255, 255}),
              (DeviceBodyColours{{255, 255, 255}, {179, 179, 179}, {255, 255, 255}}));
    // The second colour is 70% of the first, and the third moves 12% of the way to white: 100
    // becomes 100 + 0.12 * 155 = 118.6, so 119.
    EXPECT_EQ(device_body_colours({0, 100, 200}),
              (DeviceBodyColours{{0, 100, 200}, {0, 70, 140}, {31, 119, 207}}));
}

}  // namespace
}  // namespace brendosta::ui

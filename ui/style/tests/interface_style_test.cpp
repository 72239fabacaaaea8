/*
 * Compares the normal style with the reduced-motion one, the usual times and scroll speed against
 * no animation time and an infinite speed, and checks the size and family of the normal heading.
 */
#include "ui/style/interface_style.h"

#include <cmath>

#include <gtest/gtest.h>

namespace brendosta::ui {
namespace {

TEST(InterfaceStyle, MotionAndScrolling) {
    const InterfaceStyle normal = interface_style(false);
    EXPECT_EQ(normal.animation_time, 0.2f);
    EXPECT_EQ(normal.scroll_min_time, 0.1f);
    EXPECT_EQ(normal.scroll_max_time, 0.3f);
    EXPECT_EQ(normal.scroll_speed, 1000);
    const InterfaceStyle reduced = interface_style(true);
    EXPECT_EQ(reduced.animation_time, 0);
    EXPECT_TRUE(std::isinf(reduced.scroll_speed));
    EXPECT_EQ(normal.heading.size, 13);
    EXPECT_EQ(normal.heading.family, ui_support::FontFamily::semibold);
}

}  // namespace
}  // namespace brendosta::ui

#include "ui/style/interface_zoom.h"

#include <limits>

#include <gtest/gtest.h>

namespace brendosta::ui {
namespace {

TEST(InterfaceZoom, FitsTheWindowButNeverShrinksBelowTheSystemSizeToDoSo) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double scale, native, width, height;
        InterfaceZoom expected;
    } cases[] = {
        {2, 1, 1200, 800, {1.5, 1.5, true}},     // fit min(1.5, 1.6)
        {0.8, 1, 1200, 800, {0.8, 0.8, false}},  // below the fit: as chosen
        {2, 1, 600, 400, {1, 1, true}},          // fit 0.75, but not below 1 to fit
        {0.8, 1, 600, 400, {0.8, 0.8, false}},   // a small choice stays small
        {2, 2, 2400, 1600, {1.5, 3, true}},      // the fit counts in native points
        {1.25, 2, 4000, 3000, {1.25, 2.5, false}},
        {0, 1, 1200, 800, {1, 1, false}},
        {-3, 1, 1200, 800, {1, 1, false}},
        {nan, 1, 1200, 800, {1, 1, false}},
        {inf, 1, 1200, 800, {1, 1, false}},
        {2, nan, 1600, 1000, {2, 2, false}},  // no native scale: 1
        {2, 1, nan, 800, {2, 2, false}},      // no usable size: the choice
        {2, 1, 0, 800, {2, 2, false}},
        {30, 1, 1e6, 1e6, {10, 10, true}},    // the toolkit's range
        {1.004, 1, 800, 500, {1, 1, false}},  // within 0.005 is not limited
    };
    for (const Case& c : cases)
        EXPECT_EQ(interface_zoom(c.scale, c.native, c.width, c.height), c.expected)
            << c.scale << " " << c.native << " " << c.width << "x" << c.height;
}

}  // namespace
}  // namespace brendosta::ui

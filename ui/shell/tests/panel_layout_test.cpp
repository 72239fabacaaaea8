#include "ui/shell/panel_layout.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace brendosta::ui {
namespace {

TEST(PanelLayout, FittedWidthsKeepTheirLimitsInANarrowWindow) {
    struct Case {
        float available;
        bool show_left;
        float left, right;
        float want_left, want_right;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {640, true, 240, 240, 240, 240},   // both at the default
        {584, true, 240, 240, 200, 240},   // the left gives way first, never under 200
        {300, true, 480, 480, 200, 240},   // whatever the canvas gets
        {1440, true, 480, 480, 480, 480},  // room for both at their largest
        {1440, false, 300, 300, 0, 300},   // a hidden left panel is 0 wide
        {1440, true, nan, nan, 240, 240},  // a damaged preference falls back to the default
    };
    for (const Case& c : cases) {
        auto [l, r] = fit_panel_widths(c.available, c.show_left, c.left, c.right);
        EXPECT_EQ(l, c.want_left) << c.available;
        EXPECT_EQ(r, c.want_right) << c.available;
    }
}

TEST(PanelLayout, DraggingAnEdgeGrowsItsPanelWithinTheLimits) {
    // The left edge of a 1440-point window, grabbed right on the edge and moved 500 points right.
    PanelEdge left{EdgeSide::left, kLeftRailWidth + 240, 240};
    float candidate = dragged_panel_width(left, left.x + 500, 0);
    EXPECT_EQ(widths_after_edge(EdgeSide::left, candidate, 240, 240), std::make_pair(480.0f, 240.0f));
    // Far to the left stops at 200.
    candidate = dragged_panel_width(left, 0, 0);
    EXPECT_EQ(widths_after_edge(EdgeSide::left, candidate, 240, 240).first, 200);
    // The right edge moved left grows the right panel; the grab offset keeps the panel from jumping.
    PanelEdge right{EdgeSide::right, 1440 - 240, 240};
    candidate = dragged_panel_width(right, right.x - 100 + 3, 3);
    EXPECT_EQ(widths_after_edge(EdgeSide::right, candidate, 300, 240), std::make_pair(300.0f, 340.0f));
    // A double click resets only its own panel.
    EXPECT_EQ(widths_after_edge(EdgeSide::left, 240, 480, 400), std::make_pair(240.0f, 400.0f));
}

}  // namespace
}  // namespace brendosta::ui

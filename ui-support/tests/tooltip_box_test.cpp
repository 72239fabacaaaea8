// Where a tooltip goes: beside the pointer, and within the window however near its edges the pointer is.
#include <gtest/gtest.h>

#include "ui-support/ui.h"

namespace brendosta::ui_support {
namespace {

TEST(TooltipBox, StaysWithinTheWindow) {
    const Rect screen{0, 0, 1440, 900};
    struct Case {
        Point pointer;
        bool above;
        Rect box;
    };
    const Case cases[] = {
        // Room everywhere: right of the pointer and below it, or above it when asked.
        {{400, 300}, false, {412, 318, 612, 348}},
        {{400, 300}, true, {412, 252, 612, 282}},
        // At the right edge it moves left as far as it must (a button 20 from the edge).
        {{1420, 300}, false, {1236, 318, 1436, 348}},
        // At the bottom it goes above; asked above at the top, it goes below.
        {{400, 890}, false, {412, 842, 612, 872}},
        {{400, 10}, true, {412, 28, 612, 58}},
        // The bottom right corner: above and to the left.
        {{1439, 899}, false, {1236, 851, 1436, 881}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tooltip_box(c.pointer, 200, 30, screen, c.above), c.box)
            << c.pointer.x << "," << c.pointer.y;
    // Wider than the window: its left edge stays in.
    EXPECT_EQ(tooltip_box({700, 300}, 2000, 30, screen, false).x0, 4);
}

}  // namespace
}  // namespace brendosta::ui_support

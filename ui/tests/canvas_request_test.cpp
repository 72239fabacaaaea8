/*
 * Checks how a canvas request is enlarged around the view and when a later view can still use it.
 */
#include "ui/canvas_request.h"

#include <gtest/gtest.h>

namespace brendosta::ui {
namespace {

TEST(CanvasRequest, OverscanMarginAndLimit) {
    struct Case {
        float w, h, ppp;
        std::uint32_t max_texture, margin, rw, rh;
    };
    // The requested size is the view in pixels plus the margin on both sides: 1000 + 2 * 75 =
    // 1150, and 2000 * 2 + 2 * 128 = 4256. An empty view still asks for one pixel each way.
    const Case cases[] = {
        {1000, 600, 1, 16384, 75, 1150, 750},
        {2000, 2000, 2, 16384, 128, 4256, 4256},
        {1000, 600, 1, 1100, 49, 1098, 698},  // the texture limit bounds the margin and the request
        {0, 0, 1, 16384, 0, 1, 1},
    };
    for (const auto& c : cases) {
        CanvasRequest r = canvas_request(0, 0, 1, c.w, c.h, c.ppp, c.max_texture);
        EXPECT_EQ(r.request.margin, c.margin) << c.w;
        EXPECT_EQ(r.request.width, c.rw) << c.w;
        EXPECT_EQ(r.request.height, c.rh) << c.w;
    }
    CanvasRequest r = canvas_request(500, 300, 2, 1000, 600, 1, 16384);
    EXPECT_DOUBLE_EQ(r.view_x, 250);
    // The 75-pixel margin is 37.5 document units at zoom 2.
    EXPECT_DOUBLE_EQ(r.request.origin_x, 250 - 75 / 2.0);
}

TEST(CanvasRequest, SmallPansStayCovered) {
    CanvasRequest first = canvas_request(500, 300, 1, 1000, 600, 1, 16384);
    EXPECT_TRUE(view_covered(first.request, first));
    // A pan of 10 leaves 65 of the 75 margin; the pan of 60 below leaves 15, under a quarter of it
    // (18.75).
    EXPECT_TRUE(view_covered(first.request, canvas_request(510, 300, 1, 1000, 600, 1, 16384)));
    // Within a quarter of the overscan of the edge: a new request.
    EXPECT_FALSE(view_covered(first.request, canvas_request(560, 300, 1, 1000, 600, 1, 16384)));
    EXPECT_FALSE(view_covered(first.request, canvas_request(500, 300, 1.5, 1000, 600, 1, 16384)));
}

}  // namespace
}  // namespace brendosta::ui

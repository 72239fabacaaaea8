/*
 * Draws cursors into a recording painter and checks the recorded polylines, so no window is
 * needed. Strokes come in pairs, a wide white halo and then the narrower ink over it, so even
 * indices are halos and odd ones ink.
 */
#include "ui/canvas/canvas_cursors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brendosta::ui {
namespace {

using ui_support::PaintShape;

TEST(CanvasCursors, CrosshairArmsLeaveAGapAndEachLineHasAHalo) {
    ui_support::RecordingPainter p;
    draw_canvas_cursor(p, {100, 100}, CrosshairCursor{2});
    const auto lines = p.of_kind(PaintShape::Kind::polyline);
    ASSERT_EQ(lines.size(), 12u);  // four arms and the plus, halo then ink
    EXPECT_EQ(lines[0]->width, 3.5f);
    EXPECT_EQ(lines[0]->colour, (ui_support::Colour{255, 255, 255, 255}));
    EXPECT_EQ(lines[1]->width, 1.5f);
    EXPECT_EQ(lines[1]->colour, kCursorInk);
    // The left arm runs from 8 to 2.5 units short of the pointer at x = 100, which keeps the
    // clicked point itself uncovered.
    EXPECT_EQ(lines[1]->points, (std::vector<ui_support::Point>{{92, 100}, {97.5f, 100}}));
    // Index 9 is the fifth stroke's ink: the plus's horizontal bar, 7 long and centred 10 right of
    // and 10 below the pointer.
    EXPECT_EQ(lines[9]->points, (std::vector<ui_support::Point>{{106.5f, 110}, {113.5f, 110}}));
}

TEST(CanvasCursors, RotationAtZeroIsCentredLeftAndBulgesThroughThePointer) {
    ui_support::RecordingPainter p;
    draw_canvas_cursor(p, {100, 100}, RotateCursor{0});
    const auto lines = p.of_kind(PaintShape::Kind::polyline);
    ASSERT_EQ(lines.size(), 6u);
    const auto& arc = lines[1]->points;
    ASSERT_EQ(arc.size(), 13u);
    // The middle sample is the pointer; every sample lies 11 from (89, 100).
    EXPECT_NEAR(arc[6].x, 100, 1e-4);
    EXPECT_NEAR(arc[6].y, 100, 1e-4);
    for (const auto& q : arc)
        EXPECT_NEAR(std::hypot(q.x - 89, q.y - 100), 11, 1e-3);
}

}  // namespace
}  // namespace brendosta::ui

/*
 * Checks the measuring overlay without rendering pixels. Label placement is compared as plain
 * rectangles, while the cross and the hatching are drawn into a RecordingPainter, whose shapes are
 * then picked out by kind, width and colour. The helper square builds the polygons to be hatched,
 * and hatch separates the stripes from other recorded lines.
 */
#include "ui/canvas/measure_overlay.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/dispatcher.h"

namespace brendosta::ui {
namespace {

using ui_support::PaintShape;
using ui_support::Rect;

TEST(MeasureLabels, BesideAShortLineThenFurtherOutThenBelowEverything) {
    // A 10-point line with a 40 × 16 chip: no room on it, so below (horizontal) or right (vertical).
    const MeasureLabel h{{100, 100}, {110, 100}, 40, 16};
    const MeasureLabel v{{100, 100}, {100, 110}, 40, 16};
    // The middle is (105, 100): the chip is centred on x 105 and starts 4 below the line.
    EXPECT_EQ(place_measure_labels(std::span(&h, 1), {})[0], (Rect{85, 104, 125, 120}));
    // The same 4-point distance to the right, centred on y 105.
    EXPECT_EQ(place_measure_labels(std::span(&v, 1), {})[0], (Rect{104, 97, 144, 113}));
    // A second label on the same line takes the next candidate, above.
    const MeasureLabel two[] = {h, h};
    // Labels are placed in order, and each one already placed blocks its spot for those after it.
    const auto placed = place_measure_labels(two, {});
    EXPECT_EQ(placed[1], (Rect{85, 80, 125, 96}));
    // A label that fits sits on the line's middle.
    const MeasureLabel long_line{{0, 50}, {200, 50}, 40, 16};
    EXPECT_EQ(place_measure_labels(std::span(&long_line, 1), {})[0], (Rect{80, 42, 120, 58}));
    // Every candidate taken: 4 below the lowest obstacle, centred on the middle.
    const Rect wall{-5000, -5000, 5000, 900};
    // The wall ends at y 900, so the chip starts at 904.
    EXPECT_EQ(place_measure_labels(std::span(&h, 1), std::span(&wall, 1))[0], (Rect{85, 904, 125, 920}));
}

TEST(MeasureOverlay, CoincidingPointsDrawACross) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    ASSERT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
    engine::ViewState& view = app.session.tabs[0].view;
    view.zoom = 1;
    view.width = 1000;
    view.height = 600;
    view.center_x = 500;
    view.center_y = 300;
    // A rectangle without width or height: both ends of the measurement are the point (50, 60).
    app.session.tools.overlay.guides.push_back({std::nullopt, geom::Rect{50, 60, 50, 60}, false});
    ui_support::RecordingPainter p;
    ui_support::WidgetMemory memory;
    OverlayContext ctx{
        p, nullptr,     1, ui_support::light_tokens(), ui_support::kFocusGreen, {0, 0, 1000, 600},
        0, std::nullopt};
    draw_measure_overlay(ctx, app, memory, std::nullopt);
    const auto lines = p.of_kind(PaintShape::Kind::line);
    // Exactly the two strokes of the cross, with no zero-length line beside them.
    ASSERT_EQ(lines.size(), 2u);
    // Each arm reaches 4 points from (50, 60) in both directions.
    EXPECT_EQ(lines[0]->points, (std::vector<ui_support::Point>{{46, 56}, {54, 64}}));
    EXPECT_EQ(lines[1]->points, (std::vector<ui_support::Point>{{46, 64}, {54, 56}}));
    EXPECT_EQ(lines[0]->width, 1.5f);
    EXPECT_EQ(lines[0]->colour, ui_support::light_tokens()[25]);
}

// Corners run from the top left through the top right, so index 2 is the bottom right one.
std::vector<ScreenPoint> square(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Stripes are recognised by their width alone; 1.25 is exact in binary, so comparing with ==
// works. The pointers refer to shapes held by the painter, so do not use them after p.clear().
std::vector<const PaintShape*> hatch(const ui_support::RecordingPainter& p) {
    std::vector<const PaintShape*> out;
    for (const PaintShape* s : p.of_kind(PaintShape::Kind::line))
        if (s->width == 1.25f) out.push_back(s);
    return out;
}

TEST(HatchedRegions, StripesAt45DegreesSixApartInsideOnly) {
    ui_support::RecordingPainter p;
    const std::vector<std::vector<ScreenPoint>> polys{square(0, 0, 60, 60)};
    draw_hatched_regions(p, polys, ui_support::kFocusGreen);
    const auto lines = hatch(p);
    ASSERT_FALSE(lines.empty());
    for (const PaintShape* l : lines) {
        const ui_support::Point a = l->points[0], b = l->points[1];
        for (const ui_support::Point q : {a, b}) {
            // The small tolerance absorbs float rounding where a stripe is cut at the edge.
            EXPECT_GE(q.x, -1e-3f);
            EXPECT_LE(q.x, 60 + 1e-3f);
            EXPECT_GE(q.y, -1e-3f);
            EXPECT_LE(q.y, 60 + 1e-3f);
        }
        // Along x − y = constant, on a row a multiple of 6 from the origin.
        EXPECT_NEAR(b.x - a.x, b.y - a.y, 1e-3);
        // The signed distance of the stripe from the diagonal through the origin. A stripe through
        // (0, 8.485) has 8.485 × 0.7071 = 6, the first step from the diagonal.
        const double v = (a.y - a.x) * 0.70710678;
        EXPECT_NEAR(v / 6, std::round(v / 6), 1e-3);
    }
    // The outline on top: halo then colour.
    const auto outlines = p.of_kind(PaintShape::Kind::polyline);
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_EQ(outlines[0]->width, 4);
    EXPECT_EQ(outlines[1]->width, 2);
    EXPECT_EQ(outlines[1]->colour, ui_support::kFocusGreen);
}

TEST(HatchedRegions, HolesHugeAndBrokenPolygons) {
    ui_support::RecordingPainter p;
    // Both squares run in the same direction, so the inner one is a hole because it lies inside
    // the other, not because of its winding.
    const std::vector<std::vector<ScreenPoint>> ring{square(0, 0, 60, 60), square(20, 20, 40, 40)};
    draw_hatched_regions(p, ring, ui_support::kFocusGreen);
    ASSERT_FALSE(hatch(p).empty());
    for (const PaintShape* l : hatch(p)) {
        // The stripe along the diagonal must be split at (20, 20) and (40, 40). Left whole, its
        // middle would be (30, 30), inside the hole.
        const float mx = (l->points[0].x + l->points[1].x) / 2, my = (l->points[0].y + l->points[1].y) / 2;
        EXPECT_FALSE(mx > 20.01f && mx < 39.99f && my > 20.01f && my < 39.99f) << mx << "," << my;
    }
    p.clear();
    const std::vector<std::vector<ScreenPoint>> huge{square(0, 0, 20000, 20000)};
    draw_hatched_regions(p, huge, ui_support::kFocusGreen);
    // The diagonal of about 28284 points would need some 4700 stripes at 6 apart; such a region
    // gets only its outline.
    EXPECT_TRUE(hatch(p).empty());
    EXPECT_EQ(p.of_kind(PaintShape::Kind::polyline).size(), 2u);
    p.clear();
    std::vector<std::vector<ScreenPoint>> broken{square(0, 0, 60, 60)};
    // One NaN coordinate, in the bottom right corner, is enough to drop the stripes of the region,
    // while both outline strokes are still issued.
    broken[0][2].x = NAN;
    draw_hatched_regions(p, broken, ui_support::kFocusGreen);
    EXPECT_TRUE(hatch(p).empty());
    EXPECT_EQ(p.of_kind(PaintShape::Kind::polyline).size(), 2u);
}

}  // namespace
}  // namespace brendosta::ui

/*
 * Checks how the guide grids drawn over a frame become rectangles, and how those become snapping
 * coordinates. The rectangle tests pass a grid and a frame size straight to layout_grid_rects and
 * cover stretched sections, aligned sections with an automatic count, square grids and the limits
 * on bad or huge input. The snapping test stores grids on a frame and reads the edges back in page
 * coordinates through a transform.
 */
#include <gtest/gtest.h>

#include "geom/affine.h"
#include "layout/layout_grids.h"
#include "layout/tests/fixture.h"

namespace brendosta::layout {
namespace {

using model::GridAlign;
using model::GridKind;

// Leaves visible at its default, which the snapping test relies on for the grids it expects to
// see.
model::LayoutGrid grid(GridKind kind, GridAlign align, std::uint32_t count, double size, double gutter,
                       double offset) {
    model::LayoutGrid g;
    g.kind = kind;
    g.align = align;
    g.count = count;
    g.size = size;
    g.gutter = gutter;
    g.offset = offset;
    return g;
}

TEST(LayoutGridRects, StretchedColumns) {
    // Offsets of 10 at both ends and two gutters of 20 leave 300 of 360, so each column is 100
    // wide and starts 120 after the previous one.
    const auto r = layout_grid_rects(grid(GridKind::columns, GridAlign::stretch, 3, 0, 20, 10), 360, 80);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], (geom::Rect{10, 0, 110, 80}));
    EXPECT_EQ(r[1], (geom::Rect{130, 0, 230, 80}));
    EXPECT_EQ(r[2], (geom::Rect{250, 0, 350, 80}));
    // A gutter wider than the frame leaves sections of no length.
    const auto z = layout_grid_rects(grid(GridKind::columns, GridAlign::stretch, 2, 0, 500, 0), 100, 10);
    EXPECT_EQ(z[0].x1 - z[0].x0, 0);
    // The number of sections is capped at 500, whatever count is stored.
    EXPECT_EQ(layout_grid_rects(grid(GridKind::columns, GridAlign::stretch, 10000, 0, 0, 0), 100, 10).size(),
              500u);
}

TEST(LayoutGridRects, AlignedSectionsAndAutomaticCount) {
    // A count of 0 means as many as fit: four sections take 4 x 60 + 3 x 20 = 300, a fifth would
    // need 380. The spare 50 is split, so they run from 25 to 325.
    const auto c = layout_grid_rects(grid(GridKind::columns, GridAlign::center, 0, 60, 20, 0), 350, 10);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].x0, 25);
    EXPECT_EQ(c[3].x1, 325);
    // Aligned to the far end, the offset is measured from the bottom: the last row ends at 200 - 5
    // = 195 and starts 30 higher.
    const auto rows = layout_grid_rects(grid(GridKind::rows, GridAlign::max, 2, 30, 10, 5), 100, 200);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (geom::Rect{0, 165, 100, 195}));
    const auto bad =
        layout_grid_rects(grid(GridKind::rows, GridAlign::min, 1, -3, std::nan(""), -1), 100, 200);
    EXPECT_EQ(bad[0], (geom::Rect{0, 0, 100, 60}));  // size 60, gutter and offset 0
}

TEST(LayoutGridRects, SquareGridLines) {
    // A spacing of 10 gives lines at 0, 10 and 20, since 30 lies beyond 25. The vertical lines
    // come first, then the horizontal ones, each a rectangle without thickness.
    const auto r = layout_grid_rects(grid(GridKind::grid, GridAlign::stretch, 0, 10, 0, 0), 25, 25);
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0], (geom::Rect{0, 0, 0, 25}));
    EXPECT_EQ(r[2], (geom::Rect{20, 0, 20, 25}));
    EXPECT_EQ(r[3], (geom::Rect{0, 0, 25, 0}));
    // Half-unit spacing would give 51 vertical lines. The 4 found match a spacing of 10 instead:
    // three across the width, and one for the height of 0.
    EXPECT_EQ(layout_grid_rects(grid(GridKind::grid, GridAlign::stretch, 0, 0.5, 0, 0), 25, 0).size(), 4u);
    // One line per unit over 10000 would make 10001, so the output is cut at 4000.
    EXPECT_EQ(layout_grid_rects(grid(GridKind::grid, GridAlign::stretch, 0, 1, 0, 0), 10000, -1).size(),
              4000u);
}

TEST(SnapLines, EdgesOfVisibleGridsOfUnrotatedFrames) {
    Doc d;
    const auto f = d.frame(d.page, 20, 20);
    d.at(f).extras->grids.push_back(grid(GridKind::columns, GridAlign::stretch, 3, 0, 0, 0));
    d.at(f).extras->grids.push_back(grid(GridKind::grid, GridAlign::stretch, 0, 10, 0, 0));
    model::LayoutGrid hidden = grid(GridKind::rows, GridAlign::stretch, 2, 0, 0, 0);
    hidden.visible = false;
    d.at(f).extras->grids.push_back(hidden);
    const SnapLines s = layout_grid_snap_lines(d.doc, f, geom::Affine::translate(100, 200));
    // Three columns give two edges each, while a line without thickness counts once: 6 + 3 = 9.
    // The column grid adds no y values.
    ASSERT_EQ(s.xs.size(), 9u);
    EXPECT_EQ(s.xs[0], 100);
    EXPECT_DOUBLE_EQ(s.xs[1], 100 + 20.0 / 3);
    // The square grid's values start here. They follow the column edges as they come, neither
    // sorted nor merged, so 100 appears twice.
    EXPECT_EQ(s.xs[6], 100);
    EXPECT_EQ(s.xs[8], 120);
    EXPECT_EQ(s.ys, (std::vector<double>{200, 210, 220}));

    // Half a degree is enough to drop the lines, because the edges of a turned frame are no longer
    // single x or y values.
    d.at(f).transform = geom::rotate_about_point(geom::Affine{}, 0, 0, 0.5);
    EXPECT_EQ(layout_grid_snap_lines(d.doc, f, geom::Affine{}), SnapLines{});
    EXPECT_EQ(layout_grid_snap_lines(d.doc, 555, geom::Affine{}), SnapLines{});
}

}  // namespace
}  // namespace brendosta::layout

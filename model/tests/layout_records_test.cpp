/*
 * Pins the starting values of the layout records, how a zero span is read, the two preset grids
 * and what record equality means, using small values built inside each test.
 */
#include <gtest/gtest.h>

#include <limits>

#include "model/layout_records.h"

namespace brendosta::model {
namespace {

TEST(LayoutRecords, Defaults) {
    const AutoLayout a;
    EXPECT_EQ(a.mode, LayoutMode::horizontal);
    EXPECT_EQ(a.gap, 10);
    EXPECT_EQ(a.padding, (std::array<double, 4>{10, 10, 10, 10}));
    EXPECT_TRUE(a.strokes_included);
    // The enumerator's number is the index into the name table, so the table has to keep the
    // enum's order.
    EXPECT_EQ(kContentAlignNames[static_cast<std::size_t>(a.content_align)], "auto");

    const LayoutGrid g;
    EXPECT_EQ(g.kind, GridKind::grid);
    EXPECT_EQ(g.size, 10);
    EXPECT_EQ(g.color, (Color{1, 0, 0, 0.1f}));
    EXPECT_TRUE(g.visible);

    EXPECT_EQ(GridTrack{}, (GridTrack{Sizing::fill, 1}));
}

TEST(LayoutRecords, SpansCountZeroAsOne) {
    ChildLayout c;
    EXPECT_EQ(grid_column_span_of(c), 1u);
    EXPECT_EQ(grid_row_span_of(c), 1u);
    c.grid_column_span = 3;
    c.grid_row_span = 2;
    EXPECT_EQ(grid_column_span_of(c), 3u);
    EXPECT_EQ(grid_row_span_of(c), 2u);
}

TEST(LayoutRecords, DefaultColumnAndRowGrids) {
    const LayoutGrid columns = default_columns_grid();
    EXPECT_EQ(columns,
              (LayoutGrid{GridKind::columns, 0, 5, 20, 0, GridAlign::stretch, {1, 0, 0, 0.1f}, true}));
    const LayoutGrid rows = default_rows_grid();
    EXPECT_EQ(rows, (LayoutGrid{GridKind::rows, 0, 5, 20, 0, GridAlign::stretch, {0, 0.4f, 1, 0.1f}, true}));
}

TEST(LayoutRecords, EqualityIsNumeric) {
    ChildLayout a, b;
    a.min_w = 0.0;
    b.min_w = -0.0;
    EXPECT_EQ(a, b);
    // An unset minimum is not the same as a minimum of 0, although -0.0 and 0.0 are equal.
    b.min_w.reset();
    EXPECT_NE(a, b);
    Corners c, d;
    // Both records hold NaN in the same slot and still differ, since NaN is unequal to itself.
    c.radii[2] = std::numeric_limits<double>::quiet_NaN();
    d.radii[2] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(c, d);
}

}  // namespace
}  // namespace brendosta::model

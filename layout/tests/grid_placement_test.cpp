/*
 * Checks which cell each grid item lands in, before any sizes exist. The tests set counts and
 * spans on a small fixture, pass the id list to place_grid_items, and compare the items, which
 * come back in the order of the ids, and the final row count. The cases cover automatic flow
 * around fixed cells, clamping to the column count, growth past the declared rows, and the upper
 * bounds that keep huge numbers from costing time or memory.
 */
#include <gtest/gtest.h>

#include <vector>

#include "layout/grid_placement.h"
#include "layout/tests/fixture.h"

namespace brendosta::layout {
namespace {

// Column comes first, as in GridPlacement, so {0, 1} means the second row. The defaulted
// comparison is what lets EXPECT_EQ compare whole vectors of cells.
struct Cell {
    std::size_t column, row;
    bool operator==(const Cell&) const = default;
};

// The items are plain rectangles on the page, not children of a grid frame: placement takes the
// settings and the ids separately, so no frame is needed.
struct Grid {
    Doc d;
    model::AutoLayout al;
    std::vector<model::NodeId> ids;

    Grid(std::uint32_t columns, std::uint32_t rows) {
        al.mode = model::LayoutMode::grid;
        al.grid_columns = columns;
        al.grid_rows = rows;
    }
    // The reference points into the document, so the tests finish setting its fields before they
    // add another node.
    model::ChildLayout& add() {
        ids.push_back(d.rect(d.page, 0, 0, 10, 10));
        return *d.at(ids.back()).child_layout;
    }
    // Runs the placement afresh on each call and drops the spans. Pass rows to learn the final row
    // count as well.
    std::vector<Cell> cells(std::size_t* rows = nullptr) const {
        const GridPlacements p = place_grid_items(d.doc, al, ids);
        if (rows) *rows = p.rows;
        std::vector<Cell> out;
        for (const GridPlacement& g : p.items)
            out.push_back({g.column, g.row});
        return out;
    }
};

TEST(GridPlacement, ZeroCountsActAsOneByOne) {
    Grid g(0, 0);
    // One column holds one item per row, so three items push the row count from 1 to 3.
    for (int i = 0; i < 3; ++i)
        g.add();
    std::size_t rows = 0;
    EXPECT_EQ(g.cells(&rows), (std::vector<Cell>{{0, 0}, {0, 1}, {0, 2}}));
    EXPECT_EQ(rows, 3u);
    // With nothing to place the declared 4 rows remain.
    Grid empty(3, 4);
    EXPECT_EQ(place_grid_items(empty.d.doc, empty.al, {}).rows, 4u);
}

TEST(GridPlacement, AutoItemsFlowAroundFixedOnes) {
    Grid g(3, 1);
    g.add();
    auto& fixed = g.add();
    fixed.grid_column = 1;
    fixed.grid_row = 0;
    g.add();
    g.add();
    // The third item steps over the fixed cell at column 1, and the fourth opens a second row
    // although only one was declared.
    EXPECT_EQ(g.cells(), (std::vector<Cell>{{0, 0}, {1, 0}, {2, 0}, {0, 1}}));
}

TEST(GridPlacement, ClampingSpansAndOverlaps) {
    Grid g(3, 1);
    // A start of 5 with a span of 2 is pulled back to 3 - 2 = 1, so that the whole span stays
    // inside the three columns.
    auto& far = g.add();
    far.grid_column = 5;
    far.grid_column_span = 2;
    auto& wide = g.add();
    wide.grid_column_span = 9;
    // Both items ask for the same cell in row 4. Neither is moved, and the grid grows to 4 + 1 = 5
    // rows to hold them.
    auto& a = g.add();
    a.grid_column = 2;
    a.grid_row = 4;
    auto& b = g.add();
    b.grid_column = 2;
    b.grid_row = 4;
    const GridPlacements p = place_grid_items(g.d.doc, g.al, g.ids);
    EXPECT_EQ(p.items[0].column, 1u);  // clamped to columns - span
    EXPECT_EQ(p.items[1].column_span, 3u);
    EXPECT_EQ(p.items[2], (GridPlacement{g.ids[2], 2, 4, 1, 1}));
    EXPECT_EQ(p.items[3], (GridPlacement{g.ids[3], 2, 4, 1, 1}));  // overlapping is allowed
    EXPECT_EQ(p.rows, 5u);
}

TEST(GridPlacement, SpanAtRowEndMovesToNextRow) {
    Grid g(3, 1);
    g.add();
    // The span of 2 exactly fits columns 1 and 2 beside the first item. Row 0 is then full, so the
    // last item starts row 1.
    g.add().grid_column_span = 2;
    g.add();
    EXPECT_EQ(g.cells(), (std::vector<Cell>{{0, 0}, {1, 0}, {0, 1}}));
}

TEST(GridPlacement, RowOnlyAndColumnOnlyItems) {
    Grid g(2, 1);
    // Fills row 0 completely, which the three items below depend on.
    for (int c = 0; c < 2; ++c) {
        auto& f = g.add();
        f.grid_column = c;
        f.grid_row = 0;
    }
    g.add().grid_row = 0;     // its row is full: column 0, overlapping
    g.add().grid_column = 1;  // first free row of column 1
    g.ids.push_back(9999);    // missing from the document: automatic, spans 1
    const GridPlacements p = place_grid_items(g.d.doc, g.al, g.ids);
    EXPECT_EQ((Cell{p.items[2].column, p.items[2].row}), (Cell{0, 0}));
    EXPECT_EQ((Cell{p.items[3].column, p.items[3].row}), (Cell{1, 1}));
    // Column 0 of row 1 is the first free cell, as the column-only item took column 1 of that row.
    EXPECT_EQ(p.items[4], (GridPlacement{9999, 0, 1, 1, 1}));
}

TEST(GridPlacement, HugeSpansAndCountsStayBounded) {
    // Counts and spans are limited to 1000 and positions to 999; without such limits these values
    // would ask for an enormous grid.
    Grid g(4000000000u, 4000000000u);
    auto& tall = g.add();
    tall.grid_row_span = 4000000000u;
    tall.grid_column_span = 4000000000u;
    auto& deep = g.add();
    deep.grid_row = 3999999999u;
    deep.grid_column = 3999999999u;
    // Each of these needs a whole free row, but the first item already covers all 1000 x 1000
    // cells, so the search must give up instead of adding rows.
    for (int i = 0; i < 50; ++i)
        g.add().grid_column_span = 1000;
    const GridPlacements p = place_grid_items(g.d.doc, g.al, g.ids);
    EXPECT_EQ(p.items[0], (GridPlacement{g.ids[0], 0, 0, 1000, 1000}));
    EXPECT_EQ(p.items[1].row, 999u);
    EXPECT_EQ(p.items[1].column, 999u);
    // The grid is full: later items pile onto the last row.
    EXPECT_EQ(p.items[2].row, 999u);
    EXPECT_EQ(p.items[51].row, 999u);
    EXPECT_EQ(p.rows, 1000u);
}

}  // namespace
}  // namespace brendosta::layout

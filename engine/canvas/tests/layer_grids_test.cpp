/*
 * Checks when selected layers count as a regular grid and which rows, columns, gaps and cells are
 * then reported. Each case fills its own document, and refusal is an empty result.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/canvas/layer_grids.h"
#include "engine/new_file.h"
#include "geom/bezier.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

struct Grid {
    // The ids keep the order of adding, so a test can name a layer by its index.
    model::Document doc = new_file_document(std::string("d"));
    std::vector<NodeId> ids;
    void add(double x, double y) {
        ids.push_back(*model::add_new_node(doc, doc.pages[0], model::Rectangle{}, "r", x, y, 10, 10));
    }
};

TEST(LayerGrids, SelectionGrids) {
    Grid two_by_two;
    two_by_two.add(0, 0);
    two_by_two.add(20, 0);
    two_by_two.add(0, 25);
    two_by_two.add(20, 25);
    auto g = detect_selection_grid(two_by_two.doc, two_by_two.ids);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->rows, 2u);
    EXPECT_EQ(g->columns, 2u);
    // Gaps run from edge to edge: 20 - 10 across and 25 - 10 down.
    EXPECT_EQ(g->column_gap, 10);
    EXPECT_EQ(g->row_gap, 15);
    // Cells are keyed row first: the third layer, at (0, 25), is in the second row's first column.
    EXPECT_EQ(g->cells.at({1, 0}), two_by_two.ids[2]);

    Grid off;
    off.add(0, 0);
    off.add(20, 0);
    off.add(0, 25);
    // A shift of 0.02 makes the second row's gap 10.02 against 10, enough to refuse the grid.
    off.add(20.02, 25);
    EXPECT_FALSE(detect_selection_grid(off.doc, off.ids));

    Grid row;
    row.add(0, 0);
    // The steps of 3 are less than the height of 10, so all three layers overlap vertically and
    // form one row.
    row.add(20, 3);
    row.add(40, 6);
    auto r = detect_selection_grid(row.doc, row.ids);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->columns, 3u);
    EXPECT_EQ(r->rows, 1u);

    Grid stacked;  // two layers in one cell
    stacked.add(0, 0);
    stacked.add(2, 2);
    EXPECT_FALSE(detect_selection_grid(stacked.doc, stacked.ids));
    Grid one;
    one.add(0, 0);
    EXPECT_FALSE(detect_selection_grid(one.doc, one.ids));
}

}  // namespace
}  // namespace brendosta::engine

/*
 * Checks how arrow moves reorder the children of an auto-layout frame and where a drop would land
 * among them. The arrow tests call auto_layout_arrow_move and read the child order or the explicit
 * grid cells back from the document. Their calls build on one another, so each expectation depends
 * on the order left by the moves before it. The drop tests compare an insertion index with the
 * line that marks it.
 */
#include <gtest/gtest.h>

#include "engine/canvas/auto_layout_moves.h"
#include "engine/canvas/drop_placement.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Children are 40 by 40 and start 50 apart, leaving gaps of 10, down the frame for a vertical
// layout and along x for the other modes, the grid included.
struct Stack {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "P");
    NodeId frame = 0;
    std::vector<NodeId> kids;
    Stack(model::LayoutMode mode, std::size_t n, bool wrap = false) {
        frame = *model::add_new_node(doc, page, model::Frame{}, "F", 0, 0, 500, 500);
        model::AutoLayout l;
        l.mode = mode;
        l.wrap = wrap;
        l.grid_columns = 3;
        model::node_mut(doc, frame)->layout = l;
        for (std::size_t i = 0; i < n; ++i) {
            double at = static_cast<double>(i) * 50;
            bool vertical = mode == model::LayoutMode::vertical;
            kids.push_back(*model::add_new_node(doc, frame, model::Rectangle{}, "c", vertical ? 0 : at,
                                                vertical ? at : 0, 40, 40));
        }
    }
    std::vector<NodeId> order() const { return model::node_by_id(doc, frame)->children; }
};

TEST(ArrowMoves, StackSwapsAsABlock) {
    Stack s(model::LayoutMode::horizontal, 3);
    const NodeId a = s.kids[0], b = s.kids[1], c = s.kids[2];
    std::vector<NodeId> moved{b, c};
    // The first flag picks the horizontal axis and the second the forward direction, so this moves
    // b and c together towards the start, past a.
    EXPECT_EQ(auto_layout_arrow_move(s.doc, s.frame, moved, true, false), true);
    EXPECT_EQ(s.order(), (std::vector<NodeId>{b, c, a}));
    // At the start already; no neighbouring container to hop into.
    EXPECT_EQ(auto_layout_arrow_move(s.doc, s.frame, moved, true, false), false);
    // Across the axis without wrap: never a reorder.
    EXPECT_EQ(auto_layout_arrow_move(s.doc, s.frame, moved, false, true), false);
}

TEST(ArrowMoves, GridCells) {
    Stack s(model::LayoutMode::grid, 3);
    const NodeId a = s.kids[0], b = s.kids[1];
    std::vector<NodeId> first{a};
    EXPECT_EQ(auto_layout_arrow_move(s.doc, s.frame, first, true, true), true);
    EXPECT_EQ(s.order(), (std::vector<NodeId>{b, a, s.kids[2]}));
    // The last column: nothing to the right.
    std::vector<NodeId> last{s.kids[2]};
    EXPECT_EQ(auto_layout_arrow_move(s.doc, s.frame, last, true, true), false);
    // An occupant with an explicit cell trades places explicitly.
    model::ChildLayout cl;
    // The order is now b, a, c, so a already sits in column 1 and this only pins it there. When b
    // then moves right, both end up with explicit cells: a in column 0 and b in column 1.
    cl.grid_column = 1;
    cl.grid_row = 0;
    model::node_mut(s.doc, a)->child_layout = cl;
    std::vector<NodeId> mover{b};
    EXPECT_EQ(auto_layout_arrow_move(s.doc, s.frame, mover, true, true), true);
    EXPECT_EQ(model::node_by_id(s.doc, a)->child_layout->grid_column, 0u);
    EXPECT_EQ(model::node_by_id(s.doc, b)->child_layout->grid_column, 1u);
}

TEST(DropPosition, VerticalStack) {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "P");
    NodeId f = *model::add_new_node(doc, page, model::Frame{}, "F", 0, 0, 100, 200);
    model::AutoLayout l;
    l.mode = model::LayoutMode::vertical;
    model::node_mut(doc, f)->layout = l;
    for (double y : {0.0, 50.0, 100.0})
        (void)model::add_new_node(doc, f, model::Rectangle{}, "c", 0, y, 100, 40);
    auto mid = drop_position_in(doc, f, 10, 60, {});
    ASSERT_TRUE(mid);
    EXPECT_EQ(mid->index, 1u);
    EXPECT_EQ(mid->line, (geom::Rect{0, 48, 100, 48}));
    auto end = drop_position_in(doc, f, 10, 200, {});
    EXPECT_EQ(end->index, 3u);
    EXPECT_EQ(end->line, (geom::Rect{0, 142, 100, 142}));
    // The page has no auto layout, so there is no position to give.
    EXPECT_FALSE(drop_position_in(doc, page, 0, 0, {}));
}

TEST(DropPosition, WrappedLines) {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "P");
    std::vector<NodeId> ids;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {50.0, 0.0}, {0.0, 50.0}, {50.0, 50.0}})
        ids.push_back(*model::add_new_node(doc, page, model::Rectangle{}, "c", x, y, 40, 40));
    auto lines = layout_lines(doc, ids, false);
    ASSERT_EQ(lines.size(), 2u);
    // The index counts through the whole list and doesn't restart per line, so the second row
    // begins at 2.
    EXPECT_EQ(lines[1].front().index, 2u);
}

}  // namespace
}  // namespace brendosta::engine

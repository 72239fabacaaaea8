/*
 * Checks where a dragged or placed layer ends up: the container under the pointer, the index and
 * marker line among its flow children, the grid cell, the parent during a drag and the instance
 * that takes a placement. Most tests build a small page and ask about points in page coordinates.
 * One compares the indexed search with the full walk over a crowded page, switching the index off
 * and on between calls. The last tests cover the handle points of a selection and the spacing used
 * for tidying.
 */
#include "engine/canvas/drop_placement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/hit_index.h"
#include "model/tree.h"

namespace brendosta::engine::placement {
namespace {

struct Doc {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "P");
    NodeId add(NodeId parent, model::NodeKind kind, double x, double y, double w, double h) {
        return *model::add_new_node(doc, parent, std::move(kind), "n", x, y, w, h);
    }
    // Other settings keep their defaults, which the grid test below depends on for its padding,
    // gap and tracks.
    void stack(NodeId id, model::LayoutMode mode, bool wrap = false) {
        model::AutoLayout l;
        l.mode = mode;
        l.wrap = wrap;
        model::node_mut(doc, id)->layout = l;
    }
};

TEST(DropPlacement, SkippedChildrenAndMovedLayers) {
    Doc d;
    const NodeId f = d.add(d.page, model::Frame{}, 0, 0, 100, 300);
    d.stack(f, model::LayoutMode::vertical);
    std::vector<NodeId> kids;
    for (double y : {0.0, 50.0, 100.0, 150.0})
        kids.push_back(d.add(f, model::Rectangle{}, 0, y, 100, 40));
    model::node_mut(d.doc, kids[1])->visible = false;
    model::ChildLayout absolute;
    absolute.absolute = true;
    model::node_mut(d.doc, kids[2])->child_layout = absolute;
    // Below the hidden and the absolute child: the next flow child is the last one, counted at its place.
    auto p = drop_position_in(d.doc, f, 10, 120, {});
    ASSERT_TRUE(p);
    // The index refers to the full child list, so the hidden and the absolute child still count
    // and the last child is at 3. The line lies 2 above its top at 150.
    EXPECT_EQ(p->index, 3u);
    EXPECT_EQ(p->line, (geom::Rect{0, 148, 100, 148}));
    // The moved layer is taken out of the count.
    std::vector<NodeId> moved{kids[0]};
    p = drop_position_in(d.doc, f, 10, 120, moved);
    // The index is the place after the moved layer has been removed: kids[0] came before, so 3
    // becomes 2. Past the end it is 3, the number of children left.
    EXPECT_EQ(p->index, 2u);
    p = drop_position_in(d.doc, f, 10, 400, moved);
    EXPECT_EQ(p->index, 3u);
    // Only the moved layer was in flow: no line.
    const NodeId g = d.add(d.page, model::Frame{}, 300, 0, 100, 100);
    d.stack(g, model::LayoutMode::vertical);
    const NodeId only = d.add(g, model::Rectangle{}, 0, 0, 50, 50);
    std::vector<NodeId> alone{only};
    p = drop_position_in(d.doc, g, 310, 10, alone);
    // A frame whose flow children are all being moved still accepts the drop at index 0, but no
    // child is left to draw a line beside.
    EXPECT_EQ(p, (DropPosition{0, std::nullopt}));
}

// A page of many layers is asked through the hit index: what a drag finds under the pointer is what the
// walk over every layer finds, with frames, groups, strokes, rotated, hidden, locked and dragged layers.
TEST(DropPlacement, ContainerUnderThePointerIsTheWalksOne) {
    Doc d;
    std::vector<NodeId> dragged;
    for (int i = 0; i < 60; ++i) {
        // Layers start 30 apart, eight to a row. Some are larger than that step, so neighbours
        // overlap and the stacking order matters.
        const double x = (i % 8) * 30.0, y = (i / 8) * 30.0;
        NodeId id = 0;
        switch (i % 5) {
            case 0:
                id = d.add(d.page, model::Frame{}, x, y, 40, 25);
                // The ellipse reaches to 55 in a frame 40 wide, so part of it lies outside its
                // parent.
                d.add(id, model::Ellipse{}, 5, 5, 50, 10);
                break;
            case 1: {
                id = d.add(d.page, model::Group{}, x, y, 20, 20);
                d.add(id, model::Rectangle{}, 0, 0, 20, 20);
                break;
            }
            case 2:
                id = d.add(d.page, model::Rectangle{}, x, y, 12, 30);
                // Setting the transform replaces the placement from add, so the translation is
                // repeated here. Without it these layers would all pile up at the page's origin.
                model::node_mut(d.doc, id)->transform =
                    geom::Affine::translate(x, y) * geom::Affine::rotate(0.5);
                break;
            default:
                id = d.add(d.page, model::Line{}, x, y, 25, 0);
        }
        // The steps 7, 11 and 13 share no factor with the 5 kinds, so hidden, locked and dragged
        // layers occur among each kind.
        if (i % 7 == 3) model::node_mut(d.doc, id)->visible = false;
        if (i % 11 == 4) model::node_mut(d.doc, id)->locked = true;
        if (i % 13 == 6) dragged.push_back(id);
    }
    for (double y = -5; y < 250; y += 3.5) {
        for (double x = -5; x < 260; x += 3.5) {
            const auto indexed = drop_container_at(d.doc, d.page, x, y, dragged);
            model::set_hit_index_enabled(false);
            const auto walked = drop_container_at(d.doc, d.page, x, y, dragged);
            // The index has to be back on before the assertion: a failing ASSERT_EQ returns from
            // the test at once and would leave it off for the tests that run afterwards.
            model::set_hit_index_enabled(true);
            ASSERT_EQ(indexed, walked) << x << ", " << y;
        }
    }
}

// Indices count through both rows, so the second row starts at 2. A line spans the height of its
// row and stands 2 before the next child or 2 past the last: 50 - 2 = 48 and 90 + 2 = 92.
TEST(DropPlacement, WrappedRowsPickTheNearerLine) {
    Doc d;
    const NodeId f = d.add(d.page, model::Frame{}, 0, 0, 200, 200);
    d.stack(f, model::LayoutMode::horizontal, true);
    // Two rows: y 0-40 and y 60-100, two children each.
    for (auto [x, y] : {std::pair{0.0, 0.0}, {50.0, 0.0}, {0.0, 60.0}, {50.0, 60.0}})
        d.add(f, model::Rectangle{}, x, y, 40, 40);
    struct Case {
        double x, y;
        std::size_t index;
        geom::Rect line;
    };
    for (const Case& c : {
             Case{10, 150, 2, {-2, 60, -2, 100}},   // below the second row
             Case{200, 150, 4, {92, 60, 92, 100}},  // past its end
             Case{60, 45, 1, {48, 0, 48, 40}},      // nearer the first row
             Case{60, 50, 1, {48, 0, 48, 40}},      // halfway: the upper row
             Case{60, 56, 3, {48, 60, 48, 100}},    // nearer the second
             Case{100, 10, 2, {92, 0, 92, 40}},     // end of the first row: before the second row's first
         }) {
        auto p = drop_position_in(d.doc, f, c.x, c.y, {});
        ASSERT_TRUE(p);
        EXPECT_EQ(p->index, c.index) << c.x << "," << c.y;
        EXPECT_EQ(p->line, c.line) << c.x << "," << c.y;
    }
}

TEST(DropPlacement, TargetWithoutAutoLayout) {
    Doc d;
    const NodeId f = d.add(d.page, model::Frame{}, 0, 0, 100, 100);
    const NodeId s = d.add(d.page, model::Frame{}, 200, 0, 100, 100);
    d.stack(s, model::LayoutMode::horizontal);
    // A frame without auto layout is a target but has no insertion position, and a point off every
    // frame targets the page.
    EXPECT_EQ(drop_target_at(d.doc, d.page, 50, 50), (DropTarget{f, std::nullopt}));
    EXPECT_EQ(drop_target_at(d.doc, d.page, 500, 50), (DropTarget{d.page, std::nullopt}));
    const DropTarget into = drop_target_at(d.doc, d.page, 250, 50);
    EXPECT_EQ(into.target, s);
    ASSERT_TRUE(into.position);
    // An empty auto-layout frame still gives a position, at index 0.
    EXPECT_EQ(into.position->index, 0u);
    // Hidden and locked frames are passed over.
    model::node_mut(d.doc, f)->locked = true;
    EXPECT_EQ(drop_target_at(d.doc, d.page, 50, 50).target, d.page);
}

TEST(DropPlacement, DraggingOutOfAFrame) {
    Doc d;
    const NodeId outer = d.add(d.page, model::Frame{}, 0, 0, 400, 400);
    const NodeId plain = d.add(outer, model::Frame{}, 100, 100, 100, 100);
    const NodeId stack = d.add(outer, model::Frame{}, 250, 100, 100, 100);
    d.stack(stack, model::LayoutMode::vertical);
    const NodeId a = d.add(plain, model::Rectangle{}, 10, 10, 20, 20);
    const NodeId b = d.add(stack, model::Rectangle{}, 10, 10, 20, 20);
    std::vector<NodeId> da{a}, db{b};
    EXPECT_EQ(drag_target_parent(d.doc, d.page, 150, 150, da), plain);
    // A frame without auto layout lets go at its edge; an auto-layout one 8 units past it.
    EXPECT_EQ(drag_target_parent(d.doc, d.page, 203, 150, da), outer);
    EXPECT_EQ(drag_target_parent(d.doc, d.page, 355, 150, db), stack);
    // The frame starts at 250, so 242 is exactly 8 outside and still counts. At 359 the pointer is
    // 9 past the right edge and the layer goes to the frame around it.
    EXPECT_EQ(drag_target_parent(d.doc, d.page, 242, 150, db), stack);
    EXPECT_EQ(drag_target_parent(d.doc, d.page, 359, 150, db), outer);
    // Off every layer: the page.
    EXPECT_EQ(drag_target_parent(d.doc, d.page, 900, 900, da), d.page);
    // Over another frame the drag moves on to it.
    EXPECT_EQ(drag_target_parent(d.doc, d.page, 260, 150, da), stack);
    // A layer in a group is not kept by the group.
    const NodeId group = d.add(outer, model::Group{}, 0, 0, 10, 10);
    const NodeId c = d.add(group, model::Rectangle{}, 0, 0, 10, 10);
    std::vector<NodeId> dc{c};
    // The group covers 0 to 10 and the pointer is at 20. The parent becomes the frame that holds
    // the group, never the group itself.
    EXPECT_EQ(drag_target_parent(d.doc, d.page, 20, 20, dc), outer);
}

TEST(DropPlacement, GridCellNearestTrack) {
    Doc d;
    const NodeId f = d.add(d.page, model::Frame{}, 100, 100, 200, 200);
    d.stack(f, model::LayoutMode::grid);
    // Padding 10, gap 10, two fill tracks each way: 10-95 and 105-190.
    struct Case {
        double x, y;
        std::uint32_t column, row;
    };
    // On the page the tracks are 110-195 and 205-290 each way. Points outside the frame go to the
    // nearest track, and 200, equally far from both, goes to the first.
    for (const Case& c : {Case{0, 0, 0, 0}, Case{600, 150, 1, 0}, Case{150, 600, 0, 1}, Case{200, 200, 0, 0},
                          Case{206, 120, 1, 0}}) {
        auto cell = grid_cell_at(d.doc, f, c.x, c.y);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->column, c.column) << c.x;
        EXPECT_EQ(cell->row, c.row) << c.y;
    }
    auto cell = grid_cell_at(d.doc, f, 0, 0);
    // The cell's bounds are in page coordinates: the frame's 100 is added to the track from 10 to
    // 95.
    EXPECT_EQ(cell->bounds, (geom::Rect{110, 110, 195, 195}));
    const NodeId plain = d.add(d.page, model::Frame{}, 0, 0, 10, 10);
    EXPECT_FALSE(grid_cell_at(d.doc, plain, 0, 0));
}

TEST(DropPlacement, NestedInstances) {
    Doc d;
    const NodeId set = d.add(d.page, model::ComponentSet{}, 1000, 0, 300, 300);
    model::node_mut(d.doc, set)->name = "Buttons";
    const NodeId in_set = d.add(set, model::Component{}, 0, 0, 100, 100);
    const NodeId loose = d.add(d.page, model::Component{}, 1500, 0, 100, 100);
    const NodeId outer = d.add(d.page, model::Instance{in_set, {}}, 0, 0, 200, 200);
    const NodeId inner = d.add(outer, model::Instance{loose, {}}, 10, 10, 100, 100);
    d.add(inner, model::Rectangle{}, 10, 10, 50, 50);
    // Without further conditions the deepest instance under the point wins, not the rectangle
    // inside it.
    EXPECT_EQ(placement_parent_at(d.doc, d.page, 30, 30, std::nullopt, std::nullopt), inner);
    // A set name prefers the instance whose main component belongs to that set, which is outer
    // through in_set. A name that matches none, as below, falls back to the deepest instance.
    EXPECT_EQ(placement_parent_at(d.doc, d.page, 30, 30, "Buttons", std::nullopt), outer);
    EXPECT_EQ(placement_parent_at(d.doc, d.page, 30, 30, "Other", std::nullopt), inner);
    EXPECT_EQ(placement_parent_at(d.doc, d.page, 30, 30, std::nullopt, inner), outer);
    // The last argument excludes an instance along with what it holds: leaving out inner still
    // offers outer, but leaving out outer leaves nothing.
    EXPECT_EQ(placement_parent_at(d.doc, d.page, 30, 30, std::nullopt, outer), std::nullopt);
    EXPECT_EQ(placement_parent_at(d.doc, d.page, 900, 900, std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(component_set_name(d.doc, in_set), "Buttons");
    EXPECT_EQ(component_set_name(d.doc, loose), std::nullopt);
}

TEST(DropPlacement, HandlePointsOfARotatedLayer) {
    Doc d;
    const NodeId r = d.add(d.page, model::Rectangle{}, 0, 0, 100, 50);
    // This maps (x, y) to (100 - y, x).
    model::node_mut(d.doc, r)->transform =
        geom::Affine{0, 1, -1, 0, 100, 0};  // a quarter turn about (100, 0)
    std::vector<NodeId> ids{r};
    auto pts = selection_handle_points(d.doc, ids);
    ASSERT_TRUE(pts);
    // The order is the four corners from the layer's own top left, then the middles of the top,
    // right, bottom and left edges, then the centre. It follows the layer and not the page, so the
    // own top right (100, 0) comes second, at (100, 100).
    const std::array<geom::Point, 9> want = {geom::Point{100, 0}, {100, 100}, {50, 100}, {50, 0}, {100, 50},
                                             {75, 100},           {50, 50},   {75, 0},   {75, 50}};
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_NEAR((*pts)[i].x, want[i].x, 1e-9) << i;
        EXPECT_NEAR((*pts)[i].y, want[i].y, 1e-9) << i;
    }
    EXPECT_FALSE(selection_handle_points(d.doc, {}));
}

TEST(DropPlacement, TidySpacing) {
    std::vector<std::vector<LineEntry>> line{{{0, 0, 0, 50, 10}, {1, 70, 0, 120, 10}, {2, 140, 0, 190, 10}}};
    // Both gaps are 20: 70 - 50 and 140 - 120.
    EXPECT_EQ(tidy_spacing(line), 20);
    std::vector<std::vector<LineEntry>> overlap{{{0, 0, 0, 50, 10}, {1, 20, 0, 70, 10}}};
    // The second layer starts 30 before the first ends. An overlap yields a spacing of 10, not a
    // negative one.
    EXPECT_EQ(tidy_spacing(overlap), 10);
}

}  // namespace
}  // namespace brendosta::engine::placement

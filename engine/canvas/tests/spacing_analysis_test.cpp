#include "engine/canvas/spacing_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <random>

#include "engine/canvas/selection_reorder.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

struct Layers {
    model::Document doc = model::new_document("Doc");
    NodeId page = model::add_page(doc, "Page 1");
    NodeId add(double x, double y, double w, double h) {
        return *model::add_new_node(doc, page, model::Rectangle{}, "r", x, y, w, h);
    }
};

TEST(SpacingAnalysis, ColumnsShareAnEdgeOrCentre) {
    Layers l;
    // Two columns: a and b share a centre line (x 5), c stands apart; all in one band across.
    NodeId a = l.add(0, 0, 10, 10);
    NodeId b = l.add(2, 20, 6, 10);
    NodeId c = l.add(30, 5, 10, 10);
    const SelectionSpacing s = selection_spacing_analysis(l.doc, std::vector<NodeId>{c, b, a});
    ASSERT_TRUE(s.x);
    ASSERT_EQ(s.x->groups.size(), 2u);
    EXPECT_EQ(s.x->groups[0].members, (std::vector<NodeId>{a, b}));
    EXPECT_EQ(s.x->first_gap, 20);
    EXPECT_TRUE(s.x->regular);
    // Rows: the y ranges 0..10, 20..30 and 5..15 share no band across every row.
    EXPECT_FALSE(s.y);
    const std::vector<AxisDelta> moves = spacing_offsets(s.x->groups, SpacingAxis::x, 5);
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[2].id, c);
    EXPECT_EQ(moves[2].delta, -15);
}

// The groups as the first matching group in order of creation gives them, by a walk over every group.
std::vector<std::vector<NodeId>> groups_by_walk(std::vector<BoundsRecord> records, SpacingAxis axis) {
    const auto lo = [&](const geom::Rect& r, SpacingAxis a) { return a == SpacingAxis::x ? r.x0 : r.y0; };
    const auto hi = [&](const geom::Rect& r, SpacingAxis a) { return a == SpacingAxis::x ? r.x1 : r.y1; };
    const SpacingAxis across = axis == SpacingAxis::x ? SpacingAxis::y : SpacingAxis::x;
    std::stable_sort(records.begin(), records.end(), [&](const BoundsRecord& a, const BoundsRecord& b) {
        return std::strong_order(lo(a.box, across), lo(b.box, across)) < 0;
    });
    std::vector<std::pair<geom::Rect, SpacingGroup>> groups;
    for (const BoundsRecord& r : records) {
        const double mn = lo(r.box, axis), mx = hi(r.box, axis), mid = (mn + mx) / 2;
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) {
            const double gmn = lo(g.first, axis), gmx = hi(g.first, axis);
            return std::abs(gmn - mn) <= 0.01 || std::abs(gmx - mx) <= 0.01 ||
                   std::abs((gmn + gmx) / 2 - mid) <= 0.01;
        });
        if (it == groups.end())
            groups.push_back({r.box, SpacingGroup{{r.id}, r.box}});
        else {
            it->second.members.push_back(r.id);
            it->second.box = it->second.box.union_with(r.box);
        }
    }
    std::stable_sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
        return std::strong_order(lo(a.second.box, axis), lo(b.second.box, axis)) < 0;
    });
    std::vector<std::vector<NodeId>> out;
    for (auto& g : groups)
        out.push_back(g.second.members);
    return out;
}

// Boxes on a coarse grid of positions along the axis (so that edges and centres often meet within the
// tolerance, and sometimes just outside it), all sharing a band across, grouped as the walk over every
// group does.
TEST(SpacingAnalysis, GroupsAreThoseOfAWalkOverEveryGroup) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> cell(0, 40), size(1, 6), jitter(-2, 2), band(0, 4);
    for (int round = 0; round < 200; ++round) {
        for (SpacingAxis axis : {SpacingAxis::x, SpacingAxis::y}) {
            std::vector<BoundsRecord> records;
            const int n = 2 + round % 60;
            for (int i = 0; i < n; ++i) {
                const double along = cell(random) * 5 + jitter(random) * 0.006, length = size(random) * 5;
                const double across = band(random), depth = 5 + size(random);
                const geom::Rect box = axis == SpacingAxis::x
                                           ? geom::Rect{along, across, along + length, across + depth}
                                           : geom::Rect{across, along, across + depth, along + length};
                records.push_back({NodeId(i + 1), box});
            }
            const auto expected = groups_by_walk(records, axis);
            const auto got = axis_spacing_analysis(records, axis);
            if (expected.size() < 2) {
                EXPECT_FALSE(got);
                continue;
            }
            ASSERT_TRUE(got) << "round " << round;
            std::vector<std::vector<NodeId>> groups;
            for (const SpacingGroup& g : got->groups)
                groups.push_back(g.members);
            EXPECT_EQ(groups, expected) << "round " << round;
        }
    }
}

TEST(SpacingAnalysis, GapsWithinTheToleranceAreEven) {
    Layers l;
    // Three equal squares in a row, gaps 10 and 10.005; vertically they are one group.
    NodeId a = l.add(0, 0, 10, 10);
    NodeId b = l.add(20, 0, 10, 10);
    NodeId c = l.add(40.005, 0, 10, 10);
    const SelectionSpacing s = selection_spacing_analysis(l.doc, std::vector<NodeId>{a, b, c});
    ASSERT_TRUE(s.x);
    EXPECT_TRUE(s.x->regular);
    EXPECT_EQ(s.x->first_gap, 10);
    EXPECT_EQ(s.x->groups.size(), 3u);
    EXPECT_FALSE(s.y);
    // 0.02 off is uneven.
    model::node_mut(l.doc, c)->transform.e = 40.02;
    const SelectionSpacing uneven = selection_spacing_analysis(l.doc, std::vector<NodeId>{a, b, c});
    ASSERT_TRUE(uneven.x);
    EXPECT_FALSE(uneven.x->regular);
}

TEST(SpacingAnalysis, DisqualifiedSelectionsHaveNoAxes) {
    Layers l;
    NodeId a = l.add(0, 0, 10, 10);
    NodeId b = l.add(20, 0, 10, 10);
    NodeId thin = l.add(40, 0, 0.005, 10);
    NodeId frame = *model::add_new_node(l.doc, l.page, model::Frame{}, "F", 0, 100, 100, 100);
    NodeId inside = *model::add_new_node(l.doc, frame, model::Rectangle{}, "r", 0, 0, 10, 10);
    model::node_mut(l.doc, b)->locked = true;
    for (const std::vector<NodeId>& ids : {std::vector<NodeId>{a}, std::vector<NodeId>{a, b},
                                           std::vector<NodeId>{a, thin}, std::vector<NodeId>{a, inside}}) {
        const SelectionSpacing s = selection_spacing_analysis(l.doc, ids);
        EXPECT_FALSE(s.x);
        EXPECT_FALSE(s.y);
    }
}

TEST(GridReorder, ColumnWidthsFollowTheCellsAfterTheMove) {
    Layers l;
    // A 2 x 2 grid with gaps 10: the left column 30 wide, the right one 10.
    NodeId a = l.add(0, 0, 30, 10);
    NodeId b = l.add(40, 0, 10, 10);
    NodeId c = l.add(0, 20, 30, 10);
    NodeId d = l.add(40, 20, 10, 10);
    auto grid = detect_grid_layout(l.doc, std::vector<NodeId>{d, c, b, a});
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->columns, 2u);
    EXPECT_EQ(grid->rows, 2u);
    EXPECT_EQ(grid->cells[0].id, a);
    EXPECT_EQ(grid->cells[3].id, d);
    auto placed = reorder_cells(*grid, a, b, true);
    ASSERT_TRUE(placed);
    // b and a swap: the left column is now 30 wide only because of c.
    ASSERT_EQ(placed->size(), 4u);
    EXPECT_EQ((*placed)[0].id, b);
    EXPECT_EQ((*placed)[0].x, 0);
    EXPECT_EQ((*placed)[1].id, a);
    EXPECT_EQ((*placed)[1].x, 40);
    EXPECT_FALSE(reorder_cells(*grid, a, 999, false));
    // One layer out of line breaks the grid.
    model::node_mut(l.doc, d)->transform.e = 41;
    EXPECT_FALSE(detect_grid_layout(l.doc, std::vector<NodeId>{a, b, c, d}));
}

}  // namespace
}  // namespace brendosta::engine

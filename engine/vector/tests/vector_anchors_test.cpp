/*
 * Runs vector_anchor_points over a small rectangle drawn as a vector and compares the exact
 * points, their order and the budget left. The layer sits at (100, 50), so the expected values
 * also show that local points are moved onto the page. Further cases bend a side, exclude a
 * vertex, spend the budget, damage the network and pass layers that are not vectors.
 */
#include "engine/vector/vector_anchors.h"

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

// A 10 × 20 rectangle as a vector at (100, 50): four corners and four straight sides.
struct VectorDoc : DocBuilder {
    NodeId id = 0;
    VectorDoc() {
        model::Vector v;
        for (geom::Point p : {geom::Point{0, 0}, {10, 0}, {10, 20}, {0, 20}})
            v.network.vertices.push_back(model::new_vertex(p));
        for (std::uint64_t i = 0; i < 4; ++i)
            v.network.segments.push_back({i, (i + 1) % 4, {}, {}});
        id = add(std::move(v), "V", 100, 50, 10, 20);
    }
    model::VectorNetwork& net() { return std::get<model::Vector>(node(id).kind).network; }
};

struct Out {
    std::vector<SnapCandidate> xs, ys;
    std::vector<geom::Point> points;
};

// Passing `out` gives access to the two line lists as well. The lists are appended to, so a reused
// `out` would return the earlier points too.
std::vector<geom::Point> anchors(const VectorDoc& d, std::set<std::uint64_t> excluded, std::size_t& budget,
                                 Out* out = nullptr) {
    Out local;
    Out& o = out ? *out : local;
    vector_anchor_points(d.doc, d.id, excluded, o.xs, o.ys, o.points, budget);
    return o.points;
}

TEST(VectorAnchors, VerticesThenSegmentMidpointsOnThePage) {
    VectorDoc d;
    std::size_t budget = 100;
    Out out;
    EXPECT_EQ(anchors(d, {}, budget, &out),
              (std::vector<geom::Point>{
                  {100, 50}, {110, 50}, {110, 70}, {100, 70}, {105, 50}, {110, 60}, {105, 70}, {100, 60}}));
    // Four vertices and four midpoints cost one each: 100 - 8 = 92.
    EXPECT_EQ(budget, 92u);
    ASSERT_EQ(out.xs.size(), 8u);
    EXPECT_EQ(out.xs[1].value, 110);
    EXPECT_EQ(out.xs[1].low, 50);
    EXPECT_EQ(out.xs[1].high, 50);
    EXPECT_EQ(out.ys[1].value, 50);
    EXPECT_EQ(out.ys[1].low, 110);
}

TEST(VectorAnchors, CurvedMidpointExclusionsBudgetAndNonFinitePoints) {
    VectorDoc d;
    // Handles are offsets from their own vertex, so both control points lie 8 above the side: 50 -
    // 0.75 * 8 = 44.
    d.net().segments[0].ta = {0, -8};
    d.net().segments[0].tb = {0, -8};
    std::size_t budget = 100;
    // The cubic's midpoint: 0.75 of the handles' height.
    EXPECT_EQ(anchors(d, {}, budget)[4], (geom::Point{105, 44}));
    budget = 100;
    // Vertex 1 takes sides 0 and 1 with it, leaving three vertices and the midpoints of sides 2
    // and 3.
    EXPECT_EQ(anchors(d, {1}, budget),
              (std::vector<geom::Point>{{100, 50}, {110, 70}, {100, 70}, {105, 70}, {100, 60}}));
    budget = 3;
    EXPECT_EQ(anchors(d, {}, budget).size(), 3u);
    EXPECT_EQ(budget, 0u);
    // Vertex 0 also spoils the midpoints of sides 0 and 3. Skipped points cost nothing, so the
    // budget falls by 5 only.
    d.net().vertices[0].x = INFINITY;
    d.net().segments.push_back({7, 1, {}, {}});  // names no vertex
    budget = 100;
    EXPECT_EQ(anchors(d, {}, budget).size(), 5u);  // three vertices and the two sides away from it
    EXPECT_EQ(budget, 95u);
    const NodeId rect = d.rect("R", 0, 0);
    Out out;
    budget = 5;
    vector_anchor_points(d.doc, rect, {}, out.xs, out.ys, out.points, budget);
    vector_anchor_points(d.doc, 999, {}, out.xs, out.ys, out.points, budget);
    EXPECT_TRUE(out.points.empty() && out.xs.empty() && out.ys.empty());
    EXPECT_EQ(budget, 5u);
}

}  // namespace
}  // namespace brendosta::engine::testing

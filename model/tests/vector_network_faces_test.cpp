#include "model/vector_network_faces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geom/path_ops.h"
#include "model/vector_network_paths.h"

namespace brendosta::model {
namespace {

using geom::Path;
using geom::Point;

// Appends the closed polygon as vertices and straight segments, without a region.
void add_polygon(VectorNetwork& n, std::vector<Point> pts) {
    const std::uint64_t base = n.vertices.size();
    for (Point p : pts)
        n.vertices.push_back(new_vertex(p));
    for (std::uint64_t i = 0; i < pts.size(); ++i)
        n.segments.push_back({base + i, base + (i + 1) % pts.size(), {}, {}});
}

void add_square(VectorNetwork& n, double x, double y, double side) {
    add_polygon(n, {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
}

// Two unit squares side by side sharing the edge from (1, 0) to (1, 1).
VectorNetwork two_squares() {
    VectorNetwork n;
    add_square(n, 0, 0, 1);  // segments 0-3, segment 1 is the shared edge
    for (Point p : {Point{2, 0}, Point{2, 1}})
        n.vertices.push_back(new_vertex(p));
    n.segments.push_back({1, 4, {}, {}});
    n.segments.push_back({4, 5, {}, {}});
    n.segments.push_back({5, 2, {}, {}});
    return n;
}

VectorNetwork ring() {
    VectorNetwork n;
    add_square(n, 0, 0, 10);
    add_square(n, 3, 3, 4);
    return n;
}

std::vector<SegmentLoop> sorted_loops(std::vector<SegmentLoop> loops) {
    for (SegmentLoop& l : loops)
        std::sort(l.begin(), l.end());
    std::sort(loops.begin(), loops.end());
    return loops;
}

TEST(VectorNetworkFaces, SingleSquare) {
    VectorNetwork n;
    add_square(n, 0, 0, 1);
    auto faces = vector_network_faces(n);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].loops, (std::vector<SegmentLoop>{{0, 1, 2, 3}}));
    EXPECT_DOUBLE_EQ(faces[0].area, 1);
    EXPECT_EQ(geom::winding(faces[0].path, {0.5, 0.5}), 1);

    // Open chains and stray indices enclose nothing.
    VectorNetwork open = vector_network_from_points(std::vector<Point>{{0, 0}, {1, 0}, {1, 1}}, false);
    open.segments.push_back({0, 40, {}, {}});
    EXPECT_TRUE(vector_network_faces(open).empty());
    EXPECT_FALSE(fillable_area_at(open, {0.9, 0.1}).has_value());
}

TEST(VectorNetworkFaces, SharedEdgeGivesTwoFaces) {
    auto faces = vector_network_faces(two_squares());
    ASSERT_EQ(faces.size(), 2u);
    std::vector<std::vector<SegmentLoop>> forms;
    for (const NetworkFace& f : faces) {
        EXPECT_DOUBLE_EQ(f.area, 1);
        forms.push_back(sorted_loops(f.loops));
    }
    std::sort(forms.begin(), forms.end());
    EXPECT_EQ(forms[0], (std::vector<SegmentLoop>{{0, 1, 2, 3}}));
    EXPECT_EQ(forms[1], (std::vector<SegmentLoop>{{1, 4, 5, 6}}));
}

TEST(VectorNetworkFaces, RingHasHoleAndOnlyOutermostNesting) {
    VectorNetwork n = ring();
    auto faces = vector_network_faces(n);
    ASSERT_EQ(faces.size(), 2u);
    // The hole's loop comes from the inner square's outside, walked the other way round.
    EXPECT_EQ(faces[0].loops, (std::vector<SegmentLoop>{{0, 1, 2, 3}, {4, 7, 6, 5}}));
    EXPECT_DOUBLE_EQ(faces[0].area, 100 - 16);
    EXPECT_DOUBLE_EQ(faces[1].area, 16);

    auto inner = fillable_area_at(n, {5, 5});
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(inner->loops, (std::vector<SegmentLoop>{{4, 5, 6, 7}}));
    auto in_ring = fillable_area_at(n, {1, 1});
    ASSERT_TRUE(in_ring.has_value());
    EXPECT_EQ(in_ring->loops.size(), 2u);
    EXPECT_FALSE(fillable_area_at(n, {20, 20}).has_value());

    // A third square inside the inner one is the inner face's hole, not the outer one's.
    add_square(n, 4, 4, 2);
    faces = vector_network_faces(n);
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_EQ(faces[0].loops.size(), 2u);
    EXPECT_DOUBLE_EQ(faces[0].area, 100 - 16);
    EXPECT_EQ(faces[1].loops.size(), 2u);
    EXPECT_DOUBLE_EQ(faces[1].area, 16 - 4);
    EXPECT_EQ(faces[2].loops.size(), 1u);
}

TEST(VectorNetworkFaces, BoundaryTouchingItself) {
    // A bow tie (two triangles meeting at vertex 6) floating inside a square: the hole's boundary passes
    // the shared vertex twice in one loop, as it does not start there.
    VectorNetwork n;
    add_square(n, 0, 0, 30);                      // segments 0-3
    add_polygon(n, {{5, 5}, {5, 15}, {15, 15}});  // vertices 4-6, segments 4-6
    n.vertices.push_back(new_vertex({25, 15}));
    n.vertices.push_back(new_vertex({25, 25}));
    n.segments.push_back({6, 7, {}, {}});
    n.segments.push_back({7, 8, {}, {}});
    n.segments.push_back({8, 6, {}, {}});
    // Spikes from the corner where the square's boundary starts: each return to it splits off a loop.
    for (double y : {3.0, 4.0, 6.0}) {
        n.vertices.push_back(new_vertex({1, y}));
        n.segments.push_back({0, n.vertices.size() - 1, {}, {}});
    }
    auto faces = vector_network_faces(n);
    ASSERT_EQ(faces.size(), 3u);
    auto outer = std::find_if(faces.begin(), faces.end(), [](const NetworkFace& f) { return f.area > 100; });
    ASSERT_NE(outer, faces.end());
    EXPECT_DOUBLE_EQ(outer->area, 900 - 50 - 50);
    EXPECT_EQ(sorted_loops(outer->loops),
              (std::vector<SegmentLoop>{{0, 1, 2, 3}, {4, 5, 6, 7, 8, 9}, {10, 10}, {11, 11}, {12, 12}}));

    EXPECT_EQ(paint_bucket(n, 20, 5, kPaintBucketToggle), kPaintBucketFill);
    ASSERT_EQ(n.regions.size(), 1u);
    EXPECT_EQ(n.regions[0].winding, WindingRule::evenOdd);
    EXPECT_TRUE(vector_network_contains(n, 20, 5));
    EXPECT_FALSE(vector_network_contains(n, 8, 12));
    EXPECT_FALSE(vector_network_contains(n, 22, 18));
}

TEST(VectorNetworkFaces, CurvesLeavingInTheSameDirection) {
    // A lens of two curves that both leave vertex 0 along +x, one bending up and one down, and a third
    // edge at vertex 0: only the second angle tells the curves apart.
    VectorNetwork n;
    n.vertices = {new_vertex({0, 0}), new_vertex({10, 0}), new_vertex({-10, 0})};
    n.segments = {{0, 1, {3, 0}, {0, 6}}, {0, 1, {3, 0}, {0, -6}}, {0, 2, {}, {}}};
    auto faces = vector_network_faces(n);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(sorted_loops(faces[0].loops), (std::vector<SegmentLoop>{{0, 1}}));
    Path lens;
    lens.move_to({0, 0});
    lens.cubic_to({3, 0}, {10, -6}, {10, 0});
    lens.cubic_to({10, 6}, {3, 0}, {0, 0});
    lens.close();
    EXPECT_NEAR(faces[0].area, std::abs(geom::signed_area(lens)), 1e-9);
    EXPECT_GT(faces[0].area, 1);
}

// A closed path crossing itself between vertices: a small lobe on the left, a larger one on the right.
VectorNetwork figure_eight() {
    VectorNetwork n;
    add_polygon(n, {{0, 0}, {30, 12}, {30, 0}, {0, 6}});
    return n;
}

// The same path with a vertex where it crosses itself (vertex 1): each lobe is an area of its own.
VectorNetwork figure_eight_through_a_vertex() {
    VectorNetwork n;
    for (Point p : {Point{0, 0}, Point{10, 4}, Point{30, 12}, Point{30, 0}, Point{0, 6}})
        n.vertices.push_back(new_vertex(p));
    const std::uint64_t ends[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 1}, {1, 4}, {4, 0}};
    for (const auto& e : ends)
        n.segments.push_back({e[0], e[1], {}, {}});
    return n;
}

TEST(VectorNetworkFillableArea, TheAreaUnderAPointIsTheOneTheBucketPaints) {
    VectorNetwork square;
    add_square(square, 0, 0, 1);
    VectorNetwork chain_inside;  // an open chain drawn inside a square cuts nothing off
    add_square(chain_inside, 0, 0, 10);
    for (Point p : {Point{2, 2}, Point{8, 2}, Point{8, 8}})
        chain_inside.vertices.push_back(new_vertex(p));
    chain_inside.segments.push_back({4, 5, {}, {}});
    chain_inside.segments.push_back({5, 6, {}, {}});
    const VectorNetwork open = vector_network_from_points(std::vector<Point>{{0, 0}, {1, 0}, {1, 1}}, false);
    struct Case {
        const char* name;
        VectorNetwork network;
        Point at;
        std::optional<double> area;
        std::vector<SegmentLoop> loops;  // sorted
    };
    const std::vector<Case> cases = {
        {"inside a square", square, {0.5, 0.5}, 1, {{0, 1, 2, 3}}},
        {"outside a square", square, {2, 0.5}, std::nullopt, {}},
        {"not a number", square, {std::nan(""), 0.5}, std::nullopt, {}},
        {"the right of two squares", two_squares(), {1.5, 0.5}, 1, {{1, 4, 5, 6}}},
        {"in a ring", ring(), {1, 1}, 84, {{0, 1, 2, 3}, {4, 5, 6, 7}}},
        {"in the ring's hole", ring(), {5, 5}, 16, {{4, 5, 6, 7}}},
        {"beside an open chain", chain_inside, {5, 3}, 100, {{0, 1, 2, 3}}},
        {"by an open path", open, {0.9, 0.1}, std::nullopt, {}},
        // A path crossing itself without a vertex there is one area: both lobes give the whole loop.
        {"small lobe", figure_eight(), {2, 3}, 90, {{0, 1, 2, 3}}},
        {"large lobe", figure_eight(), {25, 6}, 90, {{0, 1, 2, 3}}},
        {"beyond the crossing", figure_eight(), {10, 10}, std::nullopt, {}},
        {"small lobe at a vertex", figure_eight_through_a_vertex(), {2, 3}, 30, {{0, 4, 5}}},
        {"large lobe at a vertex", figure_eight_through_a_vertex(), {25, 6}, 120, {{1, 2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<NetworkFace> area = fillable_area_at(c.network, c.at);
        ASSERT_EQ(area.has_value(), c.area.has_value());
        VectorNetwork painted = c.network;
        const std::uint8_t result = paint_bucket(painted, c.at.x, c.at.y, kPaintBucketToggle);
        if (!area) {
            EXPECT_EQ(result, kPaintBucketMissed);
            continue;
        }
        EXPECT_DOUBLE_EQ(area->area, *c.area);
        EXPECT_EQ(sorted_loops(area->loops), c.loops);
        EXPECT_NE(geom::winding(area->path, c.at) % 2, 0);
        // The bucket fills exactly that area.
        ASSERT_EQ(result, kPaintBucketFill);
        ASSERT_EQ(painted.regions.size(), 1u);
        EXPECT_EQ(sorted_loops(painted.regions[0].loops), c.loops);
    }
}

TEST(VectorNetworkPaintBucket, FillAndEmptyAFaceBesideAnother) {
    VectorNetwork n = two_squares();
    EXPECT_EQ(paint_bucket(n, 0.5, 0.5, kPaintBucketToggle), kPaintBucketFill);
    ASSERT_EQ(n.regions.size(), 1u);
    EXPECT_EQ(n.regions[0].winding, WindingRule::nonZero);
    EXPECT_EQ(sorted_loops(n.regions[0].loops), (std::vector<SegmentLoop>{{0, 1, 2, 3}}));
    EXPECT_TRUE(vector_network_contains(n, 0.5, 0.5));
    EXPECT_FALSE(vector_network_contains(n, 1.5, 0.5));

    // A drag over the same face keeps the gesture's mode.
    EXPECT_EQ(paint_bucket(n, 0.6, 0.5, kPaintBucketFill), kPaintBucketFill);
    EXPECT_EQ(n.regions.size(), 1u);

    EXPECT_EQ(paint_bucket(n, 0.5, 0.5, kPaintBucketToggle), kPaintBucketEmpty);
    EXPECT_TRUE(n.regions.empty());
    EXPECT_EQ(paint_bucket(n, 0.5, 0.5, kPaintBucketEmpty), kPaintBucketEmpty);
    EXPECT_TRUE(n.regions.empty());

    const VectorNetwork before = n;
    EXPECT_EQ(paint_bucket(n, 5, 5, kPaintBucketToggle), kPaintBucketMissed);
    EXPECT_EQ(paint_bucket(n, std::nan(""), 0.5, kPaintBucketToggle), kPaintBucketMissed);
    EXPECT_EQ(n, before);
}

TEST(VectorNetworkPaintBucket, RingFillsEvenOdd) {
    VectorNetwork n = ring();
    EXPECT_EQ(paint_bucket(n, 1, 1, kPaintBucketToggle), kPaintBucketFill);
    ASSERT_EQ(n.regions.size(), 1u);
    EXPECT_EQ(n.regions[0].winding, WindingRule::evenOdd);
    EXPECT_EQ(n.regions[0].loops.size(), 2u);
    EXPECT_TRUE(vector_network_contains(n, 1, 1));
    EXPECT_FALSE(vector_network_contains(n, 5, 5));

    EXPECT_EQ(paint_bucket(n, 5, 5, kPaintBucketToggle), kPaintBucketFill);
    EXPECT_EQ(n.regions.size(), 2u);
    EXPECT_EQ(n.regions[1].winding, WindingRule::nonZero);
}

TEST(VectorNetworkPaintBucket, StaleRegionsRebuiltFromVisibleFill) {
    // One region drawn around both squares, made stale by the shared edge added later.
    VectorNetwork n = two_squares();
    n.regions = {Region{{{0, 4, 5, 6, 2, 3}}, WindingRule::nonZero}};
    EXPECT_EQ(paint_bucket(n, 0.5, 0.5, kPaintBucketToggle), kPaintBucketEmpty);
    ASSERT_EQ(n.regions.size(), 1u);
    EXPECT_EQ(sorted_loops(n.regions[0].loops), (std::vector<SegmentLoop>{{1, 4, 5, 6}}));

    // A region without loops matches no face and is cleared away.
    VectorNetwork m = two_squares();
    m.regions = {Region{}};
    EXPECT_EQ(paint_bucket(m, 1.5, 0.5, kPaintBucketEmpty), kPaintBucketEmpty);
    EXPECT_TRUE(m.regions.empty());
}

TEST(VectorNetworkInteriorPoint, WidestSpanInside) {
    EXPECT_FALSE(path_interior_point(Path{}).has_value());
    Path flat;
    flat.move_to({0, 0});
    flat.line_to({10, 0});
    flat.close();
    EXPECT_FALSE(path_interior_point(flat).has_value());

    // A ring whose hole spans y 3..7: the middle lines give spans of width 3, the line at 0.7 passes just
    // below the hole and spans the whole width.
    Path p = vector_network_faces(ring())[0].path;
    auto pt = path_interior_point(p);
    ASSERT_TRUE(pt.has_value());
    EXPECT_DOUBLE_EQ(pt->x, 5);
    EXPECT_DOUBLE_EQ(pt->y, 0 + (0.7 + 0.0001234567) * 10);
    EXPECT_EQ(std::abs(geom::winding(p, *pt)) % 2, 1);

    // A thin notch across the middle line: a line lower down gives a wider span.
    Path u;
    u.move_to({0, 0});
    u.line_to({1, 0});
    u.line_to({1, 8});
    u.line_to({9, 8});
    u.line_to({9, 0});
    u.line_to({10, 0});
    u.line_to({10, 10});
    u.line_to({0, 10});
    u.close();
    pt = path_interior_point(u);
    ASSERT_TRUE(pt.has_value());
    EXPECT_DOUBLE_EQ(pt->x, 5);
    EXPECT_GT(pt->y, 8);
}

}  // namespace
}  // namespace brendosta::model

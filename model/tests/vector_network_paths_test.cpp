/*
 * Checks how a vector network turns into drawable geometry: rounded corners, outlines, stroke
 * chains, fills, bounds and hit tests. The tests build small networks, set radii, joins or bad
 * indices on them, and compare the results with coordinates and index lists that can be worked out
 * by hand. Rounding returns a new network: a cut corner keeps its vertex on one edge, and a twin
 * vertex and an arc segment are appended, so older indices keep their place. Fill, outline, bounds
 * and containment take the unrounded network and apply the radii themselves.
 */
#include "model/vector_network_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "geom/bezier.h"

namespace brendosta::model {
namespace {

using geom::Path;
using geom::Point;
using geom::Vec2;

// A region comes back only for a closed shape of at least three points, so tests that start from
// an open chain set their regions by hand.
VectorNetwork polygon(std::vector<Point> pts, bool closed) {
    return vector_network_from_points(pts, closed);
}

// Segment i runs from vertex i to vertex (i + 1) % 4, so segment 3 is the left edge and ends at
// vertex 0. The expected indices in the tests rest on this order.
VectorNetwork square(double x, double y, double side) {
    return polygon({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, true);
}

// An open subpath has no ClosePath element, so the result is the number of closed subpaths.
std::size_t count_closes(const Path& p) {
    return std::count_if(p.els.begin(), p.els.end(),
                         [](const geom::PathEl& e) { return std::holds_alternative<geom::ClosePath>(e); });
}

Point vpos(const VectorNetwork& n, std::uint64_t v) {
    return n.point(v);
}

// Positions come out of tangents and arc lengths, a few ulps off the round numbers.
testing::AssertionResult near(Point got, Point want) {
    // Both comparisons are false for NaN, so a coordinate that is not a number is reported as a
    // failure.
    if (std::abs(got.x - want.x) <= 1e-9 && std::abs(got.y - want.y) <= 1e-9)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "(" << got.x << ", " << got.y << ") is not (" << want.x << ", " << want.y << ")";
}

TEST(VectorNetworkRounding, RoundedSquare) {
    VectorNetwork sq = square(0, 0, 100);
    for (Vertex& v : sq.vertices)
        v.radius = 10;
    // Each of the four corners adds one vertex and one segment, which makes 4 + 4 = 8 of both.
    auto r = round_vector_network_corners(sq);
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(r->vertices.size(), 8u);
    ASSERT_EQ(r->segments.size(), 8u);
    // The radii are used up by the cut; left in place they would round the new corners again on a
    // second pass.
    for (const Vertex& v : r->vertices)
        EXPECT_EQ(v.radius, 0);

    // Cut 10 along each edge: corner 0 moves onto the top edge, its twin sits on the left edge.
    EXPECT_TRUE(near(vpos(*r, 0), (Point{10, 0})));
    // Corner 1 joins the end of segment 0 to the start of segment 1. Vertex 1 stays on segment 0,
    // at 100 - 10 = 90, and its twin, 4 + 1 = 5, sits on the right edge.
    EXPECT_TRUE(near(vpos(*r, 1), (Point{90, 0})));
    EXPECT_TRUE(near(vpos(*r, 4), (Point{0, 10})));
    EXPECT_TRUE(near(vpos(*r, 5), (Point{100, 10})));
    // A cubic stands in for a circular arc when its handles are r * 4/3 * tan(sweep / 4) long. The
    // sweep here is pi / 2, hence the pi / 8.
    const double handle = 10 * (4.0 / 3.0) * std::tan(std::numbers::pi / 8);  // 5.5228...
    EXPECT_NEAR(handle, 5.5228, 1e-4);
    const Segment& arc = r->segments[4];
    EXPECT_EQ(arc.a, 0u);
    EXPECT_EQ(arc.b, 4u);
    // Handles are offsets from their own vertex, and both point at the old corner (0, 0): left
    // from (10, 0) and up from (0, 10).
    EXPECT_NEAR(arc.ta.x, -handle, 1e-9);
    EXPECT_NEAR(arc.ta.y, 0, 1e-12);
    EXPECT_NEAR(arc.tb.x, 0, 1e-12);
    EXPECT_NEAR(arc.tb.y, -handle, 1e-9);
    EXPECT_EQ(r->segments[3].b, 4u);  // the left edge now ends at the twin
    EXPECT_TRUE(r->segments[3].straight());

    // Each arc sits between the two edges it joins.
    ASSERT_EQ(r->regions.size(), 1u);
    EXPECT_EQ(r->regions[0].loops, (std::vector<SegmentLoop>{{0, 5, 1, 6, 2, 7, 3, 4}}));

    // sq still has its radii, so this path is rounded on the way: one move, eight segments and one
    // close give 10 elements.
    Path fill = vector_network_fill_path(sq);
    EXPECT_EQ(fill.els.size(), 10u);
    ASSERT_TRUE(std::holds_alternative<geom::MoveTo>(fill.els.front()));
    EXPECT_TRUE(near(std::get<geom::MoveTo>(fill.els.front()).p, (Point{10, 0})));
    EXPECT_TRUE(vector_network_contains(sq, 50, 50));
    // The arc's centre is (10, 10) with radius 10. The point (4, 4) is about 8.5 away and stays
    // inside, while (2, 2) is about 11.3 away and falls outside.
    EXPECT_TRUE(vector_network_contains(sq, 4, 4));
    EXPECT_FALSE(vector_network_contains(sq, 2, 2));  // the corner is cut away
    EXPECT_EQ(vector_network_path(sq).els.size(), 10u);
    auto b = vector_network_bounds(sq);
    ASSERT_TRUE(b.has_value());
    EXPECT_NEAR(b->x0, 0, 1e-9);
    EXPECT_NEAR(b->y1, 100, 1e-9);
}

TEST(VectorNetworkRounding, CutLimitedToHalfTheShorterEdge) {
    VectorNetwork sq = square(0, 0, 100);
    for (Vertex& v : sq.vertices)
        v.radius = 1000;
    // At a right angle the cut equals the radius, 1000, but a corner may take at most half an
    // edge, 50 here. Neighbouring cuts can therefore touch but not cross, and segment 0 stays in
    // the list with zero length, which keeps the indices steady.
    auto r = round_vector_network_corners(sq);
    ASSERT_TRUE(r.has_value());
    // Cuts from both ends of the top edge meet at its middle.
    EXPECT_TRUE(near(vpos(*r, r->segments[0].a), (Point{50, 0})));
    EXPECT_TRUE(near(vpos(*r, r->segments[0].b), (Point{50, 0})));
}

TEST(VectorNetworkRounding, SharpCornersStaySharp) {
    // Open chain: an end, a straight-through vertex, a right angle, an end; plus a third edge at vertex 3.
    VectorNetwork n = polygon({{0, 0}, {10, 0}, {20, 0}, {20, 10}}, false);
    for (Vertex& v : n.vertices)
        v.radius = 4;
    auto r = round_vector_network_corners(n);
    ASSERT_TRUE(r.has_value());
    // Four vertices plus one twin. The chain's ends have a single edge each, and the edges at
    // vertex 1 point in opposite directions, so neither place has a corner to cut.
    EXPECT_EQ(r->vertices.size(), 5u);  // only vertex 2 is rounded
    EXPECT_TRUE(near(vpos(*r, 0), (Point{0, 0})));
    EXPECT_TRUE(near(vpos(*r, 1), (Point{10, 0})));
    // Both edges at vertex 2 are 10 long, so a cut of 4 is below the limit of 5. It gives x = 20 -
    // 4 = 16 on one edge and y = 4 on the other.
    EXPECT_TRUE(near(vpos(*r, 2), (Point{16, 0})));
    EXPECT_TRUE(near(vpos(*r, 4), (Point{20, 4})));

    n.vertices.push_back(new_vertex({30, 0}));
    n.segments.push_back({2, 4, {}, {}});
    r = round_vector_network_corners(n);
    ASSERT_TRUE(r.has_value());
    // The total is 5 as before, but now it is the five input vertices with no twin added.
    EXPECT_EQ(r->vertices.size(), 5u);  // vertex 2 now has three edges
    EXPECT_EQ(r->segments.size(), 4u);
    for (const Vertex& v : r->vertices)
        EXPECT_EQ(v.radius, 0);

    VectorNetwork flat = square(0, 0, 10);
    EXPECT_FALSE(round_vector_network_corners(flat).has_value());
    // NaN counts as no radius and gives no result at all. The infinite radius below does give a
    // result, but one with no corner cut.
    flat.vertices[0].radius = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(round_vector_network_corners(flat).has_value());
    flat.vertices[1].radius = std::numeric_limits<double>::infinity();
    r = round_vector_network_corners(flat);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->vertices.size(), 4u);  // an infinite radius is not a usable radius
}

bool finite(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Every vertex, handle and control point.
testing::AssertionResult all_coordinates_finite(const VectorNetwork& n) {
    for (std::size_t i = 0; i < n.vertices.size(); ++i)
        if (!finite(n.point(i))) return testing::AssertionFailure() << "vertex " << i;
    for (std::size_t i = 0; i < n.segments.size(); ++i) {
        const Segment& s = n.segments[i];
        // Adding the offset to the origin makes it a point that finite() accepts, and it covers
        // handles of segments whose ends are missing.
        if (!finite(Point{} + s.ta) || !finite(Point{} + s.tb))
            return testing::AssertionFailure() << "handles of segment " << i;
        // A finite vertex plus a finite handle can still overflow, so the sum is tested
        // separately. A missing end has no position to add to and is passed over.
        if (n.valid_vertex(s.a) && !finite(n.point(s.a) + s.ta))
            return testing::AssertionFailure() << "first control point of segment " << i;
        if (n.valid_vertex(s.b) && !finite(n.point(s.b) + s.tb))
            return testing::AssertionFailure() << "second control point of segment " << i;
    }
    return testing::AssertionSuccess();
}

TEST(VectorNetworkRounding, HugeRadiiAndTinyAnglesStayFinite) {
    const double max = std::numeric_limits<double>::max();
    struct Case {
        const char* what;
        Point corner;
        double length;  // of both legs
        double angle;   // between them
        double radius;
        double cut;  // distance of the cut from the corner; 0 when the corner stays sharp
    };
    // The cut is radius / tan(angle / 2), held to half a leg. A radius of 1e100 on legs of 10
    // gives 5, while 1e305 on legs of 1e308 fits and stays 1e305. Corners within 5e-7 of zero or
    // of a straight line stay sharp, but 2e-6 is still rounded.
    const Case cases[] = {
        {"ordinary radius", {0, 0}, 10, std::numbers::pi / 2, 1, 1},
        {"radius 1e100 on a right angle", {0, 0}, 10, std::numbers::pi / 2, 1e100, 5},
        {"largest radius on a tiny angle", {0, 0}, 10, 1e-5, max, 5},
        {"radius 1e300 just above the smallest angle", {0, 0}, 10, 2e-6, 1e300, 5},
        {"angle below the smallest", {0, 0}, 10, 5e-7, 1e100, 0},
        {"nearly straight", {0, 0}, 10, std::numbers::pi - 5e-7, 1e100, 0},
        {"corner near the lowest doubles", {-max, -max}, 1e308, std::numbers::pi / 2, 1e305, 1e305},
        {"legs near the largest length", {-max, -max}, 1e308, std::numbers::pi / 2, max, 5e307},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VectorNetwork n;
        // Vertex 0 is the corner and both legs start there. The first leg runs along x, so the cut
        // can be read from x alone. Corners at -max have legs that grow upwards, which keeps the
        // far ends finite.
        n.vertices.push_back(new_vertex(c.corner));
        n.vertices.push_back(new_vertex({c.corner.x + c.length, c.corner.y}));
        n.vertices.push_back(new_vertex(
            {c.corner.x + c.length * std::cos(c.angle), c.corner.y + c.length * std::sin(c.angle)}));
        n.vertices[0].radius = c.radius;
        n.segments.push_back({0, 1, {}, {}});
        n.segments.push_back({0, 2, {}, {}});
        auto r = round_vector_network_corners(n);
        ASSERT_TRUE(r.has_value());
        EXPECT_TRUE(all_coordinates_finite(*r));
        // n still has its radius, so this goes through rounding too and would show an overflow in
        // the boxes of the arcs.
        const auto box = vector_network_bounds(n);
        ASSERT_TRUE(box.has_value());
        EXPECT_TRUE(std::isfinite(box->x0) && std::isfinite(box->x1) && std::isfinite(box->y0) &&
                    std::isfinite(box->y1));
        // A positive radius yields a result even when the corner stays sharp; the three vertices
        // show that no twin was added.
        if (c.cut == 0) {
            EXPECT_EQ(r->vertices.size(), 3u);
            continue;
        }
        ASSERT_EQ(r->vertices.size(), 4u);
        // Near -max neighbouring doubles are about 2e292 apart, so the tolerance grows with the
        // cut: 1e305 * 1e-9 = 1e296 is well above that spacing.
        EXPECT_NEAR(vpos(*r, 0).x - c.corner.x, c.cut, c.cut * 1e-9);
    }
}

TEST(VectorNetworkRounding, MissingEndsStayMissing) {
    // The arc appends a vertex and a segment; a segment naming the vertex past the last, and a loop
    // naming the segment past the last, must not come to name them.
    VectorNetwork n = polygon({{0, 0}, {10, 0}, {0, 10}}, false);
    // Only vertex 0 is rounded. Its twin becomes vertex 3 and the arc becomes segment 3, exactly
    // the numbers that segment 2 and the loop already hold for things that do not exist.
    n.vertices[0].radius = 1e100;
    n.segments = {{0, 1, {}, {}}, {0, 2, {}, {}}, {3, 1, {-1e308, 0}, {}}};
    Region region;
    region.loops.push_back({3});
    n.regions = {region};

    auto r = round_vector_network_corners(n);
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(r->vertices.size(), 4u);
    EXPECT_FALSE(r->valid_vertex(r->segments[2].a));
    EXPECT_TRUE(all_coordinates_finite(*r));
    EXPECT_FALSE(r->valid_segment(r->regions[0].loops[0][0]));
    // The region's only loop names no existing segment, so there is nothing to fill.
    EXPECT_TRUE(vector_network_fill_path(n).empty());
}

TEST(VectorNetworkRounding, CurvedEdgeCutByArcLength) {
    VectorNetwork n;
    n.vertices = {new_vertex({0, 0}), new_vertex({100, 0}), new_vertex({100, 100})};
    // Seen from vertex 1, the curve leaves along (-0.6, -0.8) and the straight edge along (0, 1),
    // so the cosine between them is -0.8. The tangent of half that angle is 0.6 / (1 - 0.8) = 3.
    n.segments = {{0, 1, {30, -40}, {-30, -40}}, {1, 2, {}, {}}};
    n.vertices[1].radius = 10;
    auto r = round_vector_network_corners(n);
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(r->segments.size(), 3u);
    const geom::CubicBez original{{0, 0}, {30, -40}, {70, -40}, {100, 0}};
    const geom::CubicBez kept = *segment_cubic(*r, 0);
    // Only the end at the rounded vertex is trimmed, so the other end must match exactly, without
    // a tolerance.
    EXPECT_EQ(kept.p0, original.p0);
    // The edges meet at acos(-0.8), so the cut is 10 / tan(theta / 2) = 10 / 3 along each.
    const double cut = geom::arc_length(original) - geom::arc_length(kept);
    EXPECT_NEAR(cut, 10.0 / 3.0, 1e-5);
    EXPECT_TRUE(near(vpos(*r, 3), (Point{100, 10.0 / 3.0})));
    // The cut lies on the original curve and the arc leaves it tangentially.
    geom::Nearest closest = geom::nearest(original, kept.p3);
    // The limit applies to the squared distance, so 1e-8 allows the cut to be 1e-4 off the curve.
    EXPECT_LT(closest.distance_sq, 1e-8);
    const Segment& arc = r->segments[2];
    Vec2 into = kept.p3 - kept.p2;
    // The cross product over both lengths is the sine of the angle between the directions. It is
    // also near zero when they are opposite, so the dot product must be positive as well.
    EXPECT_NEAR(into.cross(arc.ta) / (into.length() * arc.ta.length()), 0, 1e-6);
    EXPECT_GT(into.dot(arc.ta), 0);
    EXPECT_EQ(r->segments[1].a, arc.b);
}

TEST(VectorNetworkRounding, TwoCornersJoiningTheSameSegments) {
    // A lens: both corners join segments 0 and 1, so the second arc goes into the loop's wrap-around gap.
    VectorNetwork n;
    n.vertices = {new_vertex({0, 0}), new_vertex({10, 0})};
    n.segments = {{0, 1, {5, -5}, {-5, -5}}, {1, 0, {-5, 5}, {5, 5}}};
    n.regions = {Region{{{0, 1}}, WindingRule::nonZero}};
    for (Vertex& v : n.vertices)
        v.radius = 1;
    auto r = round_vector_network_corners(n);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->vertices.size(), 4u);
    // The order works because the loop is walked against the segments: 0 goes from vertex 1 to 0,
    // arc 2 from 0 to 2, segment 1 from 2 to 3, and arc 3 back to vertex 1. The ends meet, so no
    // bridging lines appear and the fill has 1 + 4 + 1 = 6 elements.
    EXPECT_EQ(r->regions[0].loops, (std::vector<SegmentLoop>{{0, 2, 1, 3}}));
    EXPECT_EQ(r->segments[2].a, 0u);
    EXPECT_EQ(r->segments[2].b, 2u);
    EXPECT_EQ(r->segments[1].b, 2u);  // segment 1 now ends at corner 0's twin
    EXPECT_EQ(r->segments[1].a, 3u);  // and starts at corner 1's twin
    Path fill = vector_network_fill_path(n);
    EXPECT_EQ(fill.els.size(), 6u);
    EXPECT_EQ(count_closes(fill), 1u);
    EXPECT_TRUE(vector_network_contains(n, 5, 0));
}

VectorNetwork two_triangles() {
    VectorNetwork a = polygon({{0, 0}, {10, 0}, {5, 8}}, true);
    VectorNetwork b = polygon({{20, 0}, {30, 0}, {25, 8}}, true);
    // Vertices of b will follow the three of a, so its segment ends move up by 3.
    for (Segment s : b.segments)
        a.segments.push_back({s.a + 3, s.b + 3, {}, {}});
    a.vertices.insert(a.vertices.end(), b.vertices.begin(), b.vertices.end());
    // polygon() made a region for the first triangle. Without it both outlines are still closed,
    // but nothing is filled.
    a.regions.clear();
    return a;
}

TEST(VectorNetworkPaths, OutlineWithoutRegionsNeverFills) {
    VectorNetwork n = two_triangles();
    Path p = vector_network_path(n);
    EXPECT_EQ(count_closes(p), 2u);
    // Each triangle takes a move, three lines and a close, so two of them give 10.
    EXPECT_EQ(p.els.size(), 10u);
    EXPECT_TRUE(vector_network_fill_path(n).empty());
    EXPECT_FALSE(vector_network_contains(n, 5, 3));
    EXPECT_TRUE(vector_network_path(VectorNetwork{}).empty());
    EXPECT_FALSE(vector_network_bounds(VectorNetwork{}).has_value());
}

TEST(VectorNetworkPaths, ChainsOfAPlusAndALoop) {
    VectorNetwork plus;
    plus.vertices = {new_vertex({0, 0}), new_vertex({10, 0}), new_vertex({0, 10}), new_vertex({-10, 0}),
                     new_vertex({0, -10})};
    for (std::uint64_t i = 1; i <= 4; ++i)
        plus.segments.push_back({0, i, {}, {}});
    // Four segments meet at vertex 0 and a chain does not run on through such a branch, so each
    // spoke becomes a chain of one move and one line.
    auto chains = vector_network_stroke_subpaths(plus);
    ASSERT_EQ(chains.size(), 4u);
    for (std::uint64_t i = 0; i < 4; ++i) {
        EXPECT_EQ(chains[i].start, 0u);
        EXPECT_EQ(chains[i].end, i + 1);
        EXPECT_FALSE(chains[i].closed);
        EXPECT_EQ(chains[i].path.els.size(), 2u);
    }

    VectorNetwork loop = square(0, 0, 10);
    chains = vector_network_stroke_subpaths(loop);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_EQ(chains[0].start, 0u);
    EXPECT_EQ(chains[0].end, 0u);
    EXPECT_TRUE(chains[0].closed);
    EXPECT_EQ(chains[0].path.els.size(), 6u);

    // A join set on a single vertex splits the loop there. The chain starts and ends at vertex 2
    // and covers the same four edges, but has no close: 1 + 4 = 5 elements. It counts as open
    // although both ends name the same vertex.
    loop.vertices[2].join = StrokeJoin::round;
    chains = vector_network_stroke_subpaths(loop);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_EQ(chains[0].start, 2u);
    EXPECT_EQ(chains[0].end, 2u);
    EXPECT_FALSE(chains[0].closed);
    EXPECT_EQ(chains[0].path.els.size(), 5u);
    // The outline itself ignores joins.
    EXPECT_EQ(count_closes(vector_network_path(loop)), 1u);
}

TEST(VectorNetworkPaths, BadIndicesAreSkipped) {
    VectorNetwork n = square(0, 0, 10);
    n.segments.push_back({2, 99, {1, 1}, {}});
    n.segments[1].b = 77;  // now dangling
    n.regions[0].loops.push_back({55, 4});
    // Two open chains, each stopping where it reaches a missing vertex.
    Path outline = vector_network_path(n);
    // Segments 0, 2 and 3 still have both ends. They give three lines, and each of the two chains
    // adds a move.
    EXPECT_EQ(outline.els.size(), 5u);
    EXPECT_EQ(count_closes(outline), 0u);
    // The first loop still has usable segments. The added loop has none: 55 is past the end and
    // segment 4 is dangling.
    EXPECT_FALSE(vector_network_fill_path(n).empty());
    EXPECT_TRUE(region_path(n, 0).has_value());
    EXPECT_FALSE(region_path(n, 5).has_value());
    EXPECT_FALSE(region_winding_at(n, 5, 1, 1).has_value());
}

TEST(VectorNetworkPaths, CurvedBoundsAreTight) {
    VectorNetwork n;
    n.vertices = {new_vertex({0, 0}), new_vertex({100, 0})};
    // At t = 0.5 the curve reaches y = 0.75 * -40 = -30. A box around the control points would
    // give -40 instead.
    n.segments = {{0, 1, {0, -40}, {0, -40}}};
    auto b = vector_network_bounds(n);
    ASSERT_TRUE(b.has_value());
    EXPECT_NEAR(b->y0, -30, 1e-9);
    EXPECT_NEAR(b->x1, 100, 1e-9);
    EXPECT_EQ(b->y1, 0);
}

TEST(VectorNetworkRegions, PathWindingAndTopmost) {
    // Region 1 covers [0,10]^2, region 2 covers [5,15]^2; region 0 is a ring filled even-odd.
    VectorNetwork n = square(0, 0, 10);
    VectorNetwork second = square(5, 5, 10);
    for (Segment s : second.segments)
        n.segments.push_back({s.a + 4, s.b + 4, {}, {}});
    n.vertices.insert(n.vertices.end(), second.vertices.begin(), second.vertices.end());
    n.regions.push_back(Region{{{4, 5, 6, 7}}, WindingRule::nonZero});
    // Inserting at the front shifts the others, so the first square's region becomes 1 and the
    // second's becomes 2.
    n.regions.insert(n.regions.begin(), Region{{{0, 1, 2, 3}, {4, 5, 6, 7}}, WindingRule::evenOdd});

    // Both squares cover (7, 7), and the region latest in the list wins. At (2, 2) regions 0 and 1
    // both match, so the answer is 1.
    EXPECT_EQ(region_at_point(n, 7, 7), 2u);
    EXPECT_EQ(region_at_point(n, 2, 2), 1u);
    EXPECT_EQ(region_at_point(n, 20, 20), std::nullopt);
    EXPECT_EQ(region_at_point(n, std::numeric_limits<double>::quiet_NaN(), 2), std::nullopt);
    // Both loops run the same way round, so their windings add up to 2, which is even and leaves
    // the point outside region 0.
    EXPECT_EQ(region_winding_at(n, 0, 7, 7), 2);
    EXPECT_EQ(region_winding_at(n, 0, 2, 2), 1);

    // Any even-odd region makes the whole network test even-odd.
    EXPECT_FALSE(vector_network_contains(n, 7, 7));
    // Over the three regions, (7, 7) is enclosed four times: twice by region 0 and once each by 1
    // and 2. That is even, so it was outside before; under the nonzero rule it is inside.
    n.regions[0].winding = WindingRule::nonZero;
    EXPECT_TRUE(vector_network_contains(n, 7, 7));

    VectorNetwork empty_region = square(0, 0, 10);
    empty_region.regions[0].loops.clear();
    EXPECT_FALSE(region_path(empty_region, 0).has_value());
    // A region without loops winds zero times around a point, whereas an index past the last
    // region gives no value.
    EXPECT_EQ(region_winding_at(empty_region, 0, 5, 5), 0);
}

TEST(VectorNetworkRegions, RegionPathFollowsLoopOrientation) {
    // Segment 1 stored backwards and one segment with a handle; a gap between loop pieces gets a line.
    VectorNetwork n;
    n.vertices = {new_vertex({0, 0}), new_vertex({10, 0}), new_vertex({10, 10}), new_vertex({0, 10})};
    n.segments = {{0, 1, {}, {}}, {2, 1, {3, 0}, {}}, {2, 3, {}, {}}, {3, 0, {}, {}}};
    n.regions = {Region{{{0, 1, 2, 3}}, WindingRule::nonZero}};
    auto p = region_path(n, 0);
    ASSERT_TRUE(p.has_value());
    Path want;
    want.move_to({0, 0});
    want.line_to({10, 0});
    // Walking segment 1 from its b to its a swaps the handles. The empty one at (10, 0) comes
    // first, then (10, 10) + (3, 0) = (13, 10).
    want.cubic_to({10, 0}, {13, 10}, {10, 10});
    want.line_to({0, 10});
    want.line_to({0, 0});
    want.close();
    EXPECT_EQ(*p, want);

    // Segments 0 and 2 share no vertex, which leaves a gap inside the loop as well as at its end.
    n.regions[0].loops[0] = {0, 2};
    p = region_path(n, 0);
    ASSERT_TRUE(p.has_value());
    // Segment 0 is walked backwards (its b does not touch segment 2), then a line bridges to segment 2.
    Path gap;
    gap.move_to({10, 0});
    gap.line_to({0, 0});
    gap.line_to({10, 10});
    gap.line_to({0, 10});
    gap.close();
    EXPECT_EQ(*p, gap);
}

}  // namespace
}  // namespace brendosta::model

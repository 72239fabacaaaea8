/*
 * Checks the vector network itself: building it from points and paths, repairing its indices, and
 * answering questions about handles, segments, loops and topology. Segments name vertices by
 * index, region loops name segments by index, and handles are offsets from the segment's ends.
 * Many tests compare whole index lists, so the order in which vertices and segments are appended
 * is part of the expected result. Several tests use indices past the end on purpose, and there the
 * queries must skip the entry or return an empty answer.
 */
#include "model/vector_network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brendosta::model {
namespace {

using geom::Path;
using geom::Point;
using geom::Vec2;

Vertex V(double x, double y) {
    return new_vertex({x, y});
}

Vertex with_join(StrokeJoin j) {
    Vertex v;
    v.join = j;
    return v;
}

// Flattens the segments into a, b, a, b and leaves the handles out, so a test can compare
// connectivity in one line.
std::vector<std::uint64_t> seg_ends(const VectorNetwork& n) {
    std::vector<std::uint64_t> out;
    for (const Segment& s : n.segments) {
        out.push_back(s.a);
        out.push_back(s.b);
    }
    return out;
}

TEST(VectorNetworkFromPoints, PolylineAndPolygon) {
    std::vector<Point> two = {{0, 0}, {10, 0}};
    // Two points cannot enclose an area, so asking for a closed shape adds neither a second
    // segment back nor a region.
    VectorNetwork n2 = vector_network_from_points(two, true);
    EXPECT_EQ(n2.vertices.size(), 2u);
    EXPECT_EQ(seg_ends(n2), (std::vector<std::uint64_t>{0, 1}));
    EXPECT_TRUE(n2.regions.empty());

    std::vector<Point> three = {{0, 0}, {10, 0}, {5, 8}};
    VectorNetwork n3 = vector_network_from_points(three, true);
    // The third segment, from 2 back to 0, is the closing edge, and the region's loop includes it.
    EXPECT_EQ(seg_ends(n3), (std::vector<std::uint64_t>{0, 1, 1, 2, 2, 0}));
    ASSERT_EQ(n3.regions.size(), 1u);
    EXPECT_EQ(n3.regions[0], (Region{{{0, 1, 2}}, WindingRule::nonZero}));
    EXPECT_TRUE(n3.segments[2].straight());

    VectorNetwork open = vector_network_from_points(three, false);
    EXPECT_EQ(open.segments.size(), 2u);
    EXPECT_TRUE(open.regions.empty());
    EXPECT_TRUE(vector_network_from_points(std::vector<Point>{{1, 1}}, true).segments.empty());
}

Path triangle_path(bool close, Point last) {
    Path p;
    p.move_to({0, 0});
    p.line_to({10, 0});
    p.line_to({10, 10});
    p.line_to(last);
    if (close) p.close();
    return p;
}

TEST(VectorNetworkFromPath, MergedCloseAndImplicitClose) {
    for (bool close : {true, false}) {
        SCOPED_TRACE(close);
        // The last point is 5e-7 from the start, close enough to be merged into vertex 0. The last
        // line then ends at vertex 0 and forms the loop by itself, so an explicit close must not
        // add another segment.
        VectorNetwork n = path_to_vector_network(triangle_path(close, {0, 5e-7}));
        ASSERT_EQ(n.vertices.size(), 3u);
        EXPECT_EQ(seg_ends(n), (std::vector<std::uint64_t>{0, 1, 1, 2, 2, 0}));
        ASSERT_EQ(n.regions.size(), 1u);
        EXPECT_EQ(n.regions[0], (Region{{{0, 1, 2}}, WindingRule::nonZero}));
    }
}

TEST(VectorNetworkFromPath, ExplicitCloseAddsClosingSegment) {
    Path p;
    p.move_to({0, 0});
    p.line_to({10, 0});
    p.line_to({10, 10});
    p.close();
    // Here the last point is far from the start, so the close has to be stored as a real segment
    // from 2 to 0.
    VectorNetwork n = path_to_vector_network(p);
    EXPECT_EQ(n.vertices.size(), 3u);
    EXPECT_EQ(seg_ends(n), (std::vector<std::uint64_t>{0, 1, 1, 2, 2, 0}));
    EXPECT_EQ(n.regions.at(0).loops, (std::vector<SegmentLoop>{{0, 1, 2}}));
}

TEST(VectorNetworkFromPath, EndFarFromStartStaysOpen) {
    // A distance of 1 is too far to merge, and without a close the path keeps its fourth vertex
    // and gets no region.
    VectorNetwork n = path_to_vector_network(triangle_path(false, {0, 1}));
    EXPECT_EQ(n.vertices.size(), 4u);
    EXPECT_EQ(n.segments.size(), 3u);
    EXPECT_TRUE(n.regions.empty());
}

TEST(VectorNetworkFromPath, OpenMovesAndSelfLoop) {
    Path line;
    line.move_to({0, 0});
    line.line_to({5, 5});
    VectorNetwork n = path_to_vector_network(line);
    EXPECT_EQ(n.vertices.size(), 2u);
    EXPECT_EQ(n.segments.size(), 1u);
    EXPECT_TRUE(n.regions.empty());

    Path dot;
    dot.line_to({3, 3});  // before any move: skipped
    dot.move_to({1, 1});
    // A close straight after a move has no length, so it leaves the vertex and adds no segment.
    dot.close();
    n = path_to_vector_network(dot);
    EXPECT_EQ(n.vertices.size(), 1u);
    EXPECT_TRUE(n.segments.empty());
    EXPECT_TRUE(n.regions.empty());

    Path moves;
    moves.move_to({0, 0});
    moves.move_to({1, 0});
    moves.line_to({2, 0});
    // Each move creates a vertex even if nothing is drawn from it. Vertex 0 stays isolated and the
    // line joins 1 and 2.
    n = path_to_vector_network(moves);
    EXPECT_EQ(n.vertices.size(), 3u);
    EXPECT_EQ(seg_ends(n), (std::vector<std::uint64_t>{1, 2}));

    // One segment whose end lands on its start becomes a segment from the vertex to itself.
    Path self;
    self.move_to({0, 0});
    self.cubic_to({10, 0}, {10, 10}, {1e-7, 0});
    self.close();
    n = path_to_vector_network(self);
    EXPECT_EQ(n.vertices.size(), 1u);
    EXPECT_EQ(seg_ends(n), (std::vector<std::uint64_t>{0, 0}));
    EXPECT_EQ(n.regions.at(0).loops, (std::vector<SegmentLoop>{{0}}));
}

TEST(VectorNetworkFromPath, CurvesAndTwoSubpaths) {
    Path p;
    p.move_to({0, 0});
    p.quad_to({3, 6}, {6, 0});
    p.cubic_to({6, -3}, {1, -3}, {0, 0});
    p.close();
    p.move_to({20, 0});
    p.line_to({30, 0});
    p.line_to({30, 10});
    p.close();
    VectorNetwork n = path_to_vector_network(p);
    ASSERT_EQ(n.vertices.size(), 5u);  // the cubic's end merged into the first start
    // A quadratic becomes a cubic with handles two thirds of the way to its control point: (3, 6)
    // * 2/3 = (2, 4) from the start, and (-3, 6) * 2/3 = (-2, 4) from the end.
    EXPECT_EQ(n.segments[0].ta, (Vec2{2, 4}));
    EXPECT_EQ(n.segments[0].tb, (Vec2{-2, 4}));
    // Absolute control points turn into offsets: (6, -3) - (6, 0) = (0, -3) at the start and (1,
    // -3) - (0, 0) at the end.
    EXPECT_EQ(n.segments[1].ta, (Vec2{0, -3}));
    EXPECT_EQ(n.segments[1].tb, (Vec2{1, -3}));
    EXPECT_EQ(n.segments[1].b, 0u);
    // Closed subpaths share one region as separate loops, and the second loop's indices carry on
    // after the first's.
    ASSERT_EQ(n.regions.size(), 1u);
    EXPECT_EQ(n.regions[0], (Region{{{0, 1}, {2, 3, 4}}, WindingRule::nonZero}));
}

TEST(VectorNetworkSanitize, DropsBadSegmentsAndTheirLoops) {
    VectorNetwork n;
    n.vertices.resize(3);
    // Segment 1 names vertex 7 of 3 and is dropped, so segment 2 becomes segment 1. Loops that
    // used the dropped segment go as a whole, and the rest are renumbered, {2, 0} to {1, 0}.
    n.segments = {{0, 1, {}, {}}, {1, 7, {}, {}}, {2, 0, {}, {}}};
    n.regions = {Region{{{0, 1, 2}, {2, 0}, {0, 2}}, WindingRule::evenOdd},
                 Region{{{1}}, WindingRule::nonZero}};
    sanitize_vector_network(n);
    EXPECT_EQ(seg_ends(n), (std::vector<std::uint64_t>{0, 1, 2, 0}));
    ASSERT_EQ(n.regions.size(), 2u);
    EXPECT_EQ(n.regions[0], (Region{{{1, 0}, {0, 1}}, WindingRule::evenOdd}));
    // A region that loses its last loop stays in the list, so the indices of other regions do not
    // move.
    EXPECT_TRUE(n.regions[1].loops.empty());
    EXPECT_EQ(n.vertices.size(), 3u);
}

TEST(VectorNetworkSanitize, AllSegmentsKeptRemovesOutOfRangeLoops) {
    VectorNetwork n = vector_network_from_points(std::vector<Point>{{0, 0}, {1, 0}, {1, 1}}, true);
    // No segment is dropped here, so no renumbering is needed, yet loops with an index past the
    // end must still go. The largest index also guards against wrap-around in the range check.
    n.regions[0].loops.push_back({0, 3});
    n.regions[0].loops.push_back({std::numeric_limits<std::uint64_t>::max()});
    VectorNetwork expected = vector_network_from_points(std::vector<Point>{{0, 0}, {1, 0}, {1, 1}}, true);
    sanitize_vector_network(n);
    EXPECT_EQ(n, expected);
}

// A vertex between two segments whose handles at it are h1 and h2.
VectorNetwork corner(Vec2 h1, Vec2 h2) {
    VectorNetwork n;
    n.vertices = {V(-20, 0), V(0, 0), V(20, 0)};
    n.segments = {{0, 1, {}, h1}, {1, 2, h2, {}}};
    return n;
}

TEST(VectorNetworkMirroring, DerivedFromHandles) {
    struct Case {
        Vec2 h1, h2;
        VertexMirroring want;
    };
    // A length difference of 1e-6 still counts as equal, while 10 against 11 keeps only the angle.
    // The last pair is about 2.9 degrees off a straight line, which is too much, and a zero handle
    // has no direction to mirror.
    const Case cases[] = {
        {{-10, 0}, {10.000001, 0}, VertexMirroring::angleAndLength},
        {{-10, 0}, {11, 0}, VertexMirroring::angle},
        {{-10, 0}, {0, 10}, VertexMirroring::none},
        {{0, 0}, {10, 0}, VertexMirroring::none},
        {{-10, 0}, {10, 0.5}, VertexMirroring::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h2.x << "," << c.h2.y);
        EXPECT_EQ(vertex_mirroring(corner(c.h1, c.h2), 1), c.want);
    }
    VectorNetwork three = corner({-10, 0}, {10, 0});
    three.vertices.push_back(V(0, 20));
    // The first two handles mirror each other exactly, but mirroring is derived only where two
    // segments meet.
    three.segments.push_back({1, 3, {}, {}});
    EXPECT_EQ(vertex_mirroring(three, 1), VertexMirroring::none);

    VectorNetwork stored = corner({-10, 0}, {0, 10});
    // A stored value wins over the handles, which are at a right angle and would give none.
    stored.vertices[1].mirror = VertexMirroring::angle;
    EXPECT_EQ(vertex_mirroring(stored, 1), VertexMirroring::angle);
    EXPECT_EQ(vertex_mirroring(stored, 99), VertexMirroring::none);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(vertex_mirroring(corner({-10, nan}, {10, 0}), 1), VertexMirroring::none);
}

TEST(VectorNetworkMirroring, ParseIgnoresAsciiCase) {
    EXPECT_EQ(parse_vertex_mirroring("ANGLEANDLENGTH"), VertexMirroring::angleAndLength);
    EXPECT_EQ(parse_vertex_mirroring("None"), VertexMirroring::none);
    EXPECT_EQ(parse_vertex_mirroring("angle"), VertexMirroring::angle);
    // Only letter case is ignored; separators are not. The general enum lookup below is stricter
    // and rejects even "None".
    EXPECT_EQ(parse_vertex_mirroring("angle-and-length"), std::nullopt);
    EXPECT_EQ(parse_vertex_mirroring(""), std::nullopt);
    EXPECT_EQ(base::enum_from_name<VertexMirroring>("None"), std::nullopt);
    EXPECT_EQ(base::enum_from_name<WindingRule>("evenOdd"), WindingRule::evenOdd);
}

TEST(VectorNetworkSegments, EndsCubicAndDirections) {
    VectorNetwork n;
    n.vertices = {V(0, 0), V(10, 0), V(10, 10)};
    n.segments = {{0, 1, {}, {}}, {1, 1, {3, 0}, {0, 3}}, {2, 1, {}, {}}, {0, 9, {}, {}}};
    // The flag is true when the segment starts at the vertex. Segment 1 starts and ends there but
    // is listed once, as a start.
    EXPECT_EQ(segment_ends_at_vertex(n, 1), (std::vector<SegmentEnd>{{0, false}, {1, true}, {2, false}}));
    EXPECT_EQ(segment_cubic(n, 1), (geom::CubicBez{{10, 0}, {13, 0}, {10, 3}, {10, 0}}));
    // Segment 3 exists but names a missing vertex, and segment 4 does not exist. Both give no
    // curve.
    EXPECT_EQ(segment_cubic(n, 3), std::nullopt);
    EXPECT_EQ(segment_cubic(n, 4), std::nullopt);

    // The direction is a unit vector pointing from the chosen end into the segment, so the two
    // ends of a straight segment give opposite answers.
    EXPECT_EQ(segment_end_direction(n, 0, true), (Vec2{1, 0}));
    EXPECT_EQ(segment_end_direction(n, 0, false), (Vec2{-1, 0}));
    EXPECT_EQ(segment_end_direction(n, 1, false), (Vec2{0, 1}));
    EXPECT_EQ(segment_end_direction(n, 3, true), std::nullopt);

    // A zero start handle falls back to the far control point.
    VectorNetwork c;
    c.vertices = {V(0, 0), V(10, 0)};
    c.segments = {{0, 1, {}, {-10, 10}}, {0, 0, {}, {}}};
    // The far control point is (10, 0) + (-10, 10) = (0, 10), so the direction is (0, 1); the
    // straight line to the other vertex would give (1, 0).
    EXPECT_EQ(segment_end_direction(c, 0, true), (Vec2{0, 1}));
    // All four control points coincide, so there is no direction to fall back to.
    EXPECT_EQ(segment_end_direction(c, 1, true), std::nullopt);
}

TEST(VectorNetworkSegments, StrokeOverrides) {
    VectorNetwork n;
    EXPECT_FALSE(has_vertex_stroke_overrides(n, StrokeJoin::miter));
    n.vertices = {V(0, 0), with_join(StrokeJoin::round)};
    // A stored join equal to the one passed in changes nothing and is not an override.
    EXPECT_FALSE(has_vertex_stroke_overrides(n, StrokeJoin::round));
    EXPECT_TRUE(has_vertex_stroke_overrides(n, StrokeJoin::miter));
    n.vertices[1].join.reset();
    // Any stored cap counts, even none, because being set is what matters.
    n.vertices[0].cap = StrokeCap::none;
    EXPECT_TRUE(has_vertex_stroke_overrides(n, StrokeJoin::miter));
}

TEST(VectorNetworkLoops, OrientedLoopSegments) {
    // Square 0-1-2-3 with segment 1 stored backwards (2 -> 1).
    VectorNetwork n;
    n.vertices.resize(4);
    n.segments = {{0, 1, {}, {}}, {2, 1, {}, {}}, {2, 3, {}, {}}, {3, 0, {}, {}}};
    using O = OrientedSegment;
    EXPECT_EQ(oriented_loop_segments(n, std::vector<std::uint64_t>{0, 1, 2, 3}),
              (std::vector<O>{{0, false}, {1, true}, {2, false}, {3, false}}));
    // Segment 1 ends at vertex 1, so segment 0 must be walked from 1 to 0, and segments 3 and 2
    // follow backwards in turn.
    EXPECT_EQ(oriented_loop_segments(n, std::vector<std::uint64_t>{1, 0, 3, 2}),
              (std::vector<O>{{1, false}, {0, true}, {3, true}, {2, true}}));
    // The first segment's b does not touch the next one: the walk starts there.
    EXPECT_EQ(oriented_loop_segments(n, std::vector<std::uint64_t>{0, 3, 2, 1}),
              (std::vector<O>{{0, true}, {3, true}, {2, true}, {1, false}}));
    // The bad index is skipped before directions are chosen, so segment 3 is compared with 2. They
    // share vertex 3, which is the start of segment 3, so it is walked backwards.
    EXPECT_EQ(oriented_loop_segments(n, std::vector<std::uint64_t>{3, 50, 2}),
              (std::vector<O>{{3, true}, {2, true}}));
    EXPECT_TRUE(oriented_loop_segments(n, std::vector<std::uint64_t>{50}).empty());
}

TEST(VectorNetworkLoops, RegionVertices) {
    VectorNetwork n;
    n.vertices.resize(4);
    n.segments = {{3, 1, {}, {}}, {1, 9, {}, {}}, {0, 3, {}, {}}};
    n.regions = {Region{{{0, 1, 40}, {2, 0}}, WindingRule::nonZero}};
    // The result is sorted and lists vertex 3 once although two segments touch it. The missing
    // vertex 9 and missing segment 40 leave no trace.
    EXPECT_EQ(region_vertices(n, 0), (std::vector<std::uint64_t>{0, 1, 3}));
    EXPECT_TRUE(region_vertices(n, 1).empty());
}

TEST(VectorNetworkHash, ByteExactAndTopologyOnly) {
    // Reference values from an independent SipHash-1-3 (zero key) over the byte layout.
    VectorNetwork square =
        vector_network_from_points(std::vector<Point>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    EXPECT_EQ(vector_network_hash(square), 0x4d20edbbfd04fd66u);
    EXPECT_EQ(vector_network_hash(VectorNetwork{}), 0x76be999e3e25b2a0u);
    // Covers shapes the square does not: a segment from a vertex to itself, several loops in one
    // region and a region without loops.
    VectorNetwork mixed;
    mixed.segments = {{0, 1, {}, {}}, {1, 0, {}, {}}, {2, 2, {}, {}}};
    mixed.regions = {Region{{{0, 1}, {2}}, WindingRule::nonZero}, Region{}};
    EXPECT_EQ(vector_network_hash(mixed), 0x6d8b16bcf2227d38u);

    // Positions, radii, joins, handles and winding rules can all change without changing the hash,
    // so an equal hash does not mean equal geometry.
    VectorNetwork moved = square;
    moved.vertices[2].x = 99;
    moved.vertices[1].radius = 4;
    moved.vertices[0].join = StrokeJoin::round;
    moved.segments[0].ta = {3, 3};
    moved.regions[0].winding = WindingRule::evenOdd;
    EXPECT_EQ(vector_network_hash(moved), vector_network_hash(square));

    VectorNetwork added = square;
    added.segments.push_back({0, 2, {}, {}});
    EXPECT_NE(vector_network_hash(added), vector_network_hash(square));
    VectorNetwork reordered = square;
    // The same segments in another order count as different topology.
    reordered.regions[0].loops[0] = {1, 0, 2, 3};
    EXPECT_NE(vector_network_hash(reordered), vector_network_hash(square));
}

TEST(VectorNetworkRecords, EqualityIsNumeric) {
    VectorNetwork a = vector_network_from_points(std::vector<Point>{{0, 0}, {1, 0}}, false);
    VectorNetwork b = a;
    // Comparison is by value and not by bits: -0.0 equals 0.0, while a NaN differs even from its
    // own copy, so a network holding one never equals its duplicate.
    b.vertices[0].x = -0.0;
    EXPECT_EQ(a, b);
    b.vertices[0].x = std::numeric_limits<double>::quiet_NaN();
    VectorNetwork c = b;
    EXPECT_NE(b, c);
    EXPECT_EQ(base::name_of(VertexMirroring::angleAndLength), "angleAndLength");
    EXPECT_EQ(base::name_of(WindingRule::nonZero), "nonZero");
}

}  // namespace
}  // namespace brendosta::model

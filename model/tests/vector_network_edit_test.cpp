/*
 * Checks editing of vector networks: deleting, splitting, joining, bending, erasing, cutting and
 * mirroring handles, plus the pen and polygon selection. Hand-made cases pin down exact numbers,
 * while deletion, erasing and the polygon test are also compared on generated input with slow,
 * direct versions written here. Vertices, segments and loops refer to each other by index, so the
 * main concern is that each edit renumbers them consistently. New vertices and segments go to the
 * end of their lists, and several checks rely on that. The random generators have fixed seeds, so
 * a failing round can be repeated.
 */
#include "model/vector_network_edit.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "geom/bezier.h"

namespace brendosta::model {
namespace {

using geom::Point;
using geom::Vec2;

// Segment i runs from point i to point i + 1. A closed path gets one more segment back to the
// start and a region around it; an open one gets no region.
VectorNetwork polyline(std::vector<Point> pts, bool closed) {
    return vector_network_from_points(pts, closed);
}

VectorNetwork square() {
    return polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
}

// Vertex by vertex, as the rules read: each deletion rewrites every segment and loop.
void delete_vertices_one_by_one(VectorNetwork& net, std::vector<std::uint64_t> list, bool heal) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    bool first = true;
    // Highest index first. Erasing a vertex shifts only those above it, so the smaller indices
    // still to come stay valid: for {1, 3}, removing 3 leaves 1 where it was.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const std::uint64_t v = *it;
        // Indices past the end are skipped; the random lists contain some on purpose.
        if (v >= net.vertices.size()) continue;
        // Loop entries that name no segment are dropped before the first deletion, because gone
        // and index are read by these entries further down. Later rounds write only valid entries,
        // so once is enough.
        if (first) {
            for (Region& r : net.regions)
                for (SegmentLoop& l : r.loops)
                    std::erase_if(l, [&](std::uint64_t s) { return s >= net.segments.size(); });
            first = false;
        }
        const std::vector<SegmentEnd> ends = segment_ends_at_vertex(net, v);
        std::optional<Segment> bridge;
        if (heal && ends.size() == 2) {
            const Segment s1 = net.segments[ends[0].segment];
            const Segment s2 = net.segments[ends[1].segment];
            // A segment with both ends on the same vertex has no far end that a bridge could
            // reach.
            if (s1.a != s1.b && s2.a != s2.b) {
                const std::uint64_t m = s1.a == v ? s1.b : s1.a;
                const std::uint64_t l = s2.a == v ? s2.b : s2.a;
                // Both segments lead to the same neighbour, as in a ring of two. A bridge would
                // start and end on that one vertex, so none is made.
                if (m != l) {
                    // Tangents come from the same fit; the oracle checks structure and uses the batch's
                    // tangents below.
                    Segment b;
                    b.a = m;
                    b.b = l;
                    bridge = b;
                }
            }
        }
        // Maps old segment positions to new ones. With segment 1 of three removed it reads {0, 1,
        // 1}; the middle entry has no meaning and is not used, since gone is tested first.
        std::vector<std::uint64_t> index(net.segments.size());
        std::vector<char> gone(net.segments.size(), 0);
        for (const SegmentEnd& e : ends)
            gone[e.segment] = 1;
        std::vector<Segment> kept;
        for (std::size_t i = 0; i < net.segments.size(); ++i) {
            index[i] = kept.size();
            if (!gone[i]) kept.push_back(net.segments[i]);
        }
        // The bridge goes behind the surviving segments, so their new positions do not depend on
        // whether there is one.
        const std::uint64_t h = kept.size();
        if (bridge) kept.push_back(*bridge);
        net.segments = kept;
        for (Region& r : net.regions) {
            for (SegmentLoop& l : r.loops) {
                SegmentLoop out;
                bool replaced = false;
                for (std::uint64_t s : l) {
                    if (!gone[s]) {
                        // The two removed segments of a loop shrink to one entry for the bridge,
                        // at the place of the first. Healing corner 0 of the square removes
                        // segments 0 and 3, so {0, 1, 2, 3} becomes {2, 0, 1}, with 2 as the
                        // bridge.
                        out.push_back(index[s]);
                    } else if (bridge && !replaced) {
                        out.push_back(h);
                        replaced = true;
                    }
                }
                l = out;
            }
            // A loop of two segments is kept, even if it no longer closes; only shorter ones go,
            // and then the regions left without a loop.
            std::erase_if(r.loops, [](const SegmentLoop& l) { return l.size() < 2; });
        }
        std::erase_if(net.regions, [](const Region& r) { return r.loops.empty(); });
        net.vertices.erase(net.vertices.begin() + static_cast<std::ptrdiff_t>(v));
        // No end equals v any more, because the segments that touched it are gone. The ends of the
        // bridge still have their old numbers and are moved down here as well.
        for (Segment& s : net.segments) {
            if (s.a > v) --s.a;
            if (s.b > v) --s.b;
        }
    }
    // Done once after the last deletion, so the comparison sees loops in their normal form and not
    // in the order the steps left them.
    sanitize_vector_network(net);
    normalize_region_loops(net);
}

// Segment ends and loops only: the oracle leaves bridge tangents at zero.
void expect_same_structure(const VectorNetwork& a, const VectorNetwork& b) {
    ASSERT_EQ(a.vertices, b.vertices);
    // Has to stop the function when the sizes differ, since the loop indexes both lists.
    ASSERT_EQ(a.segments.size(), b.segments.size());
    for (std::size_t i = 0; i < a.segments.size(); ++i) {
        EXPECT_EQ(a.segments[i].a, b.segments[i].a) << i;
        EXPECT_EQ(a.segments[i].b, b.segments[i].b) << i;
    }
    EXPECT_EQ(a.regions, b.regions);
}

VectorNetwork random_network(std::mt19937& rng) {
    std::uniform_int_distribution<int> nv(3, 40);
    // Three to forty vertices on whole coordinates from 0 to 99, so two of them may share a place.
    const int n = nv(rng);
    VectorNetwork net;
    for (int i = 0; i < n; ++i)
        net.vertices.push_back(new_vertex({double(rng() % 100), double(rng() % 100)}));
    // A few closed rings and some random links.
    std::uint64_t at = 0;
    // Rings take consecutive vertices and share none. Each round goes ahead two times out of
    // three, and a ring of three to six that does not fit ends the loop.
    while (at + 3 <= static_cast<std::uint64_t>(n) && rng() % 3 != 0) {
        const std::uint64_t len = 3 + rng() % 4;
        if (at + len > static_cast<std::uint64_t>(n)) break;
        SegmentLoop loop;
        for (std::uint64_t k = 0; k < len; ++k) {
            Segment s;
            s.a = at + k;
            // The remainder leads the last segment back to the start: a ring of three from vertex
            // 4 runs 4-5, 5-6, 6-4.
            s.b = at + (k + 1) % len;
            loop.push_back(net.segments.size());
            net.segments.push_back(s);
        }
        Region r;
        r.loops.push_back(loop);
        net.regions.push_back(r);
        at += len;
    }
    // These links may join a vertex to itself, double another link or touch a ring. That gives the
    // vertices differing numbers of segment ends, and so cases with and without a bridge.
    for (int i = 0; i < n / 2; ++i) {
        Segment s;
        s.a = rng() % n;
        s.b = rng() % n;
        if (rng() % 2) s.ta = {1, 2};
        net.segments.push_back(s);
    }
    return net;
}

TEST(VectorNetworkEdit, BatchDeleteMatchesOneByOne) {
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        VectorNetwork net = random_network(rng);
        std::vector<std::uint64_t> list;
        // The limit is drawn again before each pass, so a list has one to eight entries and is
        // more often short. Repeated entries can occur.
        for (int k = 0; k < 1 + int(rng() % 8); ++k)
            list.push_back(rng() % (net.vertices.size() + 3));
        for (bool heal : {false, true}) {
            // Both versions start from the same network, with the same list and the same choice of
            // healing.
            VectorNetwork batch = net;
            VectorNetwork oracle = net;
            delete_vertices(batch, list, heal);
            delete_vertices_one_by_one(oracle, list, heal);
            SCOPED_TRACE(round);
            expect_same_structure(batch, oracle);
        }
    }
}

TEST(VectorNetworkEdit, HealingBridgesTheMiddleOfAnOpenPath) {
    VectorNetwork net = polyline({{0, 0}, {10, 0}, {20, 0}}, false);
    VectorNetwork plain = net;
    delete_vertices(net, std::vector<std::uint64_t>{1}, true);
    ASSERT_EQ(net.segments.size(), 1u);
    EXPECT_EQ(net.segments[0].a, 0u);
    // The old vertex 2 has moved down to number 1 after the deletion.
    EXPECT_EQ(net.segments[0].b, 1u);
    EXPECT_TRUE(net.segments[0].straight());
    // Without healing both segments go with the middle vertex, and the two end points stay behind
    // as loose vertices.
    delete_vertices(plain, std::vector<std::uint64_t>{1}, false);
    EXPECT_EQ(plain.vertices.size(), 2u);
    EXPECT_TRUE(plain.segments.empty());
}

TEST(VectorNetworkEdit, HealedCurveStillPassesThroughTheDeletedPoint) {
    VectorNetwork net = polyline({{0, 0}, {10, -10}, {20, 0}}, false);
    net.segments[0].ta = {3, -3};
    net.segments[1].tb = {-3, -3};
    delete_vertices(net, std::vector<std::uint64_t>{1}, true);
    ASSERT_EQ(net.segments.size(), 1u);
    auto c = segment_cubic(net, 0);
    const geom::Nearest n = geom::nearest(*c, {10, -10}, 1e-6);
    // The nearest distance comes squared, hence the root before comparing.
    EXPECT_LT(std::sqrt(n.distance_sq), 1e-6);
}

TEST(VectorNetworkEdit, DeletingASquareCornerKeepsTheRegion) {
    VectorNetwork healed = square();
    delete_vertices(healed, std::vector<std::uint64_t>{0}, true);
    ASSERT_EQ(healed.regions.size(), 1u);
    // The two segments at the corner are replaced by one bridge, so four become three.
    EXPECT_EQ(healed.regions[0].loops[0].size(), 3u);
    VectorNetwork open = square();
    delete_vertices(open, std::vector<std::uint64_t>{0}, false);
    ASSERT_EQ(open.regions.size(), 1u);
    // The two segments away from the corner remain. They no longer close, but two are enough for
    // the loop and its region to stay.
    ASSERT_EQ(open.regions[0].loops[0].size(), 2u);
}

TEST(VectorNetworkEdit, SplitClampsAndKeepsLoopsWalking) {
    struct Case {
        double t;
        double cut_at;
    };
    // A straight segment is the cubic with both handles on its ends.
    const geom::CubicBez line{{0, 0}, {0, 0}, {10, 0}, {10, 0}};
    for (Case c : {Case{0, 0.01}, Case{1, 0.99}, Case{NAN, 0.5}, Case{0.3, 0.3}}) {
        VectorNetwork net = polyline({{0, 0}, {10, 0}}, false);
        // The parameter is held between 0.01 and 0.99, and NaN counts as 0.5. It is not the share
        // of the length: with both handles on the ends, t = 0.3 lies at 10 (3 · 0.09 − 2 · 0.027)
        // = 2.16, not at 3.
        auto v = split_segment_at(net, 0, c.t);
        ASSERT_EQ(v, 2u);
        EXPECT_NEAR(net.vertices[2].x, geom::eval(line, c.cut_at).x, 1e-12) << c.t;
        EXPECT_TRUE(net.segments[0].straight());
        EXPECT_FALSE(net.vertices[2].mirror.has_value());
    }
    // A loop walking segment 0 backwards gets the new half in front of it.
    VectorNetwork net = square();
    std::reverse(net.regions[0].loops[0].begin(), net.regions[0].loops[0].end());
    // Segment 0 keeps the half at its start and the new half becomes segment 4. The reversed loop
    // {3, 2, 1, 0} walks segment 0 from its end, so it has to read {3, 2, 1, 4, 0}.
    split_segment_at(net, 0, 0.5);
    const auto walk = oriented_loop_segments(net, net.regions[0].loops[0]);
    for (std::size_t i = 0; i < walk.size(); ++i) {
        const Segment& s = net.segments[walk[i].segment];
        const Segment& n = net.segments[walk[(i + 1) % walk.size()].segment];
        // A reversed segment is left at its a and entered at its b. The remainder also compares
        // the last segment with the first, so the walk is checked as closed.
        const std::uint64_t end = walk[i].reversed ? s.a : s.b;
        const std::uint64_t next_start = walk[(i + 1) % walk.size()].reversed ? n.b : n.a;
        EXPECT_EQ(end, next_start) << i;
    }
    EXPECT_EQ(split_segment_at(net, 99, 0.5), std::nullopt);
}

TEST(VectorNetworkEdit, JoinsMergeCloseAndLinkFarPoints) {
    VectorNetwork near = polyline({{0, 0}, {10, 0}, {10, 0.4}}, false);
    near.segments.pop_back();
    // The points are 0.4 apart and become one vertex. The merge counts as one join, just like the
    // added segment below.
    EXPECT_EQ(connect_vertices(near, std::vector<std::uint64_t>{1, 2}, false), 1u);
    EXPECT_EQ(near.vertices.size(), 2u);

    VectorNetwork far = polyline({{0, 0}, {10, 0}, {10, 0.6}}, false);
    far.segments.pop_back();
    // At 0.6 apart both points stay and a segment is added between them, so the limit lies between
    // 0.4 and 0.6.
    EXPECT_EQ(connect_vertices(far, std::vector<std::uint64_t>{1, 2}, false), 1u);
    EXPECT_EQ(far.vertices.size(), 3u);
    EXPECT_EQ(far.segments.size(), 2u);

    VectorNetwork five;
    for (int i = 0; i < 5; ++i)
        five.vertices.push_back(new_vertex({double(i * 10), 0}));
    // Five listed vertices give two joins, not the four that a chain through them would need.
    EXPECT_EQ(connect_vertices(five, std::vector<std::uint64_t>{0, 1, 2, 3, 4}, false), 2u);
}

TEST(VectorNetworkEdit, JoiningAnOpenPathsEndsFillsIt) {
    VectorNetwork net = polyline({{0, 0}, {10, 0}, {10, 10}}, false);
    EXPECT_EQ(connect_vertices(net, std::vector<std::uint64_t>{0, 2}, false), 1u);
    ASSERT_EQ(net.regions.size(), 1u);
    // The loop holds the two old segments and the one that closes the path.
    EXPECT_EQ(net.regions[0].loops[0].size(), 3u);
    EXPECT_EQ(net.regions[0].winding, WindingRule::nonZero);
}

TEST(VectorNetworkEdit, BendThroughTheChordMidpointStaysOnTheChord) {
    VectorNetwork net = polyline({{0, 0}, {30, 0}}, false);
    bend_segment(net, 0, 0.5, 15, 0);
    // At t = 0.5 a cubic lies at (P0 + 3 P1 + 3 P2 + P3) / 8. With handles a third of the way in,
    // at 10 and 20, this is (0 + 30 + 60 + 30) / 8 = 15, the point asked for.
    EXPECT_EQ(net.segments[0].ta, (Vec2{10, 0}));
    EXPECT_EQ(net.segments[0].tb, (Vec2{-10, 0}));
}

TEST(VectorNetworkEdit, TransformIsAllOrNothing) {
    VectorNetwork net = polyline({{0, 0}, {1e308, 0}}, false);
    const VectorNetwork before = net;
    // Ten times 1e308 is beyond the range of a double. Vertex 0 alone would have come out finite,
    // yet it too must stay as it was.
    transform_vertices(net, std::vector<std::uint64_t>{0, 1}, geom::Affine::scale(10, 1));
    EXPECT_EQ(net, before);
}

TEST(VectorNetworkEdit, EraseCutsTheMiddleOutOfALine) {
    VectorNetwork net = polyline({{0, 0}, {100, 0}}, false);
    // A radius of 0 and a centre that is not a number change nothing and report no cut.
    EXPECT_FALSE(erase_at_point(net, 50, 0, 0));
    EXPECT_FALSE(erase_at_point(net, NAN, 0, 5));
    ASSERT_TRUE(erase_at_point(net, 50, 0, 5));
    ASSERT_EQ(net.segments.size(), 2u);
    for (const Segment& s : net.segments) {
        const double x0 = net.point(s.a).x;
        const double x1 = net.point(s.b).x;
        // The brush covers x from 45 to 55. The pieces may come in either order, but each keeps
        // the direction of the line, so 0 has to be a start and 100 an end.
        EXPECT_TRUE((x0 == 0 && x1 < 45.01 && x1 > 44.99) || (x1 == 100 && x0 > 54.99 && x0 < 55.01))
            << x0 << " " << x1;
    }
}

TEST(VectorNetworkEdit, EraseOverManySegmentsMatchesRestartingFromTheStart) {
    // A zigzag crossed by one stamp in several places: every segment under the brush is cut.
    std::vector<Point> pts;
    for (int i = 0; i < 40; ++i)
        pts.push_back({double(i), i % 2 ? 10.0 : -10.0});
    VectorNetwork net = polyline(pts, false);
    // The segments cross y = 0 at 0.5, 1.5 and so on. The six crossings from 17.5 to 22.5 lie
    // within the radius of 3, so one call has to make several cuts.
    ASSERT_TRUE(erase_at_point(net, 20, 0, 3));
    for (std::size_t i = 0; i < net.segments.size(); ++i) {
        auto c = segment_cubic(net, i);
        const geom::Nearest n = geom::nearest(*c, {20, 0}, 1e-9);
        // What is left may touch the rim of the brush but not enter it; the small allowance covers
        // rounding in the cut positions.
        EXPECT_GE(std::sqrt(n.distance_sq), 3 - 1e-6) << i;
    }
}

// Stamp by stamp, each cut renumbering the whole network and every pass starting again at the cut segment.
bool erase_one_by_one(VectorNetwork& net, const std::vector<Point>& points, double radius) {
    bool any = false;
    for (const Point c : points) {
        std::size_t cuts = 0;
        // Cuts and start begin anew with each stamp. Within a stamp, segments before the last cut
        // one were already found to be outside the brush, so the search need not return to them.
        std::size_t start = 0;
        while (cuts < kMaxEraseCuts) {
            std::optional<std::pair<std::uint64_t, std::pair<double, double>>> found;
            for (std::size_t i = start; i < net.segments.size() && !found; ++i)
                if (auto cubic = segment_cubic(net, i))
                    if (auto iv = first_erased_interval(*cubic, c, radius)) found = {{i, *iv}};
            if (!found) break;
            const auto [seg, iv] = *found;
            const auto [u, v] = iv;
            start = seg;
            ++cuts;
            any = true;
            // The brush covers the start of the segment. After a split at v the covered part still
            // has the number seg and is deleted, while the rest waits at the end of the list. If v
            // reaches 0.99 nothing worth keeping is left and the whole segment goes. The two
            // limits equal the range to which a split is held.
            if (u <= 0.01) {
                if (v < 0.99) split_segment_at(net, seg, v);
                const std::uint64_t list[] = {seg};
                delete_segments(net, list);
            } else if (v >= 0.99) {
                // The brush covers the end, so the covered half is the new one, which a split puts
                // last.
                split_segment_at(net, seg, u);
                const std::uint64_t list[] = {net.segments.size() - 1};
                delete_segments(net, list);
            } else {
                // The brush lies in the middle. Only the near side is cut now; the new half starts
                // inside the brush and is found later in the same stamp, where the first branch
                // removes its start. Such a gap therefore counts as two cuts towards the limit.
                split_segment_at(net, seg, u);
            }
        }
    }
    return any;
}

// Loops compared as closed walks: the same entries in the same cyclic order.
bool same_cycle(const SegmentLoop& a, const SegmentLoop& b) {
    if (a.size() != b.size()) return false;
    // Needed because the loop below tries no shift for an empty list and would report a
    // difference.
    if (a.empty()) return true;
    // Tries each rotation of b: {1, 2, 3} equals {3, 1, 2} at shift 1. A loop walked in the
    // opposite direction does not match.
    for (std::size_t shift = 0; shift < b.size(); ++shift) {
        bool same = true;
        for (std::size_t i = 0; i < a.size() && same; ++i)
            same = a[i] == b[(i + shift) % b.size()];
        if (same) return true;
    }
    return false;
}

TEST(VectorNetworkEdit, BatchEraseMatchesStampByStamp) {
    std::mt19937 rng(11);
    // Gives 0 to 99.9 in steps of a tenth.
    auto coord = [&] { return double(rng() % 1000) / 10; };
    for (int round = 0; round < 300; ++round) {
        VectorNetwork net;
        // Rings, some curved, in regions; then loose segments.
        const int rings = 1 + int(rng() % 3);
        for (int r = 0; r < rings; ++r) {
            const std::uint64_t first = net.vertices.size();
            const std::uint64_t len = 3 + rng() % 6;
            for (std::uint64_t k = 0; k < len; ++k)
                net.vertices.push_back(new_vertex({coord(), coord()}));
            SegmentLoop loop;
            for (std::uint64_t k = 0; k < len; ++k) {
                Segment s;
                s.a = first + k;
                s.b = first + (k + 1) % len;
                if (rng() % 2) {
                    // Offsets lie between -12 and about 13 on each axis, short against the field
                    // of 100, so the curves bend without running far off.
                    s.ta = {coord() / 4 - 12, coord() / 4 - 12};
                    s.tb = {coord() / 4 - 12, coord() / 4 - 12};
                }
                loop.push_back(net.segments.size());
                net.segments.push_back(s);
            }
            Region region;
            region.loops.push_back(loop);
            net.regions.push_back(region);
        }
        for (int i = 0; i < 6; ++i) {
            Segment s;
            s.a = rng() % net.vertices.size();
            s.b = rng() % net.vertices.size();
            if (rng() % 2) s.ta = {3, -4};
            net.segments.push_back(s);
        }
        // The radius runs from 1 to 9.9.
        const double radius = 1 + double(rng() % 90) / 10;
        const Point from{coord(), coord()};
        const Point to{coord(), coord()};
        std::vector<Point> stamps;
        const int n = 1 + int(rng() % 30);
        // The stamps start on from and stop one step before to; a single stamp sits on from.
        for (int i = 0; i < n; ++i)
            stamps.push_back(geom::lerp(from, to, double(i) / n));
        VectorNetwork expected = net;
        const bool cut = erase_one_by_one(expected, stamps, radius);
        ASSERT_EQ(erase_along(net, stamps, radius), cut) << round;
        ASSERT_EQ(net.vertices, expected.vertices) << round;
        // Erasing is compared down to the tangents, since the slow version makes its cuts with the
        // same split function. Only the starting place within a loop is left open.
        ASSERT_EQ(net.segments, expected.segments) << round;
        ASSERT_EQ(net.regions.size(), expected.regions.size()) << round;
        for (std::size_t r = 0; r < net.regions.size(); ++r) {
            ASSERT_EQ(net.regions[r].loops.size(), expected.regions[r].loops.size()) << round;
            for (std::size_t l = 0; l < net.regions[r].loops.size(); ++l)
                EXPECT_TRUE(same_cycle(net.regions[r].loops[l], expected.regions[r].loops[l]))
                    << round << " region " << r << " loop " << l;
        }
    }
}

TEST(VectorNetworkEdit, ConnectedGroupsAndExtraction) {
    VectorNetwork net = polyline({{0, 0}, {1, 0}}, false);
    net.vertices.push_back(new_vertex({5, 5}));
    net.vertices.push_back(new_vertex({6, 5}));
    Segment s;
    s.a = 3;
    s.b = 2;
    net.segments.push_back(s);
    const auto groups = connected_vertex_groups(net);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1], (std::vector<std::uint64_t>{2, 3}));
    const VectorNetwork piece = extract_vertices(net, groups[1]);
    ASSERT_EQ(piece.segments.size(), 1u);
    // The piece numbers its vertices by their place in the group, so 2 becomes 0 and 3 becomes 1.
    // The segment ran from 3 to 2 and keeps that direction.
    EXPECT_EQ(piece.segments[0].a, 1u);
    EXPECT_EQ(piece.segments[0].b, 0u);
}

TEST(VectorNetworkEdit, CutsOpenThePath) {
    VectorNetwork net = polyline({{0, 0}, {10, 0}, {20, 0}}, false);
    // The first segment keeps vertex 1, and the second gets a copy with the next free number, 3.
    // An end vertex has nothing to part from and comes back alone.
    EXPECT_EQ(disconnect_vertex(net, 1), (std::vector<std::uint64_t>{1, 3}));
    EXPECT_EQ(net.segments[1].a, 3u);
    VectorNetwork end = polyline({{0, 0}, {10, 0}}, false);
    EXPECT_EQ(disconnect_vertex(end, 1), (std::vector<std::uint64_t>{1}));
    EXPECT_TRUE(disconnect_vertex(end, 9).empty());
    auto vw = cut_segment_at(net, 0, 0.5);
    ASSERT_TRUE(vw);
    // Cutting leaves two vertices on the same spot, one for each half.
    EXPECT_EQ(net.point(vw->first), net.point(vw->second));

    VectorNetwork box = square();
    // The line x = 5 crosses the bottom and the top side. Two cuts on a ring leave two separate
    // pieces.
    EXPECT_EQ(cut_along_line(box, {5, -5}, {5, 15}).size(), 2u);
    EXPECT_EQ(connected_vertex_groups(box).size(), 2u);
    EXPECT_TRUE(cut_along_line(box, {50, -5}, {50, 15}).empty());
}

TEST(VectorNetworkEdit, MirroringKeepsTheLongerHandle) {
    auto corner = [] {
        VectorNetwork net = polyline({{-10, 0}, {0, 0}, {10, 0}}, false);
        net.segments[0].tb = {0, 4};   // the 4-long handle at vertex 1
        net.segments[1].ta = {10, 0};  // the 10-long one
        return net;
    };
    VectorNetwork angle = corner();
    apply_vertex_mirroring(angle, std::vector<std::uint64_t>{1}, VertexMirroring::angle);
    EXPECT_EQ(angle.segments[1].ta, (Vec2{10, 0}));
    // The longer handle, (10, 0), stays. The other turns to point the opposite way and keeps its
    // own length of 4.
    EXPECT_EQ(angle.segments[0].tb, (Vec2{-4, 0}));
    VectorNetwork both = corner();
    apply_vertex_mirroring(both, std::vector<std::uint64_t>{1}, VertexMirroring::angleAndLength);
    // Both get the mean length, (4 + 10) / 2 = 7, along the direction of the longer one.
    EXPECT_EQ(both.segments[1].ta, (Vec2{7, 0}));
    EXPECT_EQ(both.segments[0].tb, (Vec2{-7, 0}));
    VectorNetwork end = corner();
    apply_vertex_mirroring(end, std::vector<std::uint64_t>{0}, VertexMirroring::angle);
    // Vertex 0 has one segment and so no second handle to align, but the setting is stored all the
    // same.
    EXPECT_EQ(end.vertices[0].mirror, VertexMirroring::angle);
}

TEST(VectorNetworkEdit, SetHandleFollowsTheMirroring) {
    VectorNetwork net = polyline({{-10, 0}, {0, 0}, {10, 0}}, false);
    net.vertices[1].mirror = VertexMirroring::angleAndLength;
    // The pair names segment 1 at its start, which is vertex 1. The opposite handle belongs to
    // segment 0 and follows as the negative.
    set_segment_tangent(net, {1, true}, 3, 4, false);
    EXPECT_EQ(net.segments[0].tb, (Vec2{-3, -4}));
    // With the last argument true the handle moves alone: the opposite one keeps its earlier value
    // and the vertex gives up mirroring.
    set_segment_tangent(net, {1, true}, 6, 8, true);
    EXPECT_EQ(net.segments[0].tb, (Vec2{-3, -4}));
    EXPECT_EQ(net.vertices[1].mirror, VertexMirroring::none);
}

TEST(VectorNetworkEdit, AnSCurveCutTwiceGivesTwoPairs) {
    // x(t) = 30 t and y(t) = 60 t (1 − t)(1 − 2 t): the line y = 2 crosses the first hump twice.
    VectorNetwork wave = polyline({{0, 0}, {30, 0}}, false);
    wave.segments[0].ta = {10, 20};
    wave.segments[0].tb = {-10, -20};
    const auto pairs = cut_along_line(wave, {-1, 2}, {31, 2});
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(wave.segments.size(), 3u);
    // Each of the two cuts adds a vertex and its twin to the two end points.
    EXPECT_EQ(wave.vertices.size(), 6u);
    for (const auto& [v, twin] : pairs) {
        EXPECT_EQ(wave.point(v), wave.point(twin));
        EXPECT_NEAR(wave.point(v).y, 2, 1e-6);
    }
    EXPECT_EQ(connected_vertex_groups(wave).size(), 3u);
}

TEST(VectorNetworkEdit, CrossingsNearTheEndsDoNotCut) {
    // Handles a third of the way along make x(t) = 10 t: the line x = 0.05 crosses at t = 0.005.
    VectorNetwork net = polyline({{0, 0}, {10, 0}}, false);
    net.segments[0].ta = {10.0 / 3, 0};
    net.segments[0].tb = {-10.0 / 3, 0};
    // Crossings close to an end are ignored: t = 0.005 is too near, while 0.02 at the bottom of
    // this test is far enough. The lines after this one try the end itself, a cutting line without
    // length and one that is not a number.
    EXPECT_TRUE(cut_along_line(net, {0.05, -1}, {0.05, 1}).empty());
    EXPECT_TRUE(cut_along_line(net, {10, -1}, {10, 1}).empty());
    EXPECT_TRUE(cut_along_line(net, {5, -1}, {5, -1}).empty());
    EXPECT_TRUE(cut_along_line(net, {5, -1}, {std::nan(""), 1}).empty());
    EXPECT_EQ(net.segments.size(), 1u);
    EXPECT_EQ(cut_along_line(net, {0.2, -1}, {0.2, 1}).size(), 1u);  // t = 0.02
}

TEST(VectorNetworkEdit, MirroringByAverageLength) {
    VectorNetwork net = polyline({{-10, 0}, {0, 0}, {10, 0}}, false);
    net.segments[0].tb = {0, 10};
    net.segments[1].ta = {0, -30};
    apply_vertex_mirroring(net, std::vector<std::uint64_t>{1}, VertexMirroring::angleAndLength);
    // The lengths are 10 and 30, so both become 20. The direction comes from the longer handle,
    // which points down.
    EXPECT_EQ(net.segments[1].ta, (Vec2{0, -20}));
    EXPECT_EQ(net.segments[0].tb, (Vec2{0, 20}));
    EXPECT_EQ(net.vertices[1].mirror, VertexMirroring::angleAndLength);
}

TEST(VectorNetworkEdit, PullHandlesAlongTheDrag) {
    VectorNetwork net = polyline({{-10, 0}, {0, 0}, {10, 0}}, false);
    // The segment whose far end lies in the direction of the drag takes the handle as dragged, and
    // the other takes its negative.
    pull_handles(net, 1, {4, 1});
    EXPECT_EQ(net.segments[1].ta, (Vec2{4, 1}));  // towards (10, 0)
    EXPECT_EQ(net.segments[0].tb, (Vec2{-4, -1}));
    EXPECT_EQ(net.vertices[1].mirror, VertexMirroring::angle);
    VectorNetwork end = polyline({{0, 0}, {10, 0}}, false);
    pull_handles(end, 0, {-3, 0});
    EXPECT_EQ(end.segments[0].ta, (Vec2{3, 0}));  // one end pointing away: the opposite
    const VectorNetwork before = end;
    // A drag that is not a number, a drag of zero and an unknown vertex each leave the network
    // untouched.
    pull_handles(end, 0, {std::nan(""), 0});
    pull_handles(end, 0, {0, 0});
    pull_handles(end, 7, {1, 0});
    EXPECT_EQ(end, before);
}

TEST(VectorNetworkEdit, SmoothingUsesTheNeighbours) {
    VectorNetwork net = polyline({{0, 0}, {10, 0}, {30, 0}}, false);
    smooth_vertex(net, 1);
    // The tangent follows the line between the neighbours, and each handle is a third of its own
    // segment: 10 / 3 on the left and 20 / 3 on the right.
    EXPECT_NEAR(net.segments[0].tb.x, -10.0 / 3, 1e-12);
    EXPECT_NEAR(net.segments[1].ta.x, 20.0 / 3, 1e-12);
    EXPECT_EQ(net.vertices[1].mirror, VertexMirroring::angle);
}

TEST(VectorNetworkEdit, PolygonTestWithBandsMatchesTheDirectRule) {
    std::mt19937 rng(3);
    std::vector<Point> poly;
    for (int i = 0; i < 200; ++i) {
        const double a = i * 2 * M_PI / 200;
        // The radius jumps between 50 and 79 from corner to corner, which gives a ragged outline
        // with many edges at similar heights.
        const double r = 50 + double(rng() % 30);
        poly.push_back({r * std::cos(a), r * std::sin(a)});
    }
    std::vector<Point> pts;
    for (int i = 0; i < 2000; ++i)
        pts.push_back({double(rng() % 200) - 100, double(rng() % 200) - 100});
    std::vector<std::uint64_t> direct;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        bool in = false;
        for (std::size_t e = 0; e < poly.size(); ++e) {
            const Point a = poly[e];
            const Point b = poly[(e + 1) % poly.size()];
            // Counts the edges crossed by a ray to the right; an odd number means inside. One
            // strict and the same comparison for both ends counts a shared corner once, and it
            // rejects level edges, so the division by b.y - a.y is not by zero.
            if ((a.y > pts[i].y) != (b.y > pts[i].y) &&
                pts[i].x < a.x + (pts[i].y - a.y) / (b.y - a.y) * (b.x - a.x))
                in = !in;
        }
        if (in) direct.push_back(i);
    }
    EXPECT_EQ(points_in_polygon(pts, poly), direct);
    // Two points enclose no area, so nothing is selected.
    EXPECT_TRUE(points_in_polygon(pts, std::vector<Point>{{0, 0}, {100, 100}}).empty());
}

TEST(VectorNetworkEdit, PenClosesAPathMirroringTheHandle) {
    VectorNetwork net = polyline({{0, 0}, {10, 0}, {10, 10}}, false);
    // Draws from vertex 2 to vertex 0 with a drag of (5, 0). The drag becomes the handle leaving
    // vertex 0, and the arriving segment gets its negative, so the path passes smoothly through
    // the point where it closes.
    const PenStepResult r = pen_step(net, PenToVertex{2, 0}, std::nullopt, Vec2{5, 0});
    EXPECT_EQ(r, (PenStepResult{true, 0}));
    EXPECT_EQ(net.segments.back().tb, (Vec2{-5, 0}));
    EXPECT_EQ(net.segments[0].ta, (Vec2{5, 0}));
    EXPECT_EQ(net.vertices[0].mirror, VertexMirroring::angleAndLength);
    // Going from a vertex to itself adds nothing and reports no change.
    EXPECT_EQ(pen_step(net, PenToVertex{1, 1}, std::nullopt, std::nullopt), (PenStepResult{false, 1}));
    // There is no vertex 99 to draw from. The point is still added, as vertex 3, but without a
    // segment, so the count stays at the three of the closed path.
    const PenStepResult lone = pen_step(net, PenNewPoint{{50, 50}, 99}, std::nullopt, std::nullopt);
    EXPECT_EQ(lone, (PenStepResult{true, 3}));
    EXPECT_EQ(net.segments.size(), 3u);
}

TEST(VectorNetworkEdit, HandleLinesSkipZeroOffsets) {
    const std::vector<std::pair<Point, Vec2>> pairs{{{0, 0}, {0, 0}}, {{1, 1}, {2, 0}}};
    // Each line runs from the point to the point plus its offset: (1, 1) + (2, 0) gives (3, 1).
    EXPECT_EQ(handle_lines(pairs), (std::vector<geom::Line>{{{1, 1}, {3, 1}}}));
}

}  // namespace
}  // namespace brendosta::model

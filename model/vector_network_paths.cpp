/*
 * Turns a graph of vertices and segments into drawable paths: chains for the outline and stroke,
 * closed loops for region fills, and on top of these the bounds and hit tests. When some vertex
 * has a positive radius, the outline, stroke and whole-network fill builders first take a copy
 * from `round_vector_network_corners`, in which arcs are ordinary segments and the radii are zero,
 * and walk that instead. `region_path` and the per-region tests built on it read the network as
 * given, with sharp corners. Loops and segments may hold indices that name nothing; the walkers
 * check them before use and draw nothing for them.
 */
#include "model/vector_network_paths.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "geom/bezier.h"
#include "geom/path_ops.h"

namespace brendosta::model {

namespace {

using geom::CubicBez;
using geom::Path;
using geom::Point;
using geom::Vec2;

constexpr double kTiny = 1e-9;

// Unit vector of `v` when it is longer than 1e-9.
std::optional<Vec2> unit(Vec2 v) {
    double len = v.length();
    // Negating the comparison makes a NaN length count as too short as well.
    if (!(len > kTiny)) return std::nullopt;
    return Vec2{v.x / len, v.y / len};
}

// Appends segment `s` walked from a to b (or b to a) as a line or a cubic; nothing when an end is missing.
void append_segment(const VectorNetwork& net, const Segment& s, bool backwards, Path& out) {
    // The path must already stand at the near end, since a segment adds just its handles and far
    // end.
    if (!net.valid_vertex(s.a) || !net.valid_vertex(s.b)) return;
    Point pa = net.point(s.a);
    Point pb = net.point(s.b);
    if (s.straight()) {
        out.line_to(backwards ? pa : pb);
    } else if (backwards) {
        // Handles are offsets from their own vertices, so walking from b to a uses tb first and
        // then ta.
        out.cubic_to(pb + s.tb, pa + s.ta, pa);
    } else {
        out.cubic_to(pa + s.ta, pb + s.tb, pb);
    }
}

// Segment indices at each vertex (a self-loop once), ascending, with a cursor past the walked ones.
struct Adjacency {
    std::vector<std::vector<std::uint64_t>> at;
    std::vector<std::size_t> cursor;
    // Counts segment ends, so a self-loop adds 2 here but one entry in `at`. A vertex with nothing
    // but a self-loop thus has degree 2 and is walked as a closed chain.
    std::vector<std::uint32_t> degree;

    explicit Adjacency(const VectorNetwork& net)
        : at(net.vertices.size()), cursor(net.vertices.size(), 0), degree(net.vertices.size(), 0) {
        for (std::size_t i = 0; i < net.segments.size(); ++i) {
            const Segment& s = net.segments[i];
            bool va = net.valid_vertex(s.a);
            bool vb = net.valid_vertex(s.b);
            if (va) {
                at[s.a].push_back(i);
                ++degree[s.a];
            }
            if (vb) {
                // A self-loop was already listed through its a end; listing it again would offer
                // the same segment twice.
                if (!va || s.b != s.a) at[s.b].push_back(i);
                ++degree[s.b];
            }
        }
    }

    // Lowest-index segment at v not walked yet.
    std::optional<std::uint64_t> next_unwalked(std::uint64_t v, const std::vector<bool>& walked) {
        // The cursor moves forward and does not go back, which is right as long as no walked flag
        // is cleared. All calls together then scan each list once.
        std::vector<std::uint64_t>& list = at[v];
        std::size_t& c = cursor[v];
        while (c < list.size() && walked[list[c]])
            ++c;
        if (c == list.size()) return std::nullopt;
        return list[c];
    }
};

// The outline as chains; `breaks` says at which vertices a chain must end.
template <typename Breaks>
std::vector<NetworkSubpath> chain_walk(const VectorNetwork& net, Breaks breaks) {
    const std::size_t nv = net.vertices.size();
    Adjacency adj(net);
    std::vector<bool> walked(net.segments.size(), false);
    std::vector<std::uint64_t> starts;
    starts.reserve(nv);
    std::vector<bool> first(nv, false);
    for (std::uint64_t v = 0; v < nv; ++v) {
        // Vertices where a chain has to end are tried as starts before the pass-through ones, so
        // an open run is not begun in its middle. For segments 0-1 and 1-2 the degrees are 1, 2, 1
        // and the order is 0, 2, 1: vertex 0 yields one chain of both segments, where starting at
        // 1 would give two. What is left for the second group is mainly closed rings.
        first[v] = adj.degree[v] != 2 || breaks(v);
        if (first[v]) starts.push_back(v);
    }
    for (std::uint64_t v = 0; v < nv; ++v) {
        if (!first[v]) starts.push_back(v);
    }

    std::vector<NetworkSubpath> chains;
    for (std::uint64_t s : starts) {
        // One start can give several chains: a junction of three open branches starts up to three,
        // lowest segment index first.
        while (auto seg = adj.next_unwalked(s, walked)) {
            NetworkSubpath chain;
            chain.start = s;
            chain.path.move_to(net.point(s));
            std::uint64_t at = s;
            std::uint64_t i = *seg;
            // Every step walks a segment not walked before, so this ends within the segment count.
            while (true) {
                const Segment& sg = net.segments[i];
                bool forwards = sg.a == at;
                walked[i] = true;
                append_segment(net, sg, !forwards, chain.path);
                std::uint64_t n = forwards ? sg.b : sg.a;
                // Coming back to the start closes the chain even at a junction. If the start is a
                // break, the chain stays open instead, with `start` and `end` the same vertex, and
                // the test on `breaks(n)` below stops it.
                if (n == s && !breaks(s)) {
                    chain.path.close();
                    chain.closed = true;
                    chain.end = s;
                    break;
                }
                chain.end = n;
                // Validity has to be tested first, because `degree` has no entry for a missing
                // vertex. A chain whose one segment has a missing far end is still returned,
                // holding just its move.
                if (!net.valid_vertex(n) || adj.degree[n] != 2 || breaks(n)) break;
                auto next = adj.next_unwalked(n, walked);
                if (!next) break;
                i = *next;
                at = n;
            }
            chains.push_back(std::move(chain));
        }
    }
    return chains;
}

// Takes the chains by value so that their elements can be moved out; chain order is kept.
Path concat_chains(std::vector<NetworkSubpath> chains) {
    Path out;
    std::size_t total = 0;
    for (const NetworkSubpath& c : chains)
        total += c.path.els.size();
    out.els.reserve(total);
    for (NetworkSubpath& c : chains) {
        out.els.insert(out.els.end(), std::make_move_iterator(c.path.els.begin()),
                       std::make_move_iterator(c.path.els.end()));
    }
    return out;
}

// Puts the loops of all regions into one path, so windings of overlapping regions add up and the
// regions' own winding rules are not recorded in it.
Path fill_path_unrounded(const VectorNetwork& net) {
    Path out;
    for (const Region& r : net.regions) {
        for (const SegmentLoop& loop : r.loops)
            append_loop_fill_path(net, loop, out);
    }
    return out;
}

// A segment seen from one of its ends, as a cubic starting there.
struct OrientedCubic {
    CubicBez c;
    bool straight = false;
};

// Seen from b, ends and handles swap places, so a parameter t on this cubic is 1 - t on the
// segment itself. `corner_at` converts back.
OrientedCubic oriented_at(const VectorNetwork& net, const Segment& s, bool v_is_a) {
    Point pa = net.point(s.a);
    Point pb = net.point(s.b);
    if (v_is_a) return {CubicBez{pa, pa + s.ta, pb + s.tb, pb}, s.straight()};
    return {CubicBez{pb, pb + s.tb, pa + s.ta, pa}, s.straight()};
}

// A handle of no length gives no direction, so the next control point away from the start decides.
// Empty when all of them lie within 1e-9 of it.
std::optional<Vec2> start_direction(const CubicBez& c) {
    if (auto d = unit(c.p1 - c.p0)) return d;
    if (auto d = unit(c.p2 - c.p0)) return d;
    return unit(c.p3 - c.p0);
}

// The cut at arc length d from the corner along one edge.
struct Cut {
    Point point;
    Vec2 back;  // unit direction toward the corner
    // Measured from the corner, whichever end of the segment that is.
    double t = 0;
};

// `length` is read just for straight edges and must be above zero; `corner_at` has checked that.
// On a straight edge of length 10, d = 2 gives t = 0.2 and the point 2 units from the corner.
Cut cut_at(const OrientedCubic& oc, double length, double d) {
    const CubicBez& c = oc.c;
    if (oc.straight) {
        Vec2 u{(c.p3.x - c.p0.x) / length, (c.p3.y - c.p0.y) / length};
        return {c.p0 + d * u, Vec2{-u.x, -u.y}, d / length};
    }
    double t = std::clamp(geom::inv_arc_length(c, d), 0.0, 1.0);
    Vec2 der = geom::deriv(c, t);
    double dl = der.length();
    Vec2 back{0, 0};
    // Where the derivative vanishes the edge's start direction stands in; if that is missing too,
    // `back` stays zero and the arc gets a zero handle at this end.
    if (dl > kTiny) {
        back = Vec2{-der.x / dl, -der.y / dl};
    } else if (auto s = start_direction(c)) {
        back = Vec2{-s->x, -s->y};
    }
    return {geom::eval(c, t), back, t};
}

// One rounded corner at vertex v. The arc runs from h on segment s1 to j on segment s2, and its
// handles are offsets from h and j. `build_corners` moves v to h and adds a new vertex at j.
struct Corner {
    std::uint64_t v = 0;
    Point h, j;
    Vec2 start_handle, end_handle;
    std::uint64_t s1 = 0, s2 = 0;
    double cut1 = 0, cut2 = 0;  // along each segment's own parameter
    bool v_is_a1 = false, v_is_a2 = false;
};

bool finite(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Works out the arc for vertex v, or returns nothing to leave it sharp. It needs exactly two
// segment ends there, from different segments: a junction, a loose end or a self-loop has no
// single corner to round.
std::optional<Corner> corner_at(const VectorNetwork& net, std::uint64_t v,
                                const std::vector<SegmentEnd>& ends) {
    if (ends.size() != 2 || ends[0].segment == ends[1].segment) return std::nullopt;
    double r = net.vertices[v].radius;
    if (!std::isfinite(r) || !(r > 0)) return std::nullopt;
    const std::uint64_t s1 = ends[0].segment;
    const std::uint64_t s2 = ends[1].segment;
    if (!net.valid_segment_ends(s1) || !net.valid_segment_ends(s2)) return std::nullopt;
    const Segment& g1 = net.segments[s1];
    const Segment& g2 = net.segments[s2];
    OrientedCubic c1 = oriented_at(net, g1, ends[0].at_start);
    OrientedCubic c2 = oriented_at(net, g2, ends[1].at_start);

    auto d1 = start_direction(c1.c);
    auto d2 = start_direction(c2.c);
    if (!d1 || !d2) return std::nullopt;
    // Angle between the two edges as they leave the vertex: near pi they run straight through,
    // near 0 they fold back on each other. Neither has a usable arc.
    double theta = std::acos(std::clamp(d1->dot(*d2), -1.0, 1.0));
    if (theta < 1e-6 || std::numbers::pi - theta < 1e-6) return std::nullopt;

    auto length = [](const OrientedCubic& oc) {
        if (oc.straight) return std::hypot(oc.c.p3.x - oc.c.p0.x, oc.c.p3.y - oc.c.p0.y);
        return geom::arc_length(oc.c);
    };
    double l1 = length(c1);
    double l2 = length(c2);
    if (!(l1 > kTiny) || !(l2 > kTiny)) return std::nullopt;

    // The cut distance the radius asks for, clamped to what the two segments allow; a huge radius over a
    // tiny angle overflows the quotient to infinity, which the clamp takes back.
    double d = std::min(r / std::tan(theta / 2), std::min(l1, l2) / 2);
    if (!std::isfinite(d)) return std::nullopt;

    Cut k1 = cut_at(c1, l1, d);
    Cut k2 = cut_at(c2, l2, d);
    // The angle the arc turns through, taken at the cuts because a curved edge may point elsewhere
    // there than at the vertex. Between straight edges it is pi - theta.
    double phi = std::acos(std::clamp(-(k1.back.dot(k2.back)), -1.0, 1.0));
    double chord = std::hypot(k2.point.x - k1.point.x, k2.point.y - k1.point.y);
    // chord / (2 sin(phi/2)) is the circle's radius, and 4/3 tan(phi/4) times that is the usual
    // cubic handle for an arc. For a right angle cut at 6, the chord is about 8.485, the radius 6
    // and h about 3.314. As phi nears 0 the formula becomes 0/0, and its limit is chord / 3.
    double h = phi < 1e-9 ? chord / 3 : chord * (4.0 / 3.0) * std::tan(phi / 4) / (2 * std::sin(phi / 2));
    if (!finite(k1.point) || !finite(k2.point) || !std::isfinite(h)) return std::nullopt;
    // The arc's control points, near the largest doubles, may overflow where its ends do not.
    if (!finite(k1.point + k1.back * h) || !finite(k2.point + k2.back * h)) return std::nullopt;

    Corner c;
    c.v = v;
    c.h = k1.point;
    c.j = k2.point;
    c.start_handle = k1.back * h;
    c.end_handle = k2.back * h;
    c.s1 = s1;
    c.s2 = s2;
    c.v_is_a1 = ends[0].at_start;
    c.v_is_a2 = ends[1].at_start;
    // Back to the segment's own direction: a cut at t = 0.2 from end b is stored as 0.8.
    c.cut1 = c.v_is_a1 ? k1.t : 1 - k1.t;
    c.cut2 = c.v_is_a2 ? k2.t : 1 - k2.t;
    return c;
}

// Puts each corner's arc segment between the two segments it joins, at the first place in each loop where
// they are neighbours. An arc breaks only the adjacency it sits in and makes none between old segments, so
// the n-th corner joining a pair takes the pair's n-th adjacency in the loop as it was.
void insert_arcs_into_loops(VectorNetwork& out, const std::vector<Corner>& corners, std::uint64_t first_arc,
                            std::size_t old_segments) {
    // Each segment has two ends, so it joins at most two corners.
    std::vector<std::array<std::uint32_t, 2>> corners_of(old_segments, {UINT32_MAX, UINT32_MAX});
    for (std::uint32_t ci = 0; ci < corners.size(); ++ci) {
        for (std::uint64_t s : {corners[ci].s1, corners[ci].s2}) {
            auto& slot = corners_of[s];
            (slot[0] == UINT32_MAX ? slot[0] : slot[1]) = ci;
        }
    }
    // For an adjacency x-y: the corners joining exactly x and y, in vertex order.
    auto joining = [&](std::uint64_t x, std::uint64_t y, std::array<std::uint32_t, 2>& found) {
        // Finds two corners when x and y meet at both ends. Indices past the old segments, such as
        // `kMissing`, have no entry in `corners_of` and must be turned away first.
        std::size_t n = 0;
        if (x >= old_segments || y >= old_segments) return n;
        for (std::uint32_t ci : corners_of[x]) {
            if (ci == UINT32_MAX) continue;
            const Corner& c = corners[ci];
            if ((c.s1 == x && c.s2 == y) || (c.s1 == y && c.s2 == x)) found[n++] = ci;
        }
        return n;
    };

    // Take two segments 0 and 1 that meet at both ends, both ends rounded, so the arcs are 2 and
    // 3. In loop {0, 1} the adjacency 0-1 takes corner 0 and the wrapped one 1-0 takes corner 1,
    // giving {0, 2, 1, 3}.
    std::vector<std::uint32_t> taken(corners.size(), 0);
    std::vector<std::uint32_t> touched;
    std::vector<std::uint64_t> insert_after;
    for (Region& region : out.regions) {
        for (SegmentLoop& loop : region.loops) {
            const std::size_t n = loop.size();
            if (n < 2) continue;
            insert_after.assign(n, UINT64_MAX);
            bool any = false;
            for (std::size_t i = 0; i < n; ++i) {
                std::array<std::uint32_t, 2> found{};
                std::size_t count = joining(loop[i], loop[(i + 1) % n], found);
                if (count == 0) continue;
                // The count of this pair is kept on its first corner.
                std::uint32_t& used = taken[found[0]];
                if (used == 0) touched.push_back(found[0]);
                // A pair can be adjacent more often than it has corners: in a two-segment loop
                // with one rounded corner, the wrapped adjacency gets no arc.
                if (used < count) {
                    insert_after[i] = first_arc + found[used];
                    any = true;
                }
                ++used;
            }
            // Counts hold for one loop at a time. Resetting just the touched entries avoids
            // clearing the whole array for each loop.
            for (std::uint32_t ci : touched)
                taken[ci] = 0;
            touched.clear();
            if (!any) continue;
            SegmentLoop rebuilt;
            rebuilt.reserve(n + corners.size());
            for (std::size_t i = 0; i < n; ++i) {
                rebuilt.push_back(loop[i]);
                if (insert_after[i] != UINT64_MAX) rebuilt.push_back(insert_after[i]);
            }
            loop = std::move(rebuilt);
        }
    }
}

constexpr std::uint64_t kMissing = std::numeric_limits<std::uint64_t>::max();

bool finite_segment(const VectorNetwork& net, const Segment& s) {
    if (!net.valid_vertex(s.a) || !net.valid_vertex(s.b)) return true;  // drawn as nothing
    const Point pa = net.point(s.a);
    const Point pb = net.point(s.b);
    return finite(pa) && finite(pb) && finite(pa + s.ta) && finite(pb + s.tb);
}

VectorNetwork build_corners(const VectorNetwork& net, const std::vector<Corner>& corners) {
    VectorNetwork out = net;
    // Arcs now stand for the radii. Left in place, these would make `vector_network_path` round
    // the result again and keep calling itself.
    for (Vertex& v : out.vertices)
        v.radius = 0;
    if (corners.empty()) return out;

    // The arcs append vertices and segments: indices naming none before must not come to name them.
    const std::size_t nv = net.vertices.size();
    const std::size_t ns = net.segments.size();
    for (Segment& s : out.segments) {
        if (s.a >= nv) s.a = kMissing;
        if (s.b >= nv) s.b = kMissing;
    }
    for (Region& region : out.regions)
        for (SegmentLoop& loop : region.loops)
            for (std::uint64_t& i : loop)
                if (i >= ns) i = kMissing;

    // The part of each segment's parameter that survives, as start and end. Cuts at both ends
    // might leave {0.2, 0.7}.
    std::vector<std::array<double, 2>> range(ns, {0.0, 1.0});
    for (const Corner& c : corners) {
        range[c.s1][c.v_is_a1 ? 0 : 1] = c.cut1;
        range[c.s2][c.v_is_a2 ? 0 : 1] = c.cut2;
    }
    for (std::size_t i = 0; i < ns; ++i) {
        Segment& s = out.segments[i];
        // A straight segment is trimmed by moving its ends alone, which happens below; a curve
        // also needs new handles for the remaining piece.
        if ((range[i][0] == 0.0 && range[i][1] == 1.0) || s.straight()) continue;
        auto cubic = segment_cubic(net, i);
        if (!cubic) continue;
        CubicBez q = geom::subsegment(*cubic, range[i][0], range[i][1]);
        s.ta = q.p1 - q.p0;
        s.tb = q.p2 - q.p3;
    }

    const std::uint64_t first_arc = ns;
    out.vertices.reserve(out.vertices.size() + corners.size());
    out.segments.reserve(ns + corners.size());
    // The k-th corner gets segment ns + k and vertex nv + k. `insert_arcs_into_loops` and
    // `apply_corners` compute arc indices from that, so one arc must be appended per corner, in
    // order.
    for (const Corner& c : corners) {
        // The old vertex moves to h, so s1 keeps its index for this end, while s2 is reattached to
        // the new vertex at j.
        out.vertices[c.v].x = c.h.x;
        out.vertices[c.v].y = c.h.y;
        std::uint64_t w = out.vertices.size();
        out.vertices.push_back(new_vertex(c.j));
        (c.v_is_a2 ? out.segments[c.s2].a : out.segments[c.s2].b) = w;
        out.segments.push_back(Segment{c.v, w, c.start_handle, c.end_handle});
    }
    insert_arcs_into_loops(out, corners, first_arc, ns);
    return out;
}

// Rounds the corners, leaving sharp every corner whose arc or trimmed segments would not be finite (a
// curve trimmed near the largest doubles can overflow its handles). Each pass drops at least one corner.
VectorNetwork apply_corners(const VectorNetwork& net, std::vector<Corner> corners) {
    const std::size_t ns = net.segments.size();
    while (true) {
        VectorNetwork out = build_corners(net, corners);
        std::vector<bool> drop(corners.size(), false);
        bool any = false;
        for (std::size_t k = 0; k < corners.size(); ++k) {
            const Corner& c = corners[k];
            // A bad segment drops both corners that cut it. The next pass rebuilds from the
            // untouched `net`, and with no corners left the result is the plain copy with zero
            // radii, so the loop ends.
            drop[k] = !finite_segment(out, out.segments[c.s1]) || !finite_segment(out, out.segments[c.s2]) ||
                      !finite_segment(out, out.segments[ns + k]);
            any = any || drop[k];
        }
        if (!any) return out;
        std::vector<Corner> kept;
        for (std::size_t k = 0; k < corners.size(); ++k)
            if (!drop[k]) kept.push_back(corners[k]);
        corners = std::move(kept);
    }
}

}  // namespace

// Appends one region loop as a closed subpath, skipping indices that name no segment. Neighbours
// are expected to share a vertex: a segment whose a is not the current vertex is walked from b.
void append_loop_fill_path(const VectorNetwork& net, std::span<const std::uint64_t> loop, Path& out) {
    std::vector<std::uint64_t> segs;
    segs.reserve(loop.size());
    for (std::uint64_t s : loop) {
        if (net.valid_segment(s)) segs.push_back(s);
    }
    if (segs.empty()) return;
    const Segment& first = net.segments[segs[0]];
    std::uint64_t at = first.a;
    if (segs.size() > 1) {
        const Segment& second = net.segments[segs[1]];
        // The walk starts at the end of the first segment that the second does not touch. With 0-1
        // then 1-2 it starts at 0; with the first stored as 1-0, a is shared, so it starts at b,
        // again 0. A lone segment starts at a.
        if (first.a == second.a || first.a == second.b) at = first.b;
    }
    if (!net.valid_vertex(at)) return;
    out.move_to(net.point(at));
    for (std::uint64_t i : segs) {
        const Segment& s = net.segments[i];
        bool forwards = at == s.a;
        append_segment(net, s, !forwards, out);
        at = forwards ? s.b : s.a;
    }
    out.close();
}

Path vector_network_path(const VectorNetwork& network) {
    // The recursion goes one level deep, because the rounded copy has no radius left to round.
    if (auto rounded = round_vector_network_corners(network)) return vector_network_path(*rounded);
    return concat_chains(chain_walk(network, [](std::uint64_t) { return false; }));
}

std::vector<NetworkSubpath> vector_network_stroke_subpaths(const VectorNetwork& network) {
    auto rounded = round_vector_network_corners(network);
    // `rounded` must outlive the walk, since `net` and the lambda below refer into it.
    const VectorNetwork& net = rounded ? *rounded : network;
    return chain_walk(
        net, [&](std::uint64_t v) { return net.valid_vertex(v) && net.vertices[v].join.has_value(); });
}

Path vector_network_fill_path(const VectorNetwork& network) {
    if (network.regions.empty()) return {};
    if (auto rounded = round_vector_network_corners(network)) return fill_path_unrounded(*rounded);
    return fill_path_unrounded(network);
}

bool vector_network_contains(const VectorNetwork& network, double x, double y) {
    if (network.regions.empty()) return false;
    int w = geom::winding(vector_network_fill_path(network), Point{x, y});
    // One even-odd region switches the test for the whole combined path: with a winding of 2 the
    // point is then outside, otherwise inside. Comparing the remainder with 0 also handles
    // negative windings, as -1 % 2 is -1.
    bool even_odd = std::any_of(network.regions.begin(), network.regions.end(),
                                [](const Region& r) { return r.winding == WindingRule::evenOdd; });
    return even_odd ? (w % 2 != 0) : (w != 0);
}

// Measures the rounded outline itself, without any stroke width.
std::optional<geom::Rect> vector_network_bounds(const VectorNetwork& network) {
    Path p = vector_network_path(network);
    if (p.empty()) return std::nullopt;
    return geom::bounding_box(p);
}

// Builds one region's path from its unrounded loops, or returns nothing when the index is out of
// range or no segment can be drawn. Orientation comes from `oriented_loop_segments`.
std::optional<Path> region_path(const VectorNetwork& network, std::uint64_t region) {
    if (region >= network.regions.size()) return std::nullopt;
    Path out;
    for (const SegmentLoop& loop : network.regions[region].loops) {
        bool started = false;
        Point current;
        for (const OrientedSegment& o : oriented_loop_segments(network, loop)) {
            const Segment& s = network.segments[o.segment];
            if (!network.valid_vertex(s.a) || !network.valid_vertex(s.b)) continue;
            Point from = network.point(o.reversed ? s.b : s.a);
            Point to = network.point(o.reversed ? s.a : s.b);
            if (!started) {
                out.move_to(from);
                // Bridges a gap with a straight line, such as one left by a skipped segment.
                // Positions are compared, not vertex indices, so two vertices at the same spot
                // need no line.
                started = true;
            } else if (!(from.x == current.x) || !(from.y == current.y)) {
                out.line_to(from);
            }
            append_segment(network, s, o.reversed, out);
            current = to;
        }
        if (started) out.close();
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<int> region_winding_at(const VectorNetwork& network, std::uint64_t region, double x, double y) {
    if (region >= network.regions.size()) return std::nullopt;
    auto path = region_path(network, region);
    // A region that exists but draws nothing has winding 0; an empty result is kept for an index
    // that names no region.
    if (!path) return 0;
    return geom::winding(*path, Point{x, y});
}

std::optional<std::uint64_t> region_at_point(const VectorNetwork& network, double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    // Searches from the last region to the first, so the highest index wins where regions overlap.
    // Each is judged by its own winding rule, unlike in `vector_network_contains`.
    for (std::size_t i = network.regions.size(); i-- > 0;) {
        int w = region_winding_at(network, i, x, y).value_or(0);
        bool inside = network.regions[i].winding == WindingRule::evenOdd ? (w % 2 != 0) : (w != 0);
        if (inside) return i;
    }
    return std::nullopt;
}

// An empty result means that no radius is positive and the caller can use the network as it is. A
// returned copy may still hold no arcs, if `corner_at` refused every vertex.
std::optional<VectorNetwork> round_vector_network_corners(const VectorNetwork& network) {
    const std::size_t nv = network.vertices.size();
    bool any = std::any_of(network.vertices.begin(), network.vertices.end(),
                           [](const Vertex& v) { return v.radius > 0; });
    if (!any) return std::nullopt;

    std::vector<std::vector<SegmentEnd>> ends(nv);
    for (std::size_t i = 0; i < network.segments.size(); ++i) {
        const Segment& s = network.segments[i];
        // A self-loop adds two ends at the same vertex, which `corner_at` recognises by their
        // equal segment index.
        if (s.a < nv) ends[s.a].push_back({i, true});
        if (s.b < nv) ends[s.b].push_back({i, false});
    }
    std::vector<Corner> corners;
    // Going by ascending vertex gives the corner order that `insert_arcs_into_loops` uses to match
    // corners to adjacencies.
    for (std::uint64_t v = 0; v < nv; ++v) {
        if (auto c = corner_at(network, v, ends[v])) corners.push_back(*c);
    }
    return apply_corners(network, std::move(corners));
}

}  // namespace brendosta::model

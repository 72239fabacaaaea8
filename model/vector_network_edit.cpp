/*
 * Edits vector networks in place: splitting, cutting, deleting, merging, joining, erasing along a
 * stroke, shaping handles and adding pen steps, with a few selection helpers beside them. Segments
 * name vertices by index and region loops name segments by index, so an edit that removes
 * something must renumber whatever points at it, while new vertices and segments are appended so
 * that existing indices hold. Edits that can open a loop finish by rotating it so that the gap
 * lies at its ends. The bulk edits, deleting vertices and erasing, mark things dead while they
 * work and renumber once at the end. Indices held by a caller from before a removal may therefore
 * name something else afterwards.
 */
#include "model/vector_network_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numeric>

#include "geom/bezier.h"

namespace brendosta::model {
namespace {

using geom::Point;
using geom::Vec2;

// Marks a removed or unset index. It is larger than any vector size, so the usual range checks
// reject it as well.
constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
constexpr double kTiny = 1e-9;

Vec2 as_vec(Point p) {
    return {p.x, p.y};
}
bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
bool finite(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Turns a caller's selection into a clean index list: {5, 2, 2, 9} with `below` 6 gives {2, 5}.
// Later steps rely on the ascending order and on each index coming once.
std::vector<std::uint64_t> sorted_unique(std::span<const std::uint64_t> list, std::size_t below) {
    std::vector<std::uint64_t> out;
    out.reserve(list.size());
    for (std::uint64_t i : list)
        if (i < below) out.push_back(i);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The tangent of a segment at one of its ends.
Vec2& tangent_at(Segment& s, bool at_start) {
    return at_start ? s.ta : s.tb;
}

// Drops loops under two segments, then regions without loops.
void drop_short_loops(VectorNetwork& network) {
    for (Region& r : network.regions)
        std::erase_if(r.loops, [](const SegmentLoop& l) { return l.size() < 2; });
    std::erase_if(network.regions, [](const Region& r) { return r.loops.empty(); });
}

// Removes the flagged vertices, renumbering segment ends; ends naming a removed vertex become invalid.
void compact_vertices(VectorNetwork& network, const std::vector<char>& removed) {
    const std::size_t nv = network.vertices.size();
    std::vector<std::uint64_t> index(nv, kNone);
    std::size_t w = 0;
    for (std::size_t i = 0; i < nv; ++i) {
        if (removed[i]) continue;
        index[i] = w;
        network.vertices[w++] = network.vertices[i];
    }
    if (w == nv) return;
    network.vertices.resize(w);
    for (Segment& s : network.segments) {
        s.a = s.a < nv ? index[s.a] : kNone;
        s.b = s.b < nv ? index[s.b] : kNone;
    }
}

// A segment from a vertex to itself is listed once there, and each list ascends by segment index.
// Ends that name missing vertices are skipped.
std::vector<std::vector<std::uint64_t>> segments_by_vertex(const VectorNetwork& network) {
    std::vector<std::vector<std::uint64_t>> adj(network.vertices.size());
    for (std::size_t i = 0; i < network.segments.size(); ++i) {
        const Segment& s = network.segments[i];
        if (s.a < adj.size()) adj[s.a].push_back(i);
        if (s.b < adj.size() && s.b != s.a) adj[s.b].push_back(i);
    }
    return adj;
}

// The tangent with which a new segment continues the vertex's only segment, `length` long.
Vec2 continue_tangent(const VectorNetwork& network, std::uint64_t vertex, double length, Vec2 fallback) {
    const std::vector<SegmentEnd> ends = segment_ends_at_vertex(network, vertex);
    if (ends.size() != 1 || !network.valid_segment_ends(ends[0].segment)) return fallback * length;
    const Segment& s = network.segments[ends[0].segment];
    const Vec2 t = ends[0].at_start ? s.ta : s.tb;
    const double l = t.length();
    if (l >= kTiny) return t * (-length / l);
    const Point here = network.point(vertex);
    const Point there = network.point(ends[0].at_start ? s.b : s.a);
    const Vec2 d = here - there;
    const double dl = d.length();
    if (dl >= kTiny) return d * (length / dl);
    return fallback * length;
}

// The end of [inside, outside] just outside the circle, after 30 halvings.
double circle_boundary_param(const geom::CubicBez& c, Point centre, double r, double t_in, double t_out) {
    for (int i = 0; i < 30; ++i) {
        const double mid = (t_in + t_out) / 2;
        const Vec2 d = geom::eval(c, mid) - centre;
        if (d.length() < r)
            t_in = mid;
        else
            t_out = mid;
    }
    return t_out;
}

struct Interval {
    double u = 0;
    double v = 0;
};

// The first inside interval of the curve, in increasing t.
std::optional<Interval> first_inside_interval(const geom::CubicBez& c, Point centre, double radius,
                                              double inner) {
    // Three times the longest control leg bounds the curve's speed, so `step` is the farthest it
    // can move between two of the 65 samples. If both samples are farther out than `radius +
    // step`, the curve cannot dip into the circle between them and the costly search is skipped.
    const double step =
        3 * std::max({(c.p1 - c.p0).length(), (c.p2 - c.p1).length(), (c.p3 - c.p2).length()}) / 64;
    auto dist = [&](double t) { return (geom::eval(c, t) - centre).length(); };
    double prev_t = 0;
    double prev_d = dist(0);
    bool prev_in = prev_d < inner;
    std::optional<double> open;
    // `open` holds the parameter where the curve entered the circle, and it is set whenever the
    // previous sample was inside. A curve that starts inside opens at 0.
    if (prev_in) open = 0.0;
    for (int i = 1; i <= 64; ++i) {
        const double t = i / 64.0;
        const double d = dist(t);
        const bool in = d < inner;
        if (prev_in && !in) {
            return Interval{*open, circle_boundary_param(c, centre, inner, prev_t, t)};
        } else if (!prev_in && in) {
            open = circle_boundary_param(c, centre, inner, t, prev_t);
        } else if (!prev_in && !in && std::min(prev_d, d) <= radius + step) {
            // Both samples are outside but near, so the curve may graze the circle between them.
            // The nearest point of this stretch is mapped back to the whole curve's parameter; if
            // it lies inside, the boundary is searched from it in both directions.
            const geom::CubicBez sub = geom::subsegment(c, prev_t, t);
            const geom::Nearest n = geom::nearest(sub, centre, 1e-12);
            const double tn = prev_t + n.t * (t - prev_t);
            if (tn > prev_t && tn < t && dist(tn) < inner)
                return Interval{circle_boundary_param(c, centre, inner, tn, prev_t),
                                circle_boundary_param(c, centre, inner, tn, t)};
        }
        prev_t = t;
        prev_d = d;
        prev_in = in;
    }
    // The curve is still inside at its end, so the interval runs to 1.
    if (open) return Interval{*open, 1};
    return std::nullopt;
}

// No point of the curve's control hull box lies within `inner` of the centre.
bool hull_misses_circle(const geom::CubicBez& c, Point centre, double inner) {
    const double x0 = std::min({c.p0.x, c.p1.x, c.p2.x, c.p3.x});
    const double x1 = std::max({c.p0.x, c.p1.x, c.p2.x, c.p3.x});
    const double y0 = std::min({c.p0.y, c.p1.y, c.p2.y, c.p3.y});
    const double y1 = std::max({c.p0.y, c.p1.y, c.p2.y, c.p3.y});
    const double dx = std::max({x0 - centre.x, 0.0, centre.x - x1});
    const double dy = std::max({y0 - centre.y, 0.0, centre.y - y1});
    return std::hypot(dx, dy) >= inner;
}

// How the loop's walk (as `oriented_loop_segments` walks it) first meets the segment, without building
// the whole walk: true when from b to a.
std::optional<bool> walks_backwards(const VectorNetwork& network, const SegmentLoop& loop,
                                    std::uint64_t segment) {
    std::size_t first = 0;
    while (first < loop.size() && !network.valid_segment(loop[first]))
        ++first;
    if (first == loop.size()) return std::nullopt;
    const Segment& head = network.segments[loop[first]];
    // The choice of the starting end and the step below must stay in line with
    // `oriented_loop_segments`, or a split would put its new piece on the wrong side of the old
    // one.
    std::uint64_t at = head.a;
    for (std::size_t k = first + 1; k < loop.size(); ++k) {
        if (!network.valid_segment(loop[k])) continue;
        const Segment& next = network.segments[loop[k]];
        if (head.b != next.a && head.b != next.b) at = head.b;
        break;
    }
    for (std::size_t k = first; k < loop.size(); ++k) {
        if (!network.valid_segment(loop[k])) continue;
        const Segment& s = network.segments[loop[k]];
        const bool back = at != s.a && at == s.b;
        if (loop[k] == segment) return back;
        at = back ? s.a : s.b;
    }
    return std::nullopt;
}

// Ends `old` at the new vertex `v` (at `vertex`) and gives the rest of it as a new segment; a curve keeps
// the tangents of its two halves, meeting smoothly at the new vertex.
Segment split_off_tail(Segment& old, Vertex& vertex, std::uint64_t v, const geom::CubicBez& first,
                       const geom::CubicBez& second) {
    Segment tail;
    tail.a = v;
    tail.b = old.b;
    old.b = v;
    // Zero handles on both sides mean a straight line, and both halves must keep exact zeros to
    // stay one. For a curve the two handles at the cut point in opposite directions with lengths
    // that generally differ, hence `angle` and not `angleAndLength`.
    if (!old.straight()) {
        old.ta = first.p1 - first.p0;
        old.tb = first.p2 - first.p3;
        tail.ta = second.p1 - second.p0;
        tail.tb = second.p2 - second.p3;
        vertex.mirror = VertexMirroring::angle;
    }
    return tail;
}

}  // namespace

// Rotates each loop so that its first break, two neighbours without a common vertex, falls between
// the last entry and the first. With a break between B and C, the loop A B C D becomes C D A B,
// one unbroken chain for a walk from the front. A break already at the seam rotates by zero, and a
// closed loop is left alone. Entries that name missing segments count as breaks.
void normalize_region_loops(VectorNetwork& network) {
    auto share_vertex = [&](std::uint64_t p, std::uint64_t q) {
        if (!network.valid_segment(p) || !network.valid_segment(q)) return false;
        const Segment& a = network.segments[p];
        const Segment& b = network.segments[q];
        return a.a == b.a || a.a == b.b || a.b == b.a || a.b == b.b;
    };
    for (Region& r : network.regions)
        for (SegmentLoop& loop : r.loops) {
            const std::size_t n = loop.size();
            if (n < 2) continue;
            for (std::size_t i = 0; i < n; ++i) {
                if (!share_vertex(loop[(i + n - 1) % n], loop[i])) {
                    std::rotate(loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(i), loop.end());
                    break;
                }
            }
        }
}

// Returns the new vertex. The first half keeps the old segment index and the second half is
// appended as the last segment, which `cut_segment_at` relies on. `t` is held to 0.01..0.99 so
// neither half vanishes, and a value that is not finite means the middle. The parameter is not a
// share of the length: on a straight segment 100 long, with zero handles, t = 0.25 lies at 15.625.
std::optional<std::uint64_t> split_segment_at(VectorNetwork& network, std::uint64_t segment, double t) {
    auto cubic = segment_cubic(network, segment);
    if (!cubic) return std::nullopt;
    // Which way each loop walks the segment, before anything moves.
    std::map<std::pair<std::size_t, std::size_t>, bool> reversed;
    for (std::size_t r = 0; r < network.regions.size(); ++r)
        for (std::size_t l = 0; l < network.regions[r].loops.size(); ++l) {
            const SegmentLoop& loop = network.regions[r].loops[l];
            if (std::find(loop.begin(), loop.end(), segment) == loop.end()) continue;
            if (auto backwards = walks_backwards(network, loop, segment)) reversed[{r, l}] = *backwards;
        }
    t = std::isfinite(t) ? std::clamp(t, 0.01, 0.99) : 0.5;
    const auto [first, second] = geom::split(*cubic, t);
    const std::uint64_t v = network.vertices.size();
    network.vertices.push_back(new_vertex(first.p3));
    const Segment tail = split_off_tail(network.segments[segment], network.vertices[v], v, first, second);
    const std::uint64_t added = network.segments.size();
    network.segments.push_back(tail);
    for (std::size_t r = 0; r < network.regions.size(); ++r)
        for (std::size_t l = 0; l < network.regions[r].loops.size(); ++l) {
            SegmentLoop& loop = network.regions[r].loops[l];
            auto at = std::find(loop.begin(), loop.end(), segment);
            if (at == loop.end()) continue;
            auto flag = reversed.find({r, l});
            const bool backwards = flag != reversed.end() && flag->second;
            // The new piece follows the old one in walking order. When segment 7 of the loop 3, 7,
            // 2 gains piece 9, the loop becomes 3, 7, 9, 2 if walked from a to b and 3, 9, 7, 2 if
            // walked backwards.
            loop.insert(backwards ? at : at + 1, added);
        }
    return v;
}

// Loops lose just the removed entries and keep the rest, unlike `sanitize_vector_network`, which
// drops the whole loop. Removing segment 1 of four turns the loop 0, 1, 2, 3 into 0, 1, 2 under
// the new numbers. Vertices stay, even if nothing uses them now, and gaps are left where they
// fall, so callers normalize afterwards.
void remove_segments(VectorNetwork& network, std::span<const std::uint64_t> segments) {
    const std::size_t ns = network.segments.size();
    const std::vector<std::uint64_t> gone = sorted_unique(segments, ns);
    if (gone.empty()) {
        drop_short_loops(network);
        return;
    }
    std::vector<std::uint64_t> index(ns, 0);
    std::vector<char> removed(ns, 0);
    for (std::uint64_t i : gone)
        removed[i] = 1;
    std::size_t w = 0;
    for (std::size_t i = 0; i < ns; ++i) {
        if (removed[i]) {
            index[i] = kNone;
            continue;
        }
        index[i] = w;
        network.segments[w++] = network.segments[i];
    }
    network.segments.resize(w);
    for (Region& r : network.regions)
        for (SegmentLoop& loop : r.loops) {
            SegmentLoop kept;
            kept.reserve(loop.size());
            for (std::uint64_t s : loop)
                if (s < ns && index[s] != kNone) kept.push_back(index[s]);
            loop = std::move(kept);
        }
    drop_short_loops(network);
}

// Also removes vertices that this deletion leaves without a segment. The ends are noted before the
// segments go, since afterwards they can no longer be looked up. Vertices that were already on
// their own are not among the candidates and stay.
void delete_segments(VectorNetwork& network, std::span<const std::uint64_t> segments) {
    std::vector<std::uint64_t> ends;
    for (std::uint64_t s : segments)
        if (network.valid_segment(s)) {
            ends.push_back(network.segments[s].a);
            ends.push_back(network.segments[s].b);
        }
    remove_segments(network, segments);
    const std::vector<std::uint64_t> candidates = sorted_unique(ends, network.vertices.size());
    if (!candidates.empty()) {
        std::vector<char> used(network.vertices.size(), 0);
        for (const Segment& s : network.segments) {
            if (s.a < used.size()) used[s.a] = 1;
            if (s.b < used.size()) used[s.b] = 1;
        }
        std::vector<char> removed(network.vertices.size(), 0);
        bool any = false;
        for (std::uint64_t v : candidates)
            if (!used[v]) removed[v] = any = 1;
        if (any) compact_vertices(network, removed);
    }
    normalize_region_loops(network);
}

// `keep` holds its own position and settings. Indices above `remove` drop by one, so if `keep` was
// the larger, the merged vertex is found at `keep - 1` afterwards.
void merge_vertices(VectorNetwork& network, std::uint64_t keep, std::uint64_t remove) {
    if (keep == remove || !network.valid_vertex(keep) || !network.valid_vertex(remove)) return;
    for (Segment& s : network.segments) {
        if (s.a == remove) s.a = keep;
        if (s.b == remove) s.b = keep;
    }
    std::vector<std::uint64_t> curls;
    for (std::size_t i = 0; i < network.segments.size(); ++i) {
        const Segment& s = network.segments[i];
        // A straight segment between the two vertices has shrunk to nothing and goes. A curved one
        // stays as a closed curl on the kept vertex.
        if (s.a == s.b && s.a == keep && s.straight()) curls.push_back(i);
    }
    if (!curls.empty()) remove_segments(network, curls);
    network.vertices.erase(network.vertices.begin() + static_cast<std::ptrdiff_t>(remove));
    for (Segment& s : network.segments) {
        // The marker for an invalid end must keep its value; lowering it by one would turn it into
        // a different number that no longer compares equal to `kNone`.
        if (s.a > remove && s.a != kNone) --s.a;
        if (s.b > remove && s.b != kNone) --s.b;
    }
    normalize_region_loops(network);
}

namespace {

// The segment that bridges a deleted vertex between its two segments, or none.
std::optional<Segment> healing_segment(const std::vector<Segment>& segs, const std::vector<Vertex>& verts,
                                       std::uint64_t v, std::uint64_t s1, std::uint64_t s2) {
    const Segment& a = segs[s1];
    const Segment& b = segs[s2];
    // A curl from the vertex to itself has no far end to bridge to.
    if (a.a == a.b || b.a == b.b) return std::nullopt;
    const bool m_is_a = a.a != v;
    const bool l_is_a = b.a != v;
    const std::uint64_t m = m_is_a ? a.a : a.b;
    const std::uint64_t l = l_is_a ? b.a : b.b;
    if (m == l || m >= verts.size() || l >= verts.size()) return std::nullopt;
    Segment heal;
    heal.a = m;
    heal.b = l;
    const Vec2 tm = m_is_a ? a.ta : a.tb;
    const Vec2 tl = l_is_a ? b.ta : b.tb;
    heal.ta = tm;
    heal.tb = tl;
    if (a.straight() && b.straight()) {
        heal.ta = {};
        heal.tb = {};
        return heal;
    }
    const Point p = verts[v].position();
    const Point q = verts[m].position();
    const Point w_ = verts[l].position();
    // A far end without a handle aims straight at the deleted vertex.
    Vec2 dm = tm.length() > kTiny ? tm : p - q;
    Vec2 dl = tl.length() > kTiny ? tl : p - w_;
    if (dm.length() <= kTiny || dl.length() <= kTiny) return heal;
    dm = dm * (1 / dm.length());
    dl = dl * (1 / dl.length());
    const double pq = (p - q).length();
    const double pv = (p - w_).length();
    // The bridge should pass the old vertex at a parameter matching its share of the way: with the
    // far ends 3 and 1 away, `u` is 0.75.
    const double u = pq / std::max(pq + pv, 1e-12);
    const double w = 1 - u;
    // The cubic at `u` is its end points with their weights plus alpha times `col1` plus beta
    // times `col2`. Setting that equal to the deleted position gives two equations, one per
    // coordinate, for the two handle lengths.
    const Vec2 col1 = dm * (3 * u * w * w);
    const Vec2 col2 = dl * (3 * u * u * w);
    const Vec2 rhs =
        as_vec(p) - as_vec(q) * (w * w * w + 3 * u * w * w) - as_vec(w_) * (u * u * u + 3 * u * u * w);
    const double det = col1.x * col2.y - col1.y * col2.x;
    double alpha = 0;
    double beta = 0;
    // The two directions are nearly parallel, so the equations have no usable single solution.
    // Both handles then share one length, the one that comes closest in the least-squares sense.
    if (std::abs(det) <= 1e-9 * col1.length() * col2.length()) {
        const Vec2 s = col1 + col2;
        alpha = beta = rhs.dot(s) / std::max(s.dot(s), 1e-12);
    } else {
        alpha = (rhs.x * col2.y - rhs.y * col2.x) / det;
        beta = (col1.x * rhs.y - col1.y * rhs.x) / det;
    }
    // A negative length would turn a handle round, so unless both lengths are positive and finite
    // the original far handles stay.
    if (alpha > 0 && std::isfinite(alpha) && beta > 0 && std::isfinite(beta)) {
        heal.ta = dm * alpha;
        heal.tb = dl * beta;
    }
    return heal;
}

}  // namespace

// With `heal`, a vertex joining two segments is replaced by one bridge. Deleting vertex 1 of the
// triangle 0-1, 1-2, 2-0 adds the bridge 0-2 as segment 3; the loop 0, 1, 2 becomes 3, gone, 2 and
// survives with two entries. Without `heal` a single entry is left and the loop goes. An empty
// selection still cleans up the network.
void delete_vertices(VectorNetwork& network, std::span<const std::uint64_t> vertices, bool heal) {
    const std::size_t nv = network.vertices.size();
    const std::vector<std::uint64_t> list = sorted_unique(vertices, nv);
    if (list.empty()) {
        sanitize_vector_network(network);
        normalize_region_loops(network);
        return;
    }
    // Segments and loop entries are tombstoned rather than erased, and vertices renumbered once at the end,
    // so each deleted vertex costs only its own segments and the loop entries that name them.
    std::vector<Segment> segs = std::move(network.segments);
    const std::size_t ns0 = segs.size();
    std::vector<char> alive(ns0, 1);
    std::vector<std::vector<std::uint64_t>> adj(nv);
    for (std::size_t i = 0; i < ns0; ++i) {
        if (segs[i].a < nv) adj[segs[i].a].push_back(i);
        if (segs[i].b < nv && segs[i].b != segs[i].a) adj[segs[i].b].push_back(i);
    }
    struct LoopRec {
        std::size_t region = 0;
        std::vector<std::uint64_t> entries;  // kNone: dropped
        std::size_t live = 0;
        bool alive = true;
    };
    std::vector<LoopRec> loops;
    std::vector<std::size_t> region_live(network.regions.size(), 0);
    // For each segment, the loops and positions that name it, so a deletion can go straight to
    // those entries. Loops with fewer than two usable entries count as dead from the start and are
    // not recorded.
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> occ(ns0);
    for (std::size_t r = 0; r < network.regions.size(); ++r)
        for (const SegmentLoop& loop : network.regions[r].loops) {
            LoopRec rec;
            rec.region = r;
            for (std::uint64_t s : loop)
                if (s < ns0) rec.entries.push_back(s);
            rec.live = rec.entries.size();
            rec.alive = rec.live >= 2;
            if (rec.alive) {
                for (std::size_t p = 0; p < rec.entries.size(); ++p)
                    occ[rec.entries[p]].emplace_back(static_cast<std::uint32_t>(loops.size()),
                                                     static_cast<std::uint32_t>(p));
                ++region_live[r];
            }
            loops.push_back(std::move(rec));
        }
    std::vector<char> removed(nv, 0);
    std::map<std::uint32_t, std::vector<std::uint32_t>> touched;
    // From the highest index down. A bridge is itself entered at both its ends, so deleting
    // neighbours heals in a chain: on the path 0-1-2-3, deleting 2 gives the bridge 1-3, and
    // deleting 1 then joins 0 to 3.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const std::uint64_t v = *it;
        std::vector<std::uint64_t>& mine = adj[v];
        std::erase_if(mine, [&](std::uint64_t s) { return !alive[s]; });
        // Ascending order fixes which segment comes first, and so which way the bridge runs.
        std::sort(mine.begin(), mine.end());
        std::optional<Segment> bridge;
        if (heal && mine.size() == 2) bridge = healing_segment(segs, network.vertices, v, mine[0], mine[1]);
        std::uint64_t h = kNone;
        if (bridge) {
            h = segs.size();
            segs.push_back(*bridge);
            alive.push_back(1);
            occ.emplace_back();
            // Neither end of a bridge is `v`, so these additions leave `mine` unchanged while it
            // is still in use.
            adj[bridge->a].push_back(h);
            adj[bridge->b].push_back(h);
        }
        touched.clear();
        for (std::uint64_t s : mine) {
            alive[s] = 0;
            for (auto [loop, pos] : occ[s])
                if (loops[loop].alive && loops[loop].entries[pos] == s) touched[loop].push_back(pos);
        }
        for (auto& [loop, positions] : touched) {
            LoopRec& rec = loops[loop];
            std::sort(positions.begin(), positions.end());
            positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
            std::size_t first = 0;
            // The bridge takes the place of the first entry that named a segment of this vertex,
            // and the others are dropped. In the common case that swaps two neighbouring entries
            // for one.
            if (h != kNone) {
                rec.entries[positions[0]] = h;
                occ[h].emplace_back(loop, positions[0]);
                first = 1;
            }
            for (std::size_t i = first; i < positions.size(); ++i) {
                rec.entries[positions[i]] = kNone;
                --rec.live;
            }
            if (rec.live < 2) {
                rec.alive = false;
                --region_live[rec.region];
            }
        }
        mine.clear();
        removed[v] = 1;
    }
    // Renumber once: surviving segments in order, then the bridges in the order they were made.
    std::vector<std::uint64_t> seg_index(segs.size(), kNone);
    network.segments.clear();
    for (std::size_t i = 0; i < segs.size(); ++i) {
        if (!alive[i]) continue;
        seg_index[i] = network.segments.size();
        network.segments.push_back(segs[i]);
    }
    std::vector<Region> regions;
    for (std::size_t r = 0; r < network.regions.size(); ++r) {
        if (region_live[r] == 0) continue;
        Region out;
        out.winding = network.regions[r].winding;
        regions.push_back(std::move(out));
        // `region_live` stops being a count here and becomes a lookup. The offset of one keeps 0
        // for regions that were dropped.
        region_live[r] = regions.size();  // now the region's new position + 1
    }
    for (const LoopRec& rec : loops) {
        if (!rec.alive) continue;
        SegmentLoop loop;
        loop.reserve(rec.live);
        for (std::uint64_t s : rec.entries)
            if (s != kNone) loop.push_back(seg_index[s]);
        regions[region_live[rec.region] - 1].loops.push_back(std::move(loop));
    }
    network.regions = std::move(regions);
    compact_vertices(network, removed);
    // Segments whose ends were out of range before the call are still there; they go now, with the
    // loops that name them, before the walk order is put right.
    sanitize_vector_network(network);
    normalize_region_loops(network);
}

// Joins two different vertices and returns the new segment. If both were loose ends of the same
// path, the shape is now closed and gets a region of its own. Handles that are not finite are
// replaced by zero.
std::optional<std::uint64_t> add_segment(VectorNetwork& network, std::uint64_t from, std::uint64_t to,
                                         Vec2 ta, Vec2 tb) {
    if (from == to || !network.valid_vertex(from) || !network.valid_vertex(to)) return std::nullopt;
    std::vector<std::vector<std::uint64_t>> adj = segments_by_vertex(network);
    // Taken from the state before the new segment: exactly one segment at each end means two path
    // ends are being joined. Anything else returns without a region.
    const bool both_single = adj[from].size() == 1 && adj[to].size() == 1;
    Segment s;
    s.a = from;
    s.b = to;
    s.ta = finite(ta) ? ta : Vec2{};
    s.tb = finite(tb) ? tb : Vec2{};
    const std::uint64_t added = network.segments.size();
    network.segments.push_back(s);
    if (!both_single) return added;
    // Breadth-first from `to` back to `from` over the other segments.
    std::vector<std::uint64_t> via(network.vertices.size(), kNone);
    std::vector<char> seen(network.vertices.size(), 0);
    std::vector<std::uint64_t> queue{to};
    seen[to] = 1;
    for (std::size_t head = 0; head < queue.size() && !seen[from]; ++head) {
        const std::uint64_t at = queue[head];
        for (std::uint64_t i : adj[at]) {
            const Segment& seg = network.segments[i];
            const std::uint64_t other = seg.a == at ? seg.b : seg.a;
            if (other >= seen.size() || seen[other]) continue;
            seen[other] = 1;
            via[other] = i;
            queue.push_back(other);
        }
    }
    if (!seen[from]) return added;
    std::vector<std::uint64_t> path;
    for (std::uint64_t at = from; at != to;) {
        const std::uint64_t i = via[at];
        path.push_back(i);
        const Segment& seg = network.segments[i];
        at = seg.a == at ? seg.b : seg.a;
    }
    // The loop is the new segment followed by the way back. On the path 0-1-2 with segments 0 and
    // 1, joining 2 to 0 adds segment 2; reading back from 2 gives 1, 0, which is reversed to 0, 1,
    // and the loop is 2, 0, 1.
    std::reverse(path.begin(), path.end());  // from `to` to `from`
    std::vector<char> in_loop(network.segments.size(), 0);
    for (const Region& r : network.regions)
        for (const SegmentLoop& loop : r.loops)
            for (std::uint64_t i : loop)
                if (i < in_loop.size()) in_loop[i] = 1;
    // If part of the way already borders a region, no second one is laid over it.
    if (std::any_of(path.begin(), path.end(), [&](std::uint64_t i) { return in_loop[i] != 0; })) return added;
    Region region;
    SegmentLoop loop{added};
    loop.insert(loop.end(), path.begin(), path.end());
    region.loops.push_back(std::move(loop));
    network.regions.push_back(std::move(region));
    return added;
}

// Two vertices less than 0.5 apart are merged, which counts as one join. Two others are joined
// however many segments they have; with more than two selected, just those with fewer than two
// segments take part.
std::size_t connect_vertices(VectorNetwork& network, std::span<const std::uint64_t> vertices, bool smooth) {
    const std::vector<std::uint64_t> list = sorted_unique(vertices, network.vertices.size());
    if (list.size() == 2 && (network.point(list[0]) - network.point(list[1])).length() < 0.5) {
        merge_vertices(network, list[0], list[1]);
        return 1;
    }
    std::vector<std::uint64_t> candidates;
    if (list.size() == 2) {
        candidates = list;
    } else {
        const auto adj = segments_by_vertex(network);
        for (std::uint64_t v : list)
            if (adj[v].size() < 2) candidates.push_back(v);
    }
    std::size_t joins = 0;
    // Takes the candidate with the lowest index and joins it to its nearest partner; on equal
    // distances the lower index wins. Both leave the list, so each vertex is joined at most once
    // and an odd one is left over.
    while (candidates.size() >= 2) {
        const std::uint64_t n = candidates.front();
        candidates.erase(candidates.begin());
        std::size_t best = 0;
        double best_d = (network.point(candidates[0]) - network.point(n)).length();
        for (std::size_t i = 1; i < candidates.size(); ++i) {
            const double d = (network.point(candidates[i]) - network.point(n)).length();
            if (d < best_d) {
                best_d = d;
                best = i;
            }
        }
        const std::uint64_t k = candidates[best];
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(best));
        Vec2 ta;
        Vec2 tb;
        if (smooth) {
            const Vec2 d = network.point(k) - network.point(n);
            // A third of the distance for each handle, so vertices 6 apart get handles 2 long.
            // Seen from `k` the fallback direction is reversed, because its handle leads back
            // towards `n`.
            const double len = d.length() / 3;
            const Vec2 dir = d.length() > kTiny ? d * (1 / d.length()) : Vec2{};
            ta = continue_tangent(network, n, len, dir);
            tb = continue_tangent(network, k, len, dir * -1);
        }
        if (add_segment(network, n, k, ta, tb)) ++joins;
    }
    return joins;
}

// Replaces both handles so that the curve passes through (x, y) at `t`. Handles of a third of the
// chord give an even straight run, and adding the same `h` to both moves the point at `t` by 3t(1
// - t)h. At t = 0.5 that is three quarters of `h`, so a pull of 3 needs an `h` of 4. Holding `t`
// to 0.05..0.95 keeps the divisor away from zero.
void bend_segment(VectorNetwork& network, std::uint64_t segment, double t, double x, double y) {
    if (!network.valid_segment_ends(segment) || !std::isfinite(t) || !std::isfinite(x) || !std::isfinite(y))
        return;
    t = std::clamp(t, 0.05, 0.95);
    Segment& s = network.segments[segment];
    const Point p0 = network.point(s.a);
    const Point p3 = network.point(s.b);
    const Point on_chord = geom::lerp(p0, p3, t);
    const Vec2 h = (Point{x, y} - on_chord) * (1 / (3 * t * (1 - t)));
    s.ta = (p3 - p0) * (1.0 / 3) + h;
    s.tb = (p0 - p3) * (1.0 / 3) + h;
}

// Works out every new position and handle before writing one, so a result that is not finite
// leaves the network untouched. A handle follows the vertex it belongs to: on a segment with one
// selected end, the other end's handle stays. An index given twice is transformed once.
void transform_vertices(VectorNetwork& network, std::span<const std::uint64_t> vertices,
                        const geom::Affine& m) {
    std::vector<char> in(network.vertices.size(), 0);
    bool any = false;
    for (std::uint64_t v : vertices)
        if (v < in.size()) in[v] = any = 1;
    if (!any) return;
    std::vector<Point> points(network.vertices.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (!in[i]) continue;
        points[i] = m.apply(network.point(i));
        if (!finite(points[i])) return;
    }
    std::vector<std::pair<Vec2, Vec2>> tangents(network.segments.size());
    for (std::size_t i = 0; i < network.segments.size(); ++i) {
        const Segment& s = network.segments[i];
        tangents[i] = {s.a < in.size() && in[s.a] ? m.apply(s.ta) : s.ta,
                       s.b < in.size() && in[s.b] ? m.apply(s.tb) : s.tb};
        // This covers segments away from the selection too, so a handle there that is not finite
        // also stops the transform.
        if (!finite(tangents[i].first) || !finite(tangents[i].second)) return;
    }
    for (std::size_t i = 0; i < in.size(); ++i)
        if (in[i]) {
            network.vertices[i].x = points[i].x;
            network.vertices[i].y = points[i].y;
        }
    for (std::size_t i = 0; i < network.segments.size(); ++i) {
        network.segments[i].ta = tangents[i].first;
        network.segments[i].tb = tangents[i].second;
    }
}

namespace {

// One erase stroke over a network: cuts are made on segments and vertices that are only appended to or
// marked dead, and the network is renumbered once at the end. The cut points, the order of segments and
// vertices and which loops survive are those of erasing stamp by stamp with a renumbering after every
// cut; a uniform grid over the segments' control boxes finds the segments a stamp can reach.
class StrokeEraser {
  public:
    StrokeEraser(VectorNetwork& network, double radius)
        : net_(network), radius_(radius), inner_(radius * 0.999999999 - 1e-9) {
        const std::size_t ns = net_.segments.size();
        alive_.assign(ns, 1);
        orig_.resize(ns);
        std::iota(orig_.begin(), orig_.end(), std::uint64_t{0});
        range_.assign(ns, {0.0, 1.0});
        deg_.assign(net_.vertices.size(), 0);
        gone_.assign(net_.vertices.size(), 0);
        for (const Segment& s : net_.segments) {
            // A segment from a vertex to itself adds two here, and `remove` takes both away again.
            if (s.a < deg_.size()) ++deg_[s.a];
            if (s.b < deg_.size()) ++deg_[s.b];
        }
        loops_of_.resize(ns);
        ns0_ = ns;
        for (std::size_t r = 0; r < net_.regions.size(); ++r)
            for (std::size_t l = 0; l < net_.regions[r].loops.size(); ++l) {
                const SegmentLoop& loop = net_.regions[r].loops[l];
                // Loops are numbered across the regions in order, and `finish` counts them the
                // same way, so regions and loops must stay as they are between the two.
                const auto id = static_cast<std::uint32_t>(count_.size());
                std::uint32_t n = 0;
                for (std::uint64_t seg : loop) {
                    if (seg >= ns) continue;
                    ++n;
                    auto& list = loops_of_[seg];
                    if (!list.empty() && list.back().first == id)
                        ++list.back().second;
                    else if (auto it = std::find_if(list.begin(), list.end(),
                                                    [&](const auto& e) { return e.first == id; });
                             it != list.end())
                        ++it->second;
                    else
                        list.emplace_back(id, 1);
                }
                count_.push_back(n);
                loop_alive_.push_back(1);
            }
        // Comes last because it copies the uncut segments into `original_` and needs the arrays
        // above sized.
        build_grid();
    }

    // One stamp: the cuts erase_at_point makes at this centre.
    bool stamp(Point centre) {
        if (!finite(centre)) return false;
        // Ascending segment indices. New pieces get higher indices and are appended, so the list
        // stays sorted while the stamp goes on cutting.
        std::vector<std::uint64_t> candidates = query(centre);
        bool cut = false;
        std::size_t cuts = 0;
        std::size_t at = 0;
        while (cuts < kMaxEraseCuts) {
            std::optional<Interval> found;
            // `at` stays where it is after a cut, so the shortened segment is looked at again
            // before the next one.
            for (; at < candidates.size(); ++at) {
                const std::uint64_t i = candidates[at];
                if (!alive_[i]) continue;
                auto c = segment_cubic(net_, i);
                if (!c || hull_misses_circle(*c, centre, inner_)) continue;
                if ((found = first_inside_interval(*c, centre, radius_, inner_))) break;
            }
            if (!found) break;
            const std::uint64_t seg = candidates[at];
            const std::size_t before = net_.segments.size();
            ++cuts;
            cut = true;
            const Interval iv = *found;
            bool ok = true;
            // The first hundredth counts as the start of the segment: the part up to `iv.v` is
            // split off and removed, or the whole segment if the interval reaches its last
            // hundredth too.
            if (iv.u <= 0.01) {
                if (iv.v < 0.99) ok = split(seg, iv.v);
                if (ok) remove(seg);
            } else if (iv.v >= 0.99) {
                ok = split(seg, iv.u);
                // The tail that `split` has just appended is the last segment, and it is the
                // erased part.
                if (ok) remove(net_.segments.size() - 1);
            } else {
                // An interval in the middle takes two rounds. This split leaves a tail that starts
                // at the rim; as a new candidate it is found with its interval at the start and
                // loses its head. A line from (0,0) to (100,0) stamped at (50,0) with radius 10
                // ends up as 0 to 40 and 60 to 100.
                ok = split(seg, iv.u);
            }
            for (std::size_t k = before; k < net_.segments.size(); ++k)
                candidates.push_back(k);
            if (!ok) return true;
        }
        return cut;
    }
    // Renumbers segments and vertices and rebuilds the loops with the pieces of every cut segment.
    void finish() {
        const std::size_t ns0 = ns0_;
        std::vector<std::uint64_t> seg_index(net_.segments.size(), kNone);
        std::vector<Segment> segs;
        for (std::size_t i = 0; i < net_.segments.size(); ++i)
            if (alive_[i]) {
                seg_index[i] = segs.size();
                segs.push_back(net_.segments[i]);
            }
        // The pieces of each original segment in order along it.
        std::vector<std::vector<std::uint64_t>> pieces(ns0);
        for (std::size_t i = 0; i < net_.segments.size(); ++i)
            if (alive_[i]) pieces[orig_[i]].push_back(i);
        for (auto& list : pieces)
            if (list.size() > 1)
                std::sort(list.begin(), list.end(), [&](std::uint64_t x, std::uint64_t y) {
                    return range_[x].first < range_[y].first;
                });
        std::vector<Region> regions;
        std::uint32_t loop_id = 0;
        std::vector<char> seen(ns0, 0);
        for (const Region& r : net_.regions) {
            Region out;
            out.winding = r.winding;
            for (const SegmentLoop& loop : r.loops) {
                const std::uint32_t id = loop_id++;
                if (!loop_alive_[id]) continue;
                // The flags must come from the uncut segments, because the cuts have given the
                // current ones new ends.
                const std::vector<char> backwards = walk_flags(loop, ns0);
                SegmentLoop kept;
                for (std::size_t k = 0; k < loop.size(); ++k) {
                    const std::uint64_t s = loop[k];
                    if (s >= ns0) {
                        if (!deleted_any_) kept.push_back(s);
                        continue;
                    }
                    // A segment named again in the same loop stands just for the piece that kept
                    // its index; its other pieces were placed at the first mention.
                    if (seen[s]) {
                        if (alive_[s]) kept.push_back(seg_index[s]);
                        continue;
                    }
                    seen[s] = 1;
                    const auto& list = pieces[s];
                    if (backwards[k])
                        for (auto it = list.rbegin(); it != list.rend(); ++it)
                            kept.push_back(seg_index[*it]);
                    else
                        for (std::uint64_t piece : list)
                            kept.push_back(seg_index[piece]);
                }
                for (std::uint64_t s : loop)
                    if (s < ns0) seen[s] = 0;
                out.loops.push_back(std::move(kept));
            }
            // Regions without loops go once something has been removed; if there were merely
            // splits, they stay.
            if (!out.loops.empty() || !deleted_any_) regions.push_back(std::move(out));
        }
        net_.segments = std::move(segs);
        net_.regions = std::move(regions);
        if (std::find(gone_.begin(), gone_.end(), 1) != gone_.end()) compact_vertices(net_, gone_);
        if (deleted_any_) normalize_region_loops(net_);
    }

  private:
    // How the walk of the loop (from its first valid entry) goes through each entry.
    std::vector<char> walk_flags(const SegmentLoop& loop, std::size_t ns0) const {
        std::vector<char> out(loop.size(), 0);
        std::size_t first = 0;
        while (first < loop.size() && loop[first] >= ns0)
            ++first;
        if (first == loop.size()) return out;
        const Segment& head = original_[loop[first]];
        std::uint64_t at = head.a;
        for (std::size_t k = first + 1; k < loop.size(); ++k) {
            if (loop[k] >= ns0) continue;
            const Segment& next = original_[loop[k]];
            if (head.b != next.a && head.b != next.b) at = head.b;
            break;
        }
        for (std::size_t k = first; k < loop.size(); ++k) {
            if (loop[k] >= ns0) continue;
            const Segment& s = original_[loop[k]];
            const bool back = at != s.a && at == s.b;
            out[k] = back;
            at = back ? s.a : s.b;
        }
        return out;
    }

    // Does what `split_segment_at` does but leaves the loops alone, noting the origin and span of
    // the piece for `finish`. The new vertex starts with degree 2, for the end of one half and the
    // start of the other. The old segment stays in its old grid cells, which still cover its
    // shorter remainder.
    bool split(std::uint64_t seg, double t) {
        auto cubic = segment_cubic(net_, seg);
        if (!cubic) return false;
        t = std::clamp(t, 0.01, 0.99);
        const auto [first, second] = geom::split(*cubic, t);
        const std::uint64_t v = net_.vertices.size();
        net_.vertices.push_back(new_vertex(first.p3));
        deg_.push_back(2);
        gone_.push_back(0);
        const Segment tail = split_off_tail(net_.segments[seg], net_.vertices[v], v, first, second);
        const std::uint64_t added = net_.segments.size();
        net_.segments.push_back(tail);
        alive_.push_back(1);
        orig_.push_back(orig_[seg]);
        const auto [r0, r1] = range_[seg];
        // Turns a parameter of the piece into a position on the original's span: a piece covering
        // 0.5 to 1 and cut at 0.4 becomes 0.5 to 0.7 and 0.7 to 1. These values are used to order
        // the pieces.
        const double mid = r0 + t * (r1 - r0);
        range_[seg].second = mid;
        range_.push_back({mid, r1});
        for (const auto& [loop, mult] : loops_of_[orig_[seg]])
            if (loop_alive_[loop]) ++count_[loop];
        enter(added, *segment_cubic(net_, added));
        return true;
    }

    void remove(std::uint64_t seg) {
        alive_[seg] = 0;
        const Segment& s = net_.segments[seg];
        for (std::uint64_t v : {s.a, s.b})
            if (v < deg_.size()) --deg_[v];
        // A second pass, since both ends must be subtracted before a degree of zero can be trusted
        // for a segment that starts and ends at one vertex. Vertices that had no segment to begin
        // with are not marked.
        for (std::uint64_t v : {s.a, s.b})
            if (v < deg_.size() && deg_[v] == 0) gone_[v] = 1;
        const bool piece = orig_[seg] != seg;
        for (const auto& [loop, mult] : loops_of_[orig_[seg]])
            if (loop_alive_[loop]) {
                // A segment under its original index takes all its mentions in the loop with it,
                // while a piece stands there once. A loop that falls below two entries stays dead,
                // even if later splits would add more.
                count_[loop] -= piece ? 1 : mult;
                if (count_[loop] < 2) loop_alive_[loop] = 0;
            }
        if (!deleted_any_) {
            // The first removal also drops the loops that were short from the start.
            for (std::size_t l = 0; l < count_.size(); ++l)
                if (count_[l] < 2) loop_alive_[l] = 0;
            deleted_any_ = true;
        }
    }

    static std::optional<geom::Rect> control_box(const geom::CubicBez& c) {
        const geom::Rect r{
            std::min({c.p0.x, c.p1.x, c.p2.x, c.p3.x}), std::min({c.p0.y, c.p1.y, c.p2.y, c.p3.y}),
            std::max({c.p0.x, c.p1.x, c.p2.x, c.p3.x}), std::max({c.p0.y, c.p1.y, c.p2.y, c.p3.y})};
        if (!std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) || !std::isfinite(r.y1))
            return std::nullopt;
        return r;
    }

    void build_grid() {
        original_ = net_.segments;
        std::optional<geom::Rect> all;
        for (std::size_t i = 0; i < net_.segments.size(); ++i)
            if (auto c = segment_cubic(net_, i))
                if (auto b = control_box(*c))
                    all = all ? geom::Rect{std::min(all->x0, b->x0), std::min(all->y0, b->y0),
                                           std::max(all->x1, b->x1), std::max(all->y1, b->y1)}
                              : *b;
        if (!all) all = geom::Rect{0, 0, 0, 0};
        x0_ = all->x0;
        y0_ = all->y0;
        const double w = all->x1 - all->x0;
        const double h = all->y1 - all->y0;
        // The extent overflowed, so no grid can be laid; the segments are put on the list that is
        // tried at each stamp.
        if (!std::isfinite(w) || !std::isfinite(h)) {
            cells_.assign(1, {});
            for (std::size_t i = 0; i < net_.segments.size(); ++i)
                wide_.push_back(i);
            return;
        }
        const double limit = std::max<double>(4.0 * static_cast<double>(net_.segments.size()), 1024);
        // Cells at least as wide as the stamp keep a query to about two cells along each axis.
        cell_ = std::max({2 * radius_, w / 4096, h / 4096, 1e-9});
        // Doubles the cell until the grid fits the limit. Ten segments in a 1000 by 1000 box with
        // radius 5 start at cell size 10 with 101 x 101 cells; at 40 there are 26 x 26 = 676,
        // under the limit of 1024.
        while ((std::floor(w / cell_) + 1) * (std::floor(h / cell_) + 1) > limit)
            cell_ *= 2;
        nx_ = static_cast<std::size_t>(std::floor(w / cell_)) + 1;
        ny_ = static_cast<std::size_t>(std::floor(h / cell_)) + 1;
        cells_.assign(nx_ * ny_, {});
        for (std::size_t i = 0; i < net_.segments.size(); ++i) {
            if (auto c = segment_cubic(net_, i))
                enter(i, *c);
            else
                wide_.push_back(i);
        }
    }

    std::size_t cell_x(double x) const {
        const double c = std::floor((x - x0_) / cell_);
        // Positions beyond the grid land in its outermost cells. Boxes and stamps are clamped
        // alike, so if they overlap they still share a cell. The cap at 1e15 comes before the
        // conversion because a larger double may not fit the integer type.
        return c > 0 ? std::min(static_cast<std::size_t>(std::min(c, 1e15)), nx_ - 1) : 0;  // NaN: 0
    }
    std::size_t cell_y(double y) const {
        const double c = std::floor((y - y0_) / cell_);
        return c > 0 ? std::min(static_cast<std::size_t>(std::min(c, 1e15)), ny_ - 1) : 0;  // NaN: 0
    }

    void enter(std::uint64_t seg, const geom::CubicBez& c) {
        const std::optional<geom::Rect> b = control_box(c);
        if (!b) {
            wide_.push_back(seg);
            return;
        }
        const std::size_t cx0 = cell_x(b->x0), cx1 = cell_x(b->x1);
        const std::size_t cy0 = cell_y(b->y0), cy1 = cell_y(b->y1);
        // A segment spanning more than 256 cells would cost more to enter than the grid saves, so
        // it is tried at each stamp instead.
        if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > 256) {
            wide_.push_back(seg);
            return;
        }
        for (std::size_t y = cy0; y <= cy1; ++y)
            for (std::size_t x = cx0; x <= cx1; ++x)
                cells_[y * nx_ + x].push_back(seg);
    }

    std::vector<std::uint64_t> query(Point c) {
        // New pieces start with mark 0, which no query uses because the stamp number is raised
        // first. Marking with that number lists a segment once, although it may lie in several
        // cells, without clearing the marks between queries.
        mark_.resize(net_.segments.size(), 0);
        ++stamp_;
        std::vector<std::uint64_t> out;
        auto take = [&](std::uint64_t seg) {
            if (mark_[seg] == stamp_ || !alive_[seg]) return;
            mark_[seg] = stamp_;
            out.push_back(seg);
        };
        for (std::uint64_t seg : wide_)
            take(seg);
        const std::size_t cx0 = cell_x(c.x - radius_), cx1 = cell_x(c.x + radius_);
        const std::size_t cy0 = cell_y(c.y - radius_), cy1 = cell_y(c.y + radius_);
        for (std::size_t y = cy0; y <= cy1; ++y)
            for (std::size_t x = cx0; x <= cx1; ++x)
                for (std::uint64_t seg : cells_[y * nx_ + x])
                    take(seg);
        std::sort(out.begin(), out.end());
        return out;
    }

    VectorNetwork& net_;
    double radius_;
    double inner_;
    std::vector<Segment> original_;
    std::vector<char> alive_;
    std::vector<std::uint64_t> orig_;               // the original segment a piece was cut from
    std::vector<std::pair<double, double>> range_;  // a piece's span along its original segment
    std::vector<std::uint32_t> deg_;                // segment ends at each vertex
    std::vector<char> gone_;
    // Per original segment: the loops it is in, with how often.
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> loops_of_;
    std::size_t ns0_ = 0;
    std::vector<std::uint32_t> count_;  // live entries per loop
    std::vector<char> loop_alive_;
    bool deleted_any_ = false;
    double x0_ = 0, y0_ = 0, cell_ = 1;
    std::size_t nx_ = 1, ny_ = 1;
    std::vector<std::vector<std::uint64_t>> cells_;
    std::vector<std::uint64_t> wide_;  // too large or not finite: tried at every stamp
    std::vector<std::uint32_t> mark_;
    std::uint32_t stamp_ = 0;
};

}  // namespace

// Gives the parameters of the first stretch that the eraser would find for this centre. The inner
// radius must match the one in `StrokeEraser`, or the answer would differ from the actual cuts.
std::optional<std::pair<double, double>> first_erased_interval(const geom::CubicBez& c, Point centre,
                                                               double radius) {
    const double inner = radius * 0.999999999 - 1e-9;
    if (hull_misses_circle(c, centre, inner)) return std::nullopt;
    auto iv = first_inside_interval(c, centre, radius, inner);
    if (!iv) return std::nullopt;
    return std::pair{iv->u, iv->v};
}

bool erase_at_point(VectorNetwork& network, double cx, double cy, double radius) {
    const Point p{cx, cy};
    return erase_along(network, std::span<const Point>(&p, 1), radius);
}

bool erase_along(VectorNetwork& network, std::span<const Point> points, double radius) {
    if (!std::isfinite(radius) || !(radius > 0) || network.segments.empty()) return false;
    if (std::none_of(points.begin(), points.end(), [](Point p) { return finite(p); })) return false;
    StrokeEraser eraser(network, radius);
    bool changed = false;
    for (Point p : points)
        changed = eraser.stamp(p) || changed;
    // Nothing is touched until the first cut.
    if (changed) eraser.finish();
    return changed;
}

// The copy numbers its vertices in the order given and skips repeats and indices out of range.
// Segments come along when both ends are chosen. From a square 0-1-2-3, choosing {2, 0, 1} makes
// them vertices 0, 1, 2 with the segments 1-2 and 2-0, and the square's loop keeps those two
// entries.
VectorNetwork extract_vertices(const VectorNetwork& network, std::span<const std::uint64_t> vertices) {
    VectorNetwork out;
    std::vector<std::uint64_t> index(network.vertices.size(), kNone);
    for (std::uint64_t v : vertices)
        if (v < index.size() && index[v] == kNone) {
            index[v] = out.vertices.size();
            out.vertices.push_back(network.vertices[v]);
        }
    std::vector<std::uint64_t> seg_index(network.segments.size(), kNone);
    for (std::size_t i = 0; i < network.segments.size(); ++i) {
        const Segment& s = network.segments[i];
        if (s.a >= index.size() || s.b >= index.size() || index[s.a] == kNone || index[s.b] == kNone)
            continue;
        Segment copy = s;
        copy.a = index[s.a];
        copy.b = index[s.b];
        seg_index[i] = out.segments.size();
        out.segments.push_back(copy);
    }
    for (const Region& r : network.regions) {
        Region kept;
        kept.winding = r.winding;
        for (const SegmentLoop& loop : r.loops) {
            SegmentLoop l;
            for (std::uint64_t s : loop)
                if (s < seg_index.size() && seg_index[s] != kNone) l.push_back(seg_index[s]);
            if (!l.empty()) kept.loops.push_back(std::move(l));
        }
        if (!kept.loops.empty()) out.regions.push_back(std::move(kept));
    }
    // A loop may have lost entries in its middle; this moves the gap to the ends.
    normalize_region_loops(out);
    return out;
}

// Merges the ends of each segment into one set and reads the sets off in vertex order. Groups are
// therefore sorted by their lowest vertex, with members ascending, and a vertex without segments
// forms its own. Five vertices with the segments 0-3 and 1-4 give {0, 3}, {1, 4}, {2}.
std::vector<std::vector<std::uint64_t>> connected_vertex_groups(const VectorNetwork& network) {
    const std::size_t n = network.vertices.size();
    std::vector<std::uint64_t> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](std::uint64_t v) {
        while (parent[v] != v) {
            parent[v] = parent[parent[v]];  // halving keeps long chains cheap; the groups are the same
            v = parent[v];
        }
        return v;
    };
    for (const Segment& s : network.segments) {
        if (s.a >= n || s.b >= n) continue;
        const std::uint64_t ra = find(s.a);
        const std::uint64_t rb = find(s.b);
        if (ra != rb) parent[ra] = rb;
    }
    std::vector<std::uint64_t> group_of(n, kNone);
    std::vector<std::vector<std::uint64_t>> groups;
    for (std::size_t v = 0; v < n; ++v) {
        const std::uint64_t r = find(v);
        if (group_of[r] == kNone) {
            group_of[r] = groups.size();
            groups.emplace_back();
        }
        groups[group_of[r]].push_back(v);
    }
    return groups;
}

// The first segment end keeps the vertex and each further one gets a copy at the same place, so
// three ends give three vertices, the original first in the result. Mirroring is cleared on all of
// them, since the handles it tied together no longer meet.
std::vector<std::uint64_t> disconnect_vertex(VectorNetwork& network, std::uint64_t vertex) {
    if (!network.valid_vertex(vertex)) return {};
    std::vector<std::uint64_t> out{vertex};
    const std::vector<SegmentEnd> ends = segment_ends_at_vertex(network, vertex);
    for (std::size_t i = 1; i < ends.size(); ++i) {
        Vertex copy = network.vertices[vertex];
        copy.mirror.reset();
        const std::uint64_t c = network.vertices.size();
        network.vertices.push_back(copy);
        Segment& s = network.segments[ends[i].segment];
        (ends[i].at_start ? s.a : s.b) = c;
        out.push_back(c);
    }
    network.vertices[vertex].mirror.reset();
    normalize_region_loops(network);
    return out;
}

// Splits, then gives the second half its own copy of the new vertex. The pair is the end of the
// first half and the start of the second, at the same position.
std::optional<std::pair<std::uint64_t, std::uint64_t>> cut_segment_at(VectorNetwork& network,
                                                                      std::uint64_t segment, double t) {
    auto v = split_segment_at(network, segment, t);
    if (!v) return std::nullopt;
    Vertex copy = network.vertices[*v];
    copy.mirror.reset();
    const std::uint64_t w = network.vertices.size();
    network.vertices.push_back(copy);
    // The split has just appended the second half, so it is the last segment, and its start moves
    // to the copy.
    network.segments.back().a = w;
    network.vertices[*v].mirror.reset();
    normalize_region_loops(network);
    return std::pair{*v, w};
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> cut_along_line(VectorNetwork& network, Point from,
                                                                    Point to) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    if (!finite(from) || !finite(to) || (to - from).length() < 1e-9) return out;
    const geom::Line line{from, to};
    // Every crossing first, then the cuts from the highest parameter down, so earlier cuts never move the
    // parameters still to come.
    std::vector<std::pair<std::uint64_t, std::vector<double>>> crossings;
    const std::size_t ns = network.segments.size();
    // `ns` is fixed before the cuts, and crossings near a segment's end, outside 0.01..0.99, are
    // passed over. Hits less than 1e-6 apart count as one crossing.
    for (std::size_t i = 0; i < ns; ++i) {
        auto c = segment_cubic(network, i);
        if (!c) continue;
        std::vector<double> found;
        for (const geom::LineIntersection& x : geom::intersect_line(*c, line))
            if (x.line_t >= 0 && x.line_t <= 1 && x.segment_t >= 0.01 && x.segment_t <= 0.99)
                found.push_back(x.segment_t);
        std::sort(found.begin(), found.end());
        std::vector<double> ts;
        for (double t : found)
            if (ts.empty() || t - ts.back() >= 1e-6) ts.push_back(t);
        if (!ts.empty()) crossings.emplace_back(i, std::move(ts));
    }
    for (auto& [seg, ts] : crossings) {
        double span = 1;  // the segment now holds [0, span] of the original curve
        for (auto it = ts.rbegin(); it != ts.rend(); ++it) {
            // Stops at the limit and returns the cuts made so far; the remaining crossings stay
            // uncut.
            if (out.size() >= kMaxEraseCuts) return out;
            // Rescales to what is left of the segment: with crossings at 0.2 and 0.8, the first
            // cut is at 0.8 and the second at 0.2 / 0.8 = 0.25.
            if (auto pair = cut_segment_at(network, seg, *it / span)) out.push_back(*pair);
            span = *it;
        }
    }
    return out;
}

// Sets one handle and, unless `independent`, carries the change over to the opposite handle as the
// vertex's mirroring asks. With `independent` the vertex is marked `none`, so later edits do not
// link the handles again.
void set_segment_tangent(VectorNetwork& network, HandleRef handle, double x, double y, bool independent) {
    const std::uint64_t segment = handle.segment;
    const bool start = handle.start;
    if (!std::isfinite(x) || !std::isfinite(y) || !network.valid_segment(segment)) return;
    const std::uint64_t vertex = start ? network.segments[segment].a : network.segments[segment].b;
    const Vec2 t{x, y};
    if (independent) {
        tangent_at(network.segments[segment], start) = t;
        if (network.valid_vertex(vertex)) network.vertices[vertex].mirror = VertexMirroring::none;
        return;
    }
    // Read before the handle is written: without a stored setting the mode is derived from the
    // handles, and the new value could already break the symmetry it looks for.
    const VertexMirroring mode = vertex_mirroring(network, vertex);
    tangent_at(network.segments[segment], start) = t;
    std::vector<SegmentEnd> others = segment_ends_at_vertex(network, vertex);
    std::erase_if(others, [&](const SegmentEnd& e) { return e.segment == segment && e.at_start == start; });
    // Mirroring needs exactly one partner; at a path's end or a junction just the given handle
    // changes.
    if (others.size() != 1) return;
    Vec2& other = tangent_at(network.segments[others[0].segment], others[0].at_start);
    const double l = t.length();
    if (mode == VertexMirroring::angleAndLength) {
        other = t * -1;
    } else if (mode == VertexMirroring::angle && l >= kTiny) {
        const double own = other.length();
        // Turns the partner opposite and keeps its own length: with `t` (0,4) and a partner 2
        // long, the partner becomes (0,-2). A partner without length takes that of `t`.
        other = t * (-(own > kTiny ? own : l) / l);
    }
}

void move_handles(VectorNetwork& network, std::span<const HandleRef> handles, double dx, double dy,
                  bool independent) {
    // The starting values are read before the first write, because setting one handle may rewrite
    // its mirrored partner. If both are selected, the second would otherwise move from an already
    // changed position.
    std::vector<std::pair<HandleRef, Vec2>> read;
    for (const HandleRef& h : handles)
        if (network.valid_segment(h.segment))
            read.emplace_back(h, h.start ? network.segments[h.segment].ta : network.segments[h.segment].tb);
    for (const auto& [h, t] : read)
        set_segment_tangent(network, h, t.x + dx, t.y + dy, independent);
}

// Stores the mode and, where exactly two segment ends meet, brings the handles into line with it.
// The longer handle gives the direction. Lengths of 6 and 2 stay 6 and 2 under `angle` and become
// 4 each under `angleAndLength`. With `none` the handles are not touched.
void apply_vertex_mirroring(VectorNetwork& network, std::span<const std::uint64_t> vertices,
                            VertexMirroring mode) {
    for (std::uint64_t v : vertices) {
        if (!network.valid_vertex(v)) continue;
        if (mode != VertexMirroring::none) {
            const std::vector<SegmentEnd> ends = segment_ends_at_vertex(network, v);
            if (ends.size() == 2) {
                Vec2& h1 = tangent_at(network.segments[ends[0].segment], ends[0].at_start);
                Vec2& h2 = tangent_at(network.segments[ends[1].segment], ends[1].at_start);
                const double l1 = h1.length();
                const double l2 = h2.length();
                const bool first_ref = l1 >= l2;
                Vec2& ref = first_ref ? h1 : h2;
                Vec2& other = first_ref ? h2 : h1;
                const double lr = std::max(l1, l2);
                const double lo = first_ref ? l2 : l1;
                if (lr > kTiny) {
                    // Copied out before either handle is written, since `ref` refers to one of
                    // them.
                    const Vec2 dir = ref * (1 / lr);
                    if (mode == VertexMirroring::angle) {
                        other = dir * -(lo > kTiny ? lo : lr);
                    } else {
                        const double mean = (l1 + l2) / 2;
                        ref = dir * mean;
                        other = dir * -mean;
                    }
                }
            }
        }
        network.vertices[v].mirror = mode;
    }
}

// Lays both handles along the direction from one neighbour to the other, each a third of the
// distance to its own neighbour. For a vertex at (0,0) between (6,0) and (-3,0) they are (2,0) and
// (-1,0). The vertex is left alone unless it has exactly two ends and neighbours at different
// places.
void smooth_vertex(VectorNetwork& network, std::uint64_t vertex) {
    if (!network.valid_vertex(vertex)) return;
    const std::vector<SegmentEnd> ends = segment_ends_at_vertex(network, vertex);
    if (ends.size() != 2) return;
    auto far = [&](const SegmentEnd& e) {
        const Segment& s = network.segments[e.segment];
        return e.at_start ? s.b : s.a;
    };
    const std::uint64_t n1 = far(ends[0]);
    const std::uint64_t n2 = far(ends[1]);
    if (!network.valid_vertex(n1) || !network.valid_vertex(n2)) return;
    const Point p = network.point(vertex);
    const Vec2 d = network.point(n1) - network.point(n2);
    if (d.length() < kTiny) return;
    const Vec2 u = d * (1 / d.length());
    tangent_at(network.segments[ends[0].segment], ends[0].at_start) =
        u * ((network.point(n1) - p).length() / 3);
    tangent_at(network.segments[ends[1].segment], ends[1].at_start) =
        u * (-(network.point(n2) - p).length() / 3);
    network.vertices[vertex].mirror = VertexMirroring::angle;
}

// Shapes the vertex by a dragged direction. The segment that heads most nearly that way gets the
// direction as its handle, and the one heading most nearly the other way gets the opposite. With
// neighbours at (10,0) and (-10,0), a drag of (3,1) scores 3 and -3, so the right handle becomes
// (3,1) and the left (-3,-1). Further segments at a junction keep their handles.
void pull_handles(VectorNetwork& network, std::uint64_t vertex, Vec2 direction) {
    if (!std::isfinite(direction.x) || !std::isfinite(direction.y) || direction.length() < 1e-9) return;
    if (!network.valid_vertex(vertex)) return;
    const std::vector<SegmentEnd> ends = segment_ends_at_vertex(network, vertex);
    if (ends.empty()) return;
    const Point p = network.point(vertex);
    std::vector<double> scores;
    for (const SegmentEnd& e : ends) {
        const Segment& s = network.segments[e.segment];
        const std::uint64_t far = e.at_start ? s.b : s.a;
        double score = 0;
        if (network.valid_vertex(far)) {
            const Vec2 to_far = network.point(far) - p;
            const double length = to_far.length();
            if (length >= 1e-9) score = (to_far.x * direction.x + to_far.y * direction.y) / length;
        }
        scores.push_back(score);
    }
    auto handle = [&](std::size_t i) -> Vec2& {
        return tangent_at(network.segments[ends[i].segment], ends[i].at_start);
    };
    if (ends.size() == 1) {
        // A single segment takes whichever sign of the direction leads towards its far end.
        handle(0) = scores[0] >= 0 ? direction : direction * -1;
    } else {
        std::size_t high = 0;
        for (std::size_t i = 1; i < ends.size(); ++i)
            if (scores[i] >= scores[high]) high = i;
        std::optional<std::size_t> low;
        for (std::size_t i = 0; i < ends.size(); ++i)
            if (i != high && (!low || scores[i] < scores[*low])) low = i;
        handle(high) = direction;
        if (low) handle(*low) = direction * -1;
    }
    network.vertices[vertex].mirror = VertexMirroring::angle;
}

// Clears just the handles at this vertex; the far ones stay, so its segments may still be curved.
// The setting is reset rather than stored as `none`, so it is derived again from whatever handles
// come later.
void sharpen_vertex(VectorNetwork& network, std::uint64_t vertex) {
    if (!network.valid_vertex(vertex)) return;
    for (const SegmentEnd& e : segment_ends_at_vertex(network, vertex))
        tangent_at(network.segments[e.segment], e.at_start) = {};
    network.vertices[vertex].mirror.reset();
}

// Counts the polygon edges crossed by a ray to the right of each point; an odd count means inside.
// The polygon closes itself from its last point to its first. The result lists point indices in
// ascending order.
std::vector<std::uint64_t> points_in_polygon(std::span<const Point> points, std::span<const Point> polygon) {
    std::vector<std::uint64_t> out;
    const std::size_t n = polygon.size();
    if (n <= 2) return out;
    geom::Rect box{polygon[0].x, polygon[0].y, polygon[0].x, polygon[0].y};
    for (Point p : polygon)
        box = box.union_with(p);
    if (!std::isfinite(box.x0) || !std::isfinite(box.x1) || !std::isfinite(box.y0) || !std::isfinite(box.y1))
        return out;
    // Edges sorted into horizontal bands, so a point meets only the edges that span its height.
    const std::size_t bands = std::clamp<std::size_t>(n / 4, 1, 4096);
    const double height = box.height();
    // Edges and points must go through the same function: it rises with y, so a point between the
    // heights of an edge's ends falls in one of the bands that edge was entered in. With 40
    // polygon points there are 10 bands; over heights 0 to 100, a y of 35 is in band 3.
    auto band_of = [&](double y) {
        if (!(height > 0)) return std::size_t{0};
        const double f = (y - box.y0) / height * static_cast<double>(bands);
        return std::min(bands - 1, static_cast<std::size_t>(std::max(0.0, f)));
    };
    std::vector<std::vector<std::uint32_t>> band_edges(bands);
    for (std::size_t i = 0; i < n; ++i) {
        const Point a = polygon[i];
        const Point b = polygon[(i + 1) % n];
        // A horizontal edge cannot pass the crossing test below, so it need not be stored.
        if (!finite(a) || !finite(b) || a.y == b.y) continue;
        const std::size_t lo = band_of(std::min(a.y, b.y));
        const std::size_t hi = band_of(std::max(a.y, b.y));
        for (std::size_t k = lo; k <= hi; ++k)
            band_edges[k].push_back(static_cast<std::uint32_t>(i));
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point p = points[i];
        if (!box.contains(p)) continue;
        bool inside = false;
        for (std::uint32_t e : band_edges[band_of(p.y)]) {
            const Point a = polygon[e];
            const Point b = polygon[(e + 1) % n];
            // Strict on one side only, so a ray through a corner where the outline passes on
            // upwards counts one of its two edges, not both.
            if ((a.y > p.y) != (b.y > p.y)) {
                const double x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
                if (p.x < x) inside = !inside;
            }
        }
        if (inside) out.push_back(i);
    }
    return out;
}

std::vector<std::uint64_t> vertices_with_segment_ends(const VectorNetwork& network,
                                                      std::span<const std::uint64_t> vertices,
                                                      std::span<const std::uint64_t> segments) {
    // The given vertices are taken over unchecked, and so are the ends of valid segments; callers
    // that index with the result must check the range.
    std::vector<std::uint64_t> out(vertices.begin(), vertices.end());
    for (std::uint64_t s : segments)
        if (network.valid_segment(s)) {
            out.push_back(network.segments[s].a);
            out.push_back(network.segments[s].b);
        }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Meant for the network before the deletion: the returned indices use its numbering, and they keep
// the order and repeats of the input.
std::vector<std::uint64_t> segments_kept(const VectorNetwork& network,
                                         std::span<const std::uint64_t> segments,
                                         std::span<const std::uint64_t> deleted_vertices) {
    std::vector<std::uint64_t> deleted(deleted_vertices.begin(), deleted_vertices.end());
    std::sort(deleted.begin(), deleted.end());
    auto gone = [&](std::uint64_t v) { return std::binary_search(deleted.begin(), deleted.end(), v); };
    std::vector<std::uint64_t> out;
    for (std::uint64_t s : segments)
        if (network.valid_segment(s) && !gone(network.segments[s].a) && !gone(network.segments[s].b))
            out.push_back(s);
    return out;
}

// Carries out one pen click and returns whether it took effect, with the vertex drawing goes on
// from. `h_in` is the handle with which the new segment leaves `from`; `h_out` leads onwards from
// the new point, so the segment arrives with its opposite: an `h_out` of (2,0) gives an end handle
// of (-2,0).
PenStepResult pen_step(VectorNetwork& network, const PenStep& step, std::optional<Vec2> h_in,
                       std::optional<Vec2> h_out) {
    const Vec2 in = h_in.value_or(Vec2{});
    const Vec2 out = h_out.value_or(Vec2{});
    if (const auto* p = std::get_if<PenNewPoint>(&step)) {
        const std::uint64_t n = network.vertices.size();
        network.vertices.push_back(new_vertex(p->point));
        if (p->from) add_segment(network, *p->from, n, in, out * -1);
        // The next segment is expected to leave with `out`, the mirror image of the handle just
        // stored.
        if (h_out) network.vertices[n].mirror = VertexMirroring::angleAndLength;
        return {true, n};
    }
    if (const auto* p = std::get_if<PenToVertex>(&step)) {
        // Read before the new segment is added, so it shows whether the target was a loose end
        // with a single segment.
        const std::vector<SegmentEnd> before = segment_ends_at_vertex(network, p->to);
        if (!add_segment(network, p->from, p->to, in, out * -1)) return {false, p->to};
        if (before.size() == 1 && h_out) {
            // Closing onto a loose end with a drag also sets the handle of the segment already
            // there, so both sides of the joint are mirrored.
            tangent_at(network.segments[before[0].segment], before[0].at_start) = out;
            network.vertices[p->to].mirror = VertexMirroring::angleAndLength;
        }
        return {true, p->to};
    }
    const auto& p = std::get<PenOnSegment>(step);
    auto v = split_segment_at(network, p.segment, p.t);
    if (!v) return {false, 0};
    // Splitting appends and does not renumber, so `*p.from` still names the same vertex here.
    if (p.from) add_segment(network, *p.from, *v, in, Vec2{});
    return {true, *v};
}

std::vector<geom::Line> handle_lines(std::span<const std::pair<Point, Vec2>> pairs) {
    std::vector<geom::Line> out;
    for (const auto& [anchor, offset] : pairs)
        if (offset.x * offset.x + offset.y * offset.y > 0) out.push_back({anchor, anchor + offset});
    return out;
}

}  // namespace brendosta::model

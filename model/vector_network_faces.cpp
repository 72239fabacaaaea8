/*
 * Turns the curves of a vector network into the areas they enclose, and fills or empties one of
 * those areas at a point. Each segment becomes two half-edges; sorting them by angle around every
 * vertex and following them gives closed cycles, whose signed area tells an enclosed face from the
 * outline of a connected component. Outlines lying inside a face of another component are then
 * added to it as holes. The bucket picks the smallest face around the point and compares it with
 * the stored regions by segment indices, so faces are computed afresh from the network on each
 * call.
 */
#include "model/vector_network_faces.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <utility>

#include "geom/bezier.h"
#include "geom/path_ops.h"
#include "model/vector_network_paths.h"

namespace brendosta::model {

namespace {

using geom::Path;
using geom::Point;
using geom::Vec2;

constexpr std::size_t kNoIndex = std::numeric_limits<std::size_t>::max();

// A total order that also places NaN and signed zeros, so sorting with it stays well defined
// whatever the values are.
bool total_less(double a, double b) {
    return std::strong_order(a, b) < 0;
}

// Half-edge h is segment h / 2 walked forwards (even) or backwards (odd).
using HalfEdge = std::size_t;
constexpr HalfEdge half_edge(std::uint64_t segment, bool forward) {
    return segment * 2 + (forward ? 0 : 1);
}
constexpr std::uint64_t segment_of(HalfEdge h) {
    return h / 2;
}
constexpr bool is_forward(HalfEdge h) {
    return h % 2 == 0;
}

std::uint64_t start_vertex(const VectorNetwork& net, HalfEdge h) {
    const Segment& s = net.segments[segment_of(h)];
    return is_forward(h) ? s.a : s.b;
}

std::uint64_t end_vertex(const VectorNetwork& net, HalfEdge h) {
    const Segment& s = net.segments[segment_of(h)];
    return is_forward(h) ? s.b : s.a;
}

struct Outgoing {
    HalfEdge h = 0;
    double primary = 0;
    double tie = 0;
};

// Gives the angles by which a half-edge is sorted around its start vertex: `primary` is the
// direction in which the curve leaves, `tie` separates curves that leave the same way.
Outgoing outgoing(const VectorNetwork& net, std::uint64_t seg, bool forward) {
    const Segment& s = net.segments[seg];
    Point pa = net.point(s.a);
    Point pb = net.point(s.b);
    Point here = forward ? pa : pb;
    Point there = forward ? pb : pa;
    Vec2 near = forward ? s.ta : s.tb;
    Vec2 far = forward ? s.tb : s.ta;
    Vec2 dir = near;
    // A retracted handle gives no direction, so the curve leaves towards the far control point,
    // and if that coincides too, towards the far end. From (0,0) to (10,0) with a zero start
    // handle and an end handle of (0,5), the direction is (10,5). With nothing left to go by, the
    // two half-edges get opposite fixed directions.
    if (3 * near.length() <= 1e-9) {
        dir = (there + far) - here;
        if (dir.length() <= 1e-9) {
            dir = there - here;
            if (dir.length() <= 1e-9) dir = forward ? Vec2{1, 0} : Vec2{-1, 0};
        }
    }
    geom::CubicBez c{pa, pa + s.ta, pb + s.tb, pb};
    // Looks a quarter of the way along from this end, where curves sharing a tangent have usually
    // bent apart.
    Vec2 tie = geom::eval(c, forward ? 0.25 : 0.75) - here;
    if (tie.length() <= 1e-9) tie = dir;
    return {half_edge(seg, forward), std::atan2(dir.y, dir.x), std::atan2(tie.y, tie.x)};
}

// Groups vertices joined by segments into connected components.
struct UnionFind {
    std::vector<std::uint64_t> parent;
    explicit UnionFind(std::size_t n) : parent(n) {
        for (std::size_t i = 0; i < n; ++i)
            parent[i] = i;
    }
    std::uint64_t find(std::uint64_t v) {
        std::uint64_t root = v;
        while (parent[root] != root)
            root = parent[root];
        // Points every vertex passed on the way straight at the root, which keeps later lookups
        // short: with 3→2→1, find(3) leaves both 3 and 2 pointing at 1.
        while (parent[v] != root)
            v = std::exchange(parent[v], root);
        return root;
    }
    // The root of a component is its lowest vertex, so component ids do not depend on segment order.
    void unite(std::uint64_t a, std::uint64_t b) {
        a = find(a);
        b = find(b);
        if (a == b) return;
        if (b < a) std::swap(a, b);
        parent[b] = a;
    }
};

// One closed walk of half-edges. The area is positive for an enclosed face, negative for a
// component's outline walked from outside, and about zero for an open chain walked out and back.
struct Cycle {
    std::vector<HalfEdge> edges;
    double area = 0;
    std::uint64_t component = 0;
};

void append_half_edge_cubic(const VectorNetwork& net, HalfEdge h, Path& out) {
    const Segment& s = net.segments[segment_of(h)];
    Point pa = net.point(s.a);
    Point pb = net.point(s.b);
    if (is_forward(h)) {
        out.cubic_to(pa + s.ta, pb + s.tb, pb);
    } else {
        out.cubic_to(pb + s.tb, pa + s.ta, pa);
    }
}

// Splits a cycle into closed loops of segment indices; a boundary touching itself gives several.
std::vector<SegmentLoop> face_loops(const VectorNetwork& net, const std::vector<HalfEdge>& cycle) {
    const std::size_t m = cycle.size();
    // (start vertex, position) sorted, to find the half-edges leaving a vertex in cycle order.
    std::vector<std::pair<std::uint64_t, std::size_t>> by_start(m);
    for (std::size_t i = 0; i < m; ++i)
        by_start[i] = {start_vertex(net, cycle[i]), i};
    std::sort(by_start.begin(), by_start.end());
    std::vector<std::size_t> slot_of(m);
    for (std::size_t k = 0; k < m; ++k)
        slot_of[by_start[k].second] = k;
    // skip[k]: a slot at or after k in by_start that may still be unused (m past the end), compressed as
    // slots are used, so a vertex visited many times is not scanned over and over.
    std::vector<std::size_t> skip(m + 1);
    for (std::size_t k = 0; k <= m; ++k)
        skip[k] = k;
    auto first_unused_slot = [&](std::size_t k) {
        std::size_t root = k;
        while (skip[root] != root)
            root = skip[root];
        while (skip[k] != root)
            k = std::exchange(skip[k], root);
        return root;
    };
    // Linking a used slot to the one after it makes lookups pass over it; a slot that links to
    // itself is still free.
    auto use = [&](std::size_t position) { skip[slot_of[position]] = slot_of[position] + 1; };

    // First unused half-edge after `cur` (cyclically) that starts at `v`.
    auto next_from = [&](std::uint64_t v, std::size_t cur) {
        // The entries for `v` form the range [lo, hi), ordered by position, and `after` is the
        // first of them beyond `cur`.
        auto lo = std::lower_bound(by_start.begin(), by_start.end(), std::pair{v, std::size_t{0}});
        auto hi = std::upper_bound(lo, by_start.end(), std::pair{v, kNoIndex});
        auto after = std::upper_bound(lo, hi, std::pair{v, cur});
        const auto end_slot = static_cast<std::size_t>(hi - by_start.begin());
        std::size_t k = first_unused_slot(static_cast<std::size_t>(after - by_start.begin()));
        // The lookup can run on into the slots of the next vertex, so anything from `end_slot` on
        // means none is left after `cur`, and the search wraps to the start of this vertex's
        // range.
        if (k >= end_slot) k = first_unused_slot(static_cast<std::size_t>(lo - by_start.begin()));
        return k < end_slot ? by_start[k].second : kNoIndex;
    };

    std::vector<SegmentLoop> loops;
    for (std::size_t first = 0; first < m; ++first) {
        if (skip[slot_of[first]] != slot_of[first]) continue;  // used
        use(first);
        SegmentLoop loop{segment_of(cycle[first])};
        const std::uint64_t start = start_vertex(net, cycle[first]);
        std::uint64_t at = end_vertex(net, cycle[first]);
        bool closed = at == start;
        std::size_t cur = first;
        // Each step uses up a half-edge, so this ends within m steps.
        while (!closed) {
            std::size_t next = next_from(at, cur);
            if (next == kNoIndex) break;
            use(next);
            loop.push_back(segment_of(cycle[next]));
            cur = next;
            at = end_vertex(net, cycle[next]);
            closed = at == start;
        }
        if (closed) loops.push_back(std::move(loop));
    }
    return loops;
}

Path loops_path(const VectorNetwork& net, const std::vector<SegmentLoop>& loops) {
    Path out;
    for (const SegmentLoop& loop : loops)
        append_loop_fill_path(net, loop, out);
    return out;
}

// The box test only saves the costlier winding count. Comparing with != 0 matters because the
// remainder of a negative winding is -1, not 1.
bool odd_winding(const Path& path, const std::optional<geom::Rect>& box, Point p) {
    if (box && !box->contains(p)) return false;
    return geom::winding(path, p) % 2 != 0;
}

// The outer outline of one connected component, kept as a possible hole in the faces of other
// components. `representative` is one of its vertices and stands for the whole component in
// containment tests.
struct Boundary {
    std::vector<SegmentLoop> loops;
    Path path;
    std::optional<geom::Rect> box;
    std::uint64_t component = 0;
    double area = 0;
    Point representative;
};

// Follows every half-edge into its cycle and merges the segment ends in `components` along the
// way. The successor rule maps half-edges one to one, so each belongs to just one cycle.
std::vector<Cycle> trace_cycles(const VectorNetwork& net, UnionFind& components) {
    const std::size_t nv = net.vertices.size();
    const std::size_t ns = net.segments.size();
    std::vector<std::vector<Outgoing>> at(nv);
    for (std::uint64_t s = 0; s < ns; ++s) {
        // A skipped segment gets no half-edges in the lists, and its positions stay kNoIndex.
        if (!net.valid_segment_ends(s)) continue;
        at[net.segments[s].a].push_back(outgoing(net, s, true));
        at[net.segments[s].b].push_back(outgoing(net, s, false));
        components.unite(net.segments[s].a, net.segments[s].b);
    }
    // Where each half-edge stands in the sorted list of its start vertex, so the walk can turn at
    // a vertex without searching.
    std::vector<std::size_t> position(2 * ns, kNoIndex);
    for (std::vector<Outgoing>& list : at) {
        std::stable_sort(list.begin(), list.end(), [](const Outgoing& x, const Outgoing& y) {
            if (auto c = std::strong_order(x.primary, y.primary); c != 0) return c < 0;
            return total_less(x.tie, y.tie);
        });
        for (std::size_t i = 0; i < list.size(); ++i)
            position[list[i].h] = i;
    }

    std::vector<bool> visited(2 * ns, false);
    std::vector<Cycle> cycles;
    for (std::uint64_t s = 0; s < ns; ++s) {
        if (!net.valid_segment_ends(s)) continue;
        for (bool forward : {true, false}) {
            const HalfEdge start = half_edge(s, forward);
            if (visited[start]) continue;
            std::vector<HalfEdge> edges;
            HalfEdge cur = start;
            bool complete = false;
            while (true) {
                visited[cur] = true;
                edges.push_back(cur);
                if (edges.size() > 2 * ns) break;
                const std::uint64_t v = end_vertex(net, cur);
                // The two half-edges of a segment differ in the lowest bit: 10 and 11 are segment
                // 5 forwards and backwards.
                const HalfEdge opposite = cur ^ 1;
                if (!net.valid_vertex(v) || position[opposite] == kNoIndex) break;
                const std::vector<Outgoing>& list = at[v];
                const std::size_t p = position[opposite];
                // Takes the neighbour just below the way back in angle order. With ways out at 0°,
                // 90° and 180°, arriving along the one at 180° continues at 90°. Adding the size
                // before subtracting keeps the unsigned index from wrapping below zero, and at a
                // dead end the list of one sends the walk back along the same segment.
                const HalfEdge next = list[(p + list.size() - 1) % list.size()].h;
                if (next == start) {
                    complete = true;
                    break;
                }
                if (visited[next]) break;
                cur = next;
            }
            if (!complete) continue;
            Cycle c;
            Path path;
            path.move_to(net.point(start_vertex(net, edges[0])));
            for (HalfEdge h : edges)
                append_half_edge_cubic(net, h, path);
            path.close();
            c.area = geom::signed_area(path);
            // An area of zero passes neither the face test nor the outline test, so such a cycle
            // is ignored.
            if (!std::isfinite(c.area)) c.area = 0;
            c.component = components.find(start_vertex(net, edges[0]));
            c.edges = std::move(edges);
            cycles.push_back(std::move(c));
        }
    }
    return cycles;
}

// Builds the faces in two passes: first one outline per component, then every positive cycle with
// the outlines that lie directly inside it. A 10×10 square around a separate 4×4 one gives a face
// of area 84 with two loops, and a face of area 16.
std::vector<NetworkFace> faces_of(const VectorNetwork& net) {
    UnionFind components(net.vertices.size());
    std::vector<Cycle> cycles = trace_cycles(net, components);

    // Per component: its representative point and its outermost (most negative) cycle.
    const std::size_t nv = net.vertices.size();
    // Both tables are indexed by component id, which is the component's lowest vertex; entries for
    // other vertices stay kNoIndex.
    std::vector<std::size_t> outer(nv, kNoIndex);
    std::vector<std::size_t> first_cycle(nv, kNoIndex);
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        const Cycle& c = cycles[i];
        if (first_cycle[c.component] == kNoIndex) first_cycle[c.component] = i;
        if (c.area < -1e-9 && (outer[c.component] == kNoIndex || c.area < cycles[outer[c.component]].area)) {
            outer[c.component] = i;
        }
    }
    std::vector<Boundary> boundaries;
    for (std::uint64_t comp = 0; comp < nv; ++comp) {
        // A component that encloses nothing, such as an open path, has no outline and cuts no
        // hole.
        if (outer[comp] == kNoIndex) continue;
        Boundary b;
        b.loops = face_loops(net, cycles[outer[comp]].edges);
        b.path = loops_path(net, b.loops);
        if (b.path.empty()) continue;
        b.box = geom::control_box(b.path);
        b.component = comp;
        b.area = std::abs(cycles[outer[comp]].area);
        b.representative = net.point(start_vertex(net, cycles[first_cycle[comp]].edges[0]));
        boundaries.push_back(std::move(b));
    }

    std::vector<NetworkFace> faces;
    std::vector<const Boundary*> inside;
    for (const Cycle& c : cycles) {
        if (!(c.area > 1e-9)) continue;
        NetworkFace face;
        face.loops = face_loops(net, c.edges);
        if (face.loops.empty()) continue;
        face.path = loops_path(net, face.loops);
        face.area = c.area;
        const std::optional<geom::Rect> box = geom::control_box(face.path);
        inside.clear();
        for (const Boundary& b : boundaries) {
            // A component's own outline surrounds its faces and must not count as a hole in them.
            if (b.component != c.component && odd_winding(face.path, box, b.representative))
                inside.push_back(&b);
        }
        for (const Boundary* hole : inside) {
            // An outline inside another outline is already covered by that hole; adding it too
            // would fill it again under the even-odd rule and subtract its area twice.
            bool nested = std::any_of(inside.begin(), inside.end(), [&](const Boundary* other) {
                return other != hole && odd_winding(other->path, other->box, hole->representative);
            });
            if (nested) continue;
            face.loops.insert(face.loops.end(), hole->loops.begin(), hole->loops.end());
            face.path.els.insert(face.path.els.end(), hole->path.els.begin(), hole->path.els.end());
            face.area -= hole->area;
        }
        faces.push_back(std::move(face));
    }
    return faces;
}

// The smallest face whose path winds oddly around the point.
std::optional<std::size_t> smallest_face_at(const std::vector<NetworkFace>& faces, Point p) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (geom::winding(faces[i].path, p) % 2 == 0) continue;
        if (!best || total_less(faces[i].area, faces[*best].area)) best = i;
    }
    return best;
}

// Sorts the indices within each loop and then the loops, so that the same segments compare equal
// whatever the starting point, direction or order: {{3,1,2},{5,4}} becomes {{1,2,3},{4,5}}. The
// result is for comparing only, as the walking order is lost.
std::vector<SegmentLoop> canonical(const std::vector<SegmentLoop>& loops) {
    std::vector<SegmentLoop> out = loops;
    for (SegmentLoop& l : out)
        std::sort(l.begin(), l.end());
    std::sort(out.begin(), out.end());
    return out;
}

// With several loops the even-odd rule leaves holes empty without depending on the direction in
// which their loops run.
Region region_for(const NetworkFace& face) {
    return Region{face.loops, face.loops.size() > 1 ? WindingRule::evenOdd : WindingRule::nonZero};
}

}  // namespace

std::vector<NetworkFace> vector_network_faces(const VectorNetwork& network) {
    return faces_of(network);
}

std::optional<NetworkFace> fillable_area_at(const VectorNetwork& network, Point point) {
    std::vector<NetworkFace> faces = faces_of(network);
    auto i = smallest_face_at(faces, point);
    if (!i) return std::nullopt;
    return std::move(faces[*i]);
}

// Returns the state the face ends up in, or kPaintBucketMissed with the network untouched when no
// face surrounds the point. The fill mode never empties, the empty mode never fills, and any other
// mode toggles.
std::uint8_t paint_bucket(VectorNetwork& network, double x, double y, std::uint8_t mode) {
    std::vector<NetworkFace> faces = faces_of(network);
    auto hit = smallest_face_at(faces, Point{x, y});
    if (!hit) return kPaintBucketMissed;

    std::vector<std::vector<SegmentLoop>> face_forms;
    face_forms.reserve(faces.size());
    for (const NetworkFace& f : faces)
        face_forms.push_back(canonical(f.loops));
    // Sorted for the binary search in a copy, because `face_forms` must keep the order of `faces`
    // for `hit` to index it.
    std::vector<std::vector<SegmentLoop>> sorted_forms = face_forms;
    std::sort(sorted_forms.begin(), sorted_forms.end());
    // One region that matches no current face, for example after a segment was added across it,
    // causes all regions to be rebuilt.
    bool stale = std::any_of(network.regions.begin(), network.regions.end(), [&](const Region& r) {
        return !std::binary_search(sorted_forms.begin(), sorted_forms.end(), canonical(r.loops));
    });
    if (stale) {
        // Keep what the user saw filled: every face whose inside the old regions painted.
        Path fill = vector_network_fill_path(network);
        bool even_odd = std::any_of(network.regions.begin(), network.regions.end(),
                                    [](const Region& r) { return r.winding == WindingRule::evenOdd; });
        std::vector<Region> rebuilt;
        for (const NetworkFace& f : faces) {
            // One inside point decides for the whole face; a face too thin to yield one is left
            // unfilled.
            auto p = path_interior_point(f.path);
            if (!p) continue;
            int w = geom::winding(fill, *p);
            if (even_odd ? w % 2 != 0 : w != 0) rebuilt.push_back(region_for(f));
        }
        network.regions = std::move(rebuilt);
    }

    const std::vector<SegmentLoop>& target = face_forms[*hit];
    auto matches = [&](const Region& r) { return canonical(r.loops) == target; };
    if (std::any_of(network.regions.begin(), network.regions.end(), matches)) {
        if (mode == kPaintBucketFill) return kPaintBucketFill;
        std::erase_if(network.regions, matches);
        return kPaintBucketEmpty;
    }
    // Regions rebuilt above stay in the network even though the target itself had nothing to
    // empty.
    if (mode == kPaintBucketEmpty) return kPaintBucketEmpty;
    network.regions.push_back(region_for(faces[*hit]));
    return kPaintBucketFill;
}

// Cuts the flattened path with seven horizontal lines and returns the middle of the widest inside
// span. For a 10×10 square with a hole from 3 to 7 both ways, the line at mid-height finds spans
// of 3, while the one near y = 7.001 misses the hole, spans 10 and gives (5, 7.001). None when the
// box is degenerate or no span exceeds 1e-9.
std::optional<Point> path_interior_point(const Path& path) {
    auto box = geom::bounding_box(path);
    if (!box) return std::nullopt;
    const double width = box->width();
    const double height = box->height();
    // Written as !(width > 0) so that NaN is turned away as well.
    if (!(width > 0) || !std::isfinite(width) || !(height > 0) || !std::isfinite(height)) return std::nullopt;
    const Path flat = geom::flatten(path, std::max(width, height) * 0.001);

    std::vector<geom::Line> pieces;
    for (const geom::PathSeg& seg : geom::segments(flat)) {
        if (const auto* l = std::get_if<geom::Line>(&seg)) pieces.push_back(*l);
    }
    std::optional<Point> best;
    double best_width = 1e-9;
    std::vector<double> xs;
    for (double f : {0.5, 0.3, 0.7, 0.15, 0.85, 0.05, 0.95}) {
        // The small shift keeps the line off corners and edges at round fractions of the height,
        // where it would otherwise often run through them.
        const double y = box->y0 + (f + 0.0001234567) * height;
        xs.clear();
        for (const geom::Line& l : pieces) {
            const Point p0 = l.p0;
            const Point p1 = l.p1;
            // The half-open range counts a corner shared by two pieces once when the path passes
            // through it, and leaves out horizontal pieces, so the division below is never by
            // zero.
            if ((p0.y <= y && y < p1.y) || (p1.y <= y && y < p0.y)) {
                double x = p0.x + (p1.x - p0.x) * (y - p0.y) / (p1.y - p0.y);
                if (std::isfinite(x)) xs.push_back(x);
            }
        }
        std::sort(xs.begin(), xs.end(), total_less);
        // Sorted crossings alternate between entering and leaving, so the pairs 0–1, 2–3 and so on
        // are the inside spans by the even-odd rule.
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            const double w = xs[i + 1] - xs[i];
            if (w > best_width) {
                best_width = w;
                best = Point{(xs[i] + xs[i + 1]) / 2, y};
            }
        }
    }
    return best;
}

}  // namespace brendosta::model

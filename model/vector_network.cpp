/*
 * Builds vertex and segment graphs from polylines and drawing paths, repairs graphs whose indices
 * do not fit, and answers questions about them such as handle mirroring, end directions, loop
 * walks and a fingerprint. A path goes element by element through a builder that appends vertices
 * and segments, gathers the segments of the current subpath and keeps them as a loop once the
 * subpath closes; the loops end up together in one region. Handles are stored relative to their
 * own vertex, so the curve queries add the vertex position to get absolute control points. The
 * indices in segments and loops tie everything together, so dropping a segment means renumbering
 * the loops as well.
 */
#include "model/vector_network.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/ascii.h"
#include "base/hash.h"

namespace brendosta::model {

namespace {

using geom::Point;
using geom::Vec2;

using base::ascii_iequal;

bool same_point(Point p, Point q) {
    return std::hypot(p.x - q.x, p.y - q.y) <= kSamePointDistance;
}

// Unit vector of `v` when it is long enough to have a direction.
std::optional<Vec2> direction_of(Vec2 v) {
    // Written as a negated test so that a NaN length is turned away too; `len <= 1e-9` would let
    // it through to the division.
    double len = v.length();
    if (!(len > 1e-9) || !std::isfinite(len)) return std::nullopt;
    return Vec2{v.x / len, v.y / len};
}

// Stands for "no vertex yet" in the builder and for "dropped" while segments are renumbered.
constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

// The walk state of path_to_vector_network.
class PathBuilder {
  public:
    // The previous subpath is settled first, because the check for a closed shape still needs the
    // old `start_` and `current_`. A subpath left open keeps its segments in the network, but its
    // loop is discarded here, so it gets no fill.
    void move_to(Point p) {
        implicit_close();
        loop_.clear();
        start_ = add_vertex(p);
        current_ = start_;
    }

    // The vertex goes in before the segment: `add_vertex` notes the current segment count, which
    // is the index this segment is about to take and the place where a later merge starts looking.
    void segment_to(Point p, Vec2 ta, Vec2 tb) {
        std::uint64_t v = add_vertex(p);
        loop_.push_back(net_.segments.size());
        net_.segments.push_back(Segment{current_, v, ta, tb});
        current_ = v;
    }

    Point current_point() const { return net_.point(current_); }
    bool started() const { return current_ != kNone; }

    // Either welds the end onto the start or adds a straight segment back to it. Three lines
    // ending on the start point, and two lines followed by a close, both give three vertices and
    // three segments. Drawing that goes on without a new move continues from the start vertex,
    // with a fresh loop.
    void close() {
        if (current_ != start_) {
            if (same_point(net_.point(current_), net_.point(start_))) {
                merge_current_into_start();
            } else {
                loop_.push_back(net_.segments.size());
                net_.segments.push_back(Segment{current_, start_, {}, {}});
            }
        }
        finish_loop();
        current_ = start_;
    }

    VectorNetwork finish() && {
        implicit_close();
        if (!loops_.empty()) net_.regions.push_back(Region{std::move(loops_), WindingRule::nonZero});
        return std::move(net_);
    }

  private:
    std::uint64_t add_vertex(Point p) {
        net_.vertices.push_back(new_vertex(p));
        current_first_segment_ = net_.segments.size();
        return net_.vertices.size() - 1;
    }

    // The end vertex sits on the start: re-point the segments ending there and drop it.
    void merge_current_into_start() {
        // Only segments made since the current vertex was appended can name it.
        for (std::size_t i = current_first_segment_; i < net_.segments.size(); ++i) {
            if (net_.segments[i].b == current_) net_.segments[i].b = start_;
        }
        // The vertex can be popped just while it is the last one, since removing it from the
        // middle would shift the indices of those after it.
        if (current_ + 1 == net_.vertices.size()) net_.vertices.pop_back();
    }

    void finish_loop() {
        if (!loop_.empty()) {
            loops_.push_back(std::move(loop_));
            loop_ = {};
        }
    }

    // Closes a subpath that came back to its start without a close element. One segment is not
    // enough, and the end must be the newest vertex so that the merge can drop it. After an
    // explicit close `current_` equals `start_`, so the same loop is not stored twice.
    void implicit_close() {
        if (start_ == kNone || current_ == kNone || current_ == start_) return;
        if (loop_.size() < 2 || current_ + 1 != net_.vertices.size()) return;
        if (!same_point(net_.point(current_), net_.point(start_))) return;
        merge_current_into_start();
        finish_loop();
        current_ = start_;
    }

    VectorNetwork net_;
    std::vector<SegmentLoop> loops_;
    SegmentLoop loop_;
    std::uint64_t start_ = kNone;
    std::uint64_t current_ = kNone;
    std::size_t current_first_segment_ = 0;
};

}  // namespace

// Segment i - 1 joins point i - 1 to point i, and the closing segment gets index n - 1. Four
// closed points give 0-1, 1-2, 2-3, 3-0 and the loop 0, 1, 2, 3. Two points with `closed` set stay
// a single open line.
VectorNetwork vector_network_from_points(std::span<const Point> points, bool closed) {
    VectorNetwork net;
    const std::size_t n = points.size();
    net.vertices.reserve(n);
    for (Point p : points)
        net.vertices.push_back(new_vertex(p));
    for (std::size_t i = 1; i < n; ++i)
        net.segments.push_back(Segment{i - 1, i, {}, {}});
    if (closed && n > 2) {
        net.segments.push_back(Segment{n - 1, 0, {}, {}});
        SegmentLoop loop(n);
        for (std::size_t i = 0; i < n; ++i)
            loop[i] = i;
        net.regions.push_back(Region{{std::move(loop)}, WindingRule::nonZero});
    }
    return net;
}

VectorNetwork path_to_vector_network(const geom::Path& path) {
    PathBuilder b;
    for (const geom::PathEl& el : path.els) {
        if (const auto* m = std::get_if<geom::MoveTo>(&el)) {
            b.move_to(m->p);
            continue;
        }
        if (!b.started()) continue;  // drawing before the first move has no start point
        if (const auto* l = std::get_if<geom::LineTo>(&el)) {
            b.segment_to(l->p, {}, {});
        } else if (const auto* q = std::get_if<geom::QuadTo>(&el)) {
            // Raises the quadratic to a cubic with the same shape: both control points lie two
            // thirds of the way from an end to `c`. From (0,0) over (3,3) to (6,0) they are (2,2)
            // and (4,2), stored as the handles (2,2) and (-2,2).
            Point p0 = b.current_point();
            Point c1 = p0 + (q->c - p0) * (2.0 / 3.0);
            Point c2 = q->p + (q->c - q->p) * (2.0 / 3.0);
            b.segment_to(q->p, c1 - p0, c2 - q->p);
        } else if (const auto* c = std::get_if<geom::CubicTo>(&el)) {
            b.segment_to(c->p, c->c1 - b.current_point(), c->c2 - c->p);
        } else {
            b.close();
        }
    }
    return std::move(b).finish();
}

// Loops are tested against the old numbering before their entries are rewritten. If segment 1 of
// three is dropped, the map is 0, none, 1: a loop 0, 2 becomes 0, 1, while a loop that names
// segment 1 goes as a whole. A region stays even when it has lost its last loop.
void sanitize_vector_network(VectorNetwork& network) {
    const std::size_t nv = network.vertices.size();
    const std::size_t ns = network.segments.size();
    std::vector<std::uint64_t> new_index(ns, kNone);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < ns; ++i) {
        const Segment& s = network.segments[i];
        if (s.a < nv && s.b < nv) new_index[i] = kept++;
    }
    if (kept != ns) {
        std::size_t w = 0;
        for (std::size_t i = 0; i < ns; ++i) {
            if (new_index[i] != kNone) network.segments[w++] = network.segments[i];
        }
        network.segments.resize(w);
    }
    for (Region& region : network.regions) {
        std::erase_if(region.loops, [&](const SegmentLoop& loop) {
            return std::any_of(loop.begin(), loop.end(),
                               [&](std::uint64_t s) { return s >= ns || new_index[s] == kNone; });
        });
        if (kept != ns) {
            for (SegmentLoop& loop : region.loops) {
                for (std::uint64_t& s : loop)
                    s = new_index[s];
            }
        }
    }
}

std::vector<SegmentEnd> segment_ends_at_vertex(const VectorNetwork& network, std::uint64_t vertex) {
    std::vector<SegmentEnd> ends;
    for (std::size_t i = 0; i < network.segments.size(); ++i) {
        const Segment& s = network.segments[i];
        if (s.a == vertex) {
            ends.push_back({i, true});
        } else if (s.b == vertex) {
            ends.push_back({i, false});
        }
    }
    return ends;
}

// A stored setting wins; otherwise the answer is read from the handles, and just when exactly two
// segment ends meet here. The sine limit of 0.001 is the tight one, and the cosine limit rules out
// handles pointing the same way. Lengths count as equal within a millionth of the longer one, or
// of 1 for short handles.
VertexMirroring vertex_mirroring(const VectorNetwork& network, std::uint64_t vertex) {
    if (network.valid_vertex(vertex) && network.vertices[vertex].mirror)
        return *network.vertices[vertex].mirror;
    std::vector<SegmentEnd> ends = segment_ends_at_vertex(network, vertex);
    if (ends.size() != 2) return VertexMirroring::none;
    auto handle = [&](const SegmentEnd& e) {
        const Segment& s = network.segments[e.segment];
        return e.at_start ? s.ta : s.tb;
    };
    Vec2 h1 = handle(ends[0]);
    Vec2 h2 = handle(ends[1]);
    double l1 = h1.length();
    double l2 = h2.length();
    if (l1 < 1e-9 || l2 < 1e-9) return VertexMirroring::none;
    double cos = h1.dot(h2) / (l1 * l2);
    double sin = h1.cross(h2) / (l1 * l2);
    // Written so that a NaN anywhere reads as "not opposite".
    if (!(cos <= -0.999) || !(std::abs(sin) <= 0.001)) return VertexMirroring::none;
    if (std::abs(l1 - l2) <= std::max({l1, l2, 1.0}) * 1e-6) return VertexMirroring::angleAndLength;
    return VertexMirroring::angle;
}

std::optional<VertexMirroring> parse_vertex_mirroring(std::string_view text) {
    for (std::size_t i = 0; i < kVertexMirroringNames.size(); ++i) {
        // The position in the name table is the enum value, so the two must keep the same order.
        if (ascii_iequal(text, kVertexMirroringNames[i])) return static_cast<VertexMirroring>(i);
    }
    return std::nullopt;
}

std::optional<geom::CubicBez> segment_cubic(const VectorNetwork& network, std::uint64_t segment) {
    if (!network.valid_segment_ends(segment)) return std::nullopt;
    const Segment& s = network.segments[segment];
    Point pa = network.point(s.a);
    Point pb = network.point(s.b);
    return geom::CubicBez{pa, pa + s.ta, pb + s.tb, pb};
}

std::optional<Vec2> segment_end_direction(const VectorNetwork& network, std::uint64_t segment,
                                          bool at_start) {
    if (!network.valid_segment_ends(segment)) return std::nullopt;
    const Segment& s = network.segments[segment];
    Point here = network.point(at_start ? s.a : s.b);
    Point there = network.point(at_start ? s.b : s.a);
    Vec2 near = at_start ? s.ta : s.tb;
    Vec2 far = at_start ? s.tb : s.ta;
    // The end's own handle decides if it has a length. Without one the curve leaves towards the
    // other control point, and if that sits on this end as well, along the chord. When the ends
    // coincide too there is no direction to give.
    if (auto d = direction_of(near)) return d;
    if (auto d = direction_of((there + far) - here)) return d;
    return direction_of(there - here);
}

bool has_vertex_stroke_overrides(const VectorNetwork& network, StrokeJoin layer_join) {
    return std::any_of(network.vertices.begin(), network.vertices.end(), [&](const Vertex& v) {
        // A join equal to the layer's changes nothing and is not counted; a cap counts whatever
        // its value.
        return v.cap.has_value() || (v.join.has_value() && *v.join != layer_join);
    });
}

std::vector<OrientedSegment> oriented_loop_segments(const VectorNetwork& network,
                                                    std::span<const std::uint64_t> loop) {
    std::vector<std::uint64_t> valid;
    valid.reserve(loop.size());
    for (std::uint64_t s : loop) {
        if (network.valid_segment(s)) valid.push_back(s);
    }
    std::vector<OrientedSegment> out;
    if (valid.empty()) return out;
    out.reserve(valid.size());
    const Segment& first = network.segments[valid[0]];
    // The walk should leave the first segment at the end it shares with the second. With segments
    // 1-0 and 1-2, vertex 0 is not in the second, so the walk starts at 0 and the first segment is
    // marked reversed.
    std::uint64_t at = first.a;
    if (valid.size() > 1) {
        const Segment& next = network.segments[valid[1]];
        if (first.b != next.a && first.b != next.b) at = first.b;
    }
    for (std::uint64_t i : valid) {
        const Segment& s = network.segments[i];
        if (at == s.a) {
            out.push_back({i, false});
            at = s.b;
        } else if (at == s.b) {
            out.push_back({i, true});
            at = s.a;
        } else {
            // The loop has a gap here: the walk jumps to this segment's a end and goes on
            // forwards.
            out.push_back({i, false});
            at = s.b;
        }
    }
    return out;
}

std::vector<std::uint64_t> region_vertices(const VectorNetwork& network, std::uint64_t region) {
    std::vector<std::uint64_t> out;
    if (region >= network.regions.size()) return out;
    for (const SegmentLoop& loop : network.regions[region].loops) {
        for (std::uint64_t i : loop) {
            if (!network.valid_segment(i)) continue;
            const Segment& s = network.segments[i];
            if (network.valid_vertex(s.a)) out.push_back(s.a);
            if (network.valid_vertex(s.b)) out.push_back(s.b);
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::uint64_t vector_network_hash(const VectorNetwork& network) {
    base::SipHasher13 h(0, 0);
    // Counts are written ahead of their lists, so the loops {0, 1}, {2} and {0}, {1, 2} feed
    // different data although the entries are the same. Order counts as well.
    h.write_u64(network.segments.size());
    for (const Segment& s : network.segments) {
        h.write_u64(s.a);
        h.write_u64(s.b);
    }
    h.write_u64(network.regions.size());
    for (const Region& r : network.regions) {
        h.write_u64(r.loops.size());
        for (const SegmentLoop& loop : r.loops) {
            h.write_u64(loop.size());
            for (std::uint64_t s : loop)
                h.write_u64(s);
        }
    }
    return h.finish();
}

}  // namespace brendosta::model

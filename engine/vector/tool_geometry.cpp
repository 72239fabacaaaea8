/*
 * Finds where an eraser circle cuts a cubic segment, by bisection, and the vector that leads out
 * of a path at an open end. Both are pure functions of their arguments.
 */
#include "engine/vector/tool_geometry.h"

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "base/unicode.h"
#include "geom/bezier.h"
#include "geom/path_ops.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {

// Only `a` and the midpoints are tested, not `b`: when `a` is inside, `b` has to lie outside for
// the returned end to be outside.
double eraser_crossing(const geom::CubicBez& segment, geom::Point centre, double radius, double a, double b) {
    // Slightly less than the radius, so a point on the rim counts as outside despite rounding.
    const double limit = radius * 0.999999999 - 1e-9;
    auto inside = [&](double t) {
        const geom::Point p = geom::eval(segment, t);
        return std::hypot(p.x - centre.x, p.y - centre.y) < limit;
    };
    const bool a_inside = inside(a);
    double lo = a, hi = b;
    for (int i = 0; i < 30; ++i) {
        const double mid = (lo + hi) / 2;
        // `lo` stays on the side of `a`, and `hi` moves only to points on the other side. From [0,
        // 1], 30 halvings leave a bracket of about 1e-9.
        if (inside(mid) == a_inside)
            lo = mid;
        else
            hi = mid;
    }
    return a_inside ? hi : lo;
}

geom::Vec2 open_end_direction(const model::VectorNetwork& network, double length, std::uint64_t vertex,
                              geom::Vec2 fallback) {
    const model::Segment* only = nullptr;
    std::size_t count = 0;
    for (std::size_t i = 0; i < network.segments.size(); ++i) {
        const model::Segment& s = network.segments[i];
        if (!network.valid_segment_ends(i) || (s.a != vertex && s.b != vertex)) continue;
        // Holds the last match, so it is meaningful only when the count ends at 1.
        only = &s;
        ++count;
    }
    if (count == 1 && network.valid_vertex(vertex)) {
        const bool at_start = only->a == vertex;
        const geom::Vec2 handle = at_start ? only->ta : only->tb;
        const double handle_len = std::hypot(handle.x, handle.y);
        // The handle points into the path, so the way out is its opposite: handle (0, 3) with
        // length 2 gives (0, -2).
        if (handle_len > 1e-9) return handle * (-length / handle_len);
        // Without a usable handle, the straight line from the segment's other end to this vertex
        // gives the direction.
        const geom::Vec2 along = network.point(vertex) - network.point(at_start ? only->b : only->a);
        const double along_len = std::hypot(along.x, along.y);
        if (along_len > 1e-9) return along * (length / along_len);
    }
    // Not normalised, so the fallback must be a unit vector for the result to have the given
    // length.
    return fallback * length;
}

}  // namespace brendosta::engine

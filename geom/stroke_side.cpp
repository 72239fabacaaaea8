/*
 * Samples every subpath at the same fraction, keeps the sample nearest the point, and projects the
 * offset onto its normal.
 */
#include "geom/stroke_side.h"

#include <cmath>

namespace brendosta::geom {

std::optional<StrokeSide> stroke_side_at(std::span<const FlatSubpath> subpaths, double t, Point p) {
    std::optional<PolylineSample> best;
    double best_distance = 0;
    for (const FlatSubpath& sub : subpaths) {
        std::optional<PolylineSample> s = sample_polyline_at(sub, t);
        if (!s) continue;
        const double d = std::hypot(p.x - s->point.x, p.y - s->point.y);
        if (!best || d < best_distance) {
            best = s;
            best_distance = d;
        }
    }
    if (!best) return std::nullopt;
    // Offset along the stroke drops out: sample (5, 0), normal (0, 1) and p (7, -3) give -3.
    const double dot = (p.x - best->point.x) * best->normal.x + (p.y - best->point.y) * best->normal.y;
    return StrokeSide{dot >= 0, dot};
}

}  // namespace brendosta::geom

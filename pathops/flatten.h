#pragma once
// Budgeted flattening of outlines into polylines: the point count is known before any memory is taken, so
// callers refuse oversized input up front.

#include <cstddef>
#include <vector>

#include "geom/geom.h"

namespace brendosta::pathops {

struct Polyline {
    std::vector<geom::Point> points;
    bool closed = false;  // a closed polyline ends at its first point
    bool operator==(const Polyline&) const = default;
};

// Uniform parameter steps that keep the chords of the curve within `tolerance` (at least 1).
std::size_t curve_steps(const geom::QuadBez& q, double tolerance);
std::size_t curve_steps(const geom::CubicBez& c, double tolerance);

// The number of points flatten_polylines gives, saturating at SIZE_MAX; cheap (no evaluation).
std::size_t count_flat_points(const geom::Path& path, double tolerance);

// Subpath by subpath: a move starts one, lines and curve chords add points (exact repeats dropped), a close
// adds the start point and marks the polyline closed. Elements before the first move start at (0, 0).
// Polylines of a single point are kept when a line or curve made them (they may carry a round cap).
std::vector<Polyline> flatten_polylines(const geom::Path& path, double tolerance);

}  // namespace brendosta::pathops

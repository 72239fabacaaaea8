#pragma once
// An outline as a curve one can measure and walk: a coordinate check, flattening into polylines with
// cumulative arc lengths, the point and normal at a fraction of a polyline, and the nearest point on one.

#include <cstddef>
#include <optional>
#include <vector>

#include "geom/geom.h"

namespace brendosta::geom {

// Limits of one walk: elements of the path, and steps (moves, lines, closes and flattened points).
inline constexpr std::size_t kMaxWalkElements = 40000;
inline constexpr std::size_t kMaxWalkSteps = 40000;
// Coordinates must be finite and strictly below this in magnitude.
inline constexpr double kMaxPathCoordinate = 1e9;
// Curves are walked along chords within this distance.
inline constexpr double kWalkTolerance = 0.05;

// A flattened subpath: at least two points, each with the arc length from the first (non-decreasing).
struct FlatSubpath {
    std::vector<Point> points;
    std::vector<double> lengths;
    bool closed = false;
    bool operator==(const FlatSubpath&) const = default;

    double total_length() const { return lengths.empty() ? 0.0 : lengths.back(); }
};

// Every coordinate of every element finite and below kMaxPathCoordinate in magnitude.
bool path_coords_valid(const Path& path);

// The subpaths in path order; points closer than 1e-9 to the previous one are dropped. None for an
// invalid path or one past the element or step limits.
std::optional<std::vector<FlatSubpath>> walk_path_elements(const Path& path);

struct PolylineSample {
    Point point;
    Vec2 normal;  // unit, (-dy, dx) of the segment
    bool operator==(const PolylineSample&) const = default;
};
// The point at fraction t (clamped into [0, 1]) of the subpath's length; none for a non-finite t or a
// subpath of no length.
std::optional<PolylineSample> sample_polyline_at(const FlatSubpath& subpath, double t);

struct PolylineNearest {
    double fraction = 0;
    double distance = 0;
    bool operator==(const PolylineNearest&) const = default;
};
// Where the subpath comes closest to p; ties keep the earlier segment.
std::optional<PolylineNearest> nearest_on_polyline(const FlatSubpath& subpath, Point p);

}  // namespace brendosta::geom

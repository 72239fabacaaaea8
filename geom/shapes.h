#pragma once
// Outlines of the parametric layer kinds in the layer's own box (0, 0)-(width, height), y down, and the
// bounds of a layer's corners under a transform. Every function is total: bad numbers are replaced, never
// reported.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "geom/geom.h"

namespace brendosta::geom {

// Every arc of an outline is made of cubics within this distance of the true curve.
inline constexpr double kArcTolerance = 0.01;

// `seed` grown by the image under m of points[begin, end) (the range is cut to the points given). A NaN
// coordinate never replaces a bound already held, and a NaN bound takes the first number that follows.
geom::Rect bounds_of_transformed_points(const geom::Affine& m, std::span<const geom::Point> points,
                                        std::size_t begin, std::size_t end, const geom::Rect& seed);

// Radii top-left, top-right, bottom-right, bottom-left, each cut to half the shorter side; smoothing 0..1.
// Runs clockwise on screen from the top edge just after the top-left corner. Empty when both sides are 0.
geom::Path rounded_rect_path(double width, double height, const std::array<double, 4>& radii,
                             double smoothing);

// Angles in radians from +x toward +y. A sweep of a whole turn gives the full ellipse (no close), followed
// by the inner ellipse reversed when inner > 0 (a ring); otherwise an arc closed through the centre (a pie)
// or back along the inner ellipse (a ring segment).
geom::Path ellipse_arc_path(double width, double height, double start, double sweep, double inner);

// count clamped to 3..120 vertices on the inscribed ellipse, the first at the top centre, clockwise.
std::vector<geom::Point> polygon_points(double width, double height, std::uint32_t count);

// 2 x count (clamped to 3..120) vertices alternating between the inscribed ellipse and the ellipse scaled
// by inner_ratio (0.001..1), the first outer one at the top centre, clockwise.
std::vector<geom::Point> star_points(double width, double height, std::uint32_t count, double inner_ratio);

// A closed path through the points with every corner rounded by one cubic; corners too short or too flat
// to round stay sharp. Fewer than two points give the empty path.
geom::Path rounded_polygon_path(std::span<const geom::Point> points, double radius);

}  // namespace brendosta::geom

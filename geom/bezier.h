#pragma once
// Curve math on single segments: evaluation, derivatives, arc length, portions, bounds, winding, nearest
// points and intersections with lines.

#include <vector>

#include "geom/geom.h"

namespace brendosta::geom {

// Accuracy the document model asks of arc lengths and their inverse.
inline constexpr double kArcLengthAccuracy = 1e-6;

// Point at parameter t (t in [0, 1]; values outside extrapolate the polynomial).
Point eval(const Line& l, double t);
Point eval(const QuadBez& q, double t);
Point eval(const CubicBez& c, double t);
Point eval(const PathSeg& s, double t);

// First derivative with respect to t.
Vec2 deriv(const Line& l, double t);
Vec2 deriv(const QuadBez& q, double t);
Vec2 deriv(const CubicBez& c, double t);
Vec2 deriv(const PathSeg& s, double t);

Point start_point(const PathSeg& s);
Point end_point(const PathSeg& s);

// The same curve as a cubic (degree elevation; exact).
CubicBez to_cubic(const Line& l);
CubicBez to_cubic(const QuadBez& q);
CubicBez to_cubic(const PathSeg& s);

// Arc length within `accuracy` (absolute, in length units).
double arc_length(const Line& l);
double arc_length(const QuadBez& q, double accuracy = kArcLengthAccuracy);
double arc_length(const CubicBez& c, double accuracy = kArcLengthAccuracy);
double arc_length(const PathSeg& s, double accuracy = kArcLengthAccuracy);

// The parameter t whose arc length from the start is `length`, within `accuracy` of that length: 0 for
// a length of 0 or less (or NaN), 1 for a length at or beyond the whole curve.
double inv_arc_length(const CubicBez& c, double length, double accuracy = kArcLengthAccuracy);
double inv_arc_length(const PathSeg& s, double length, double accuracy = kArcLengthAccuracy);

// The portion between parameters t0 and t1 (t1 < t0 gives the reversed portion).
Line subsegment(const Line& l, double t0, double t1);
QuadBez subsegment(const QuadBez& q, double t0, double t1);
CubicBez subsegment(const CubicBez& c, double t0, double t1);
PathSeg subsegment(const PathSeg& s, double t0, double t1);

// Split at t into the parts [0, t] and [t, 1].
std::pair<CubicBez, CubicBez> split(const CubicBez& c, double t);

// The same curve traversed from the end to the start.
PathSeg reversed(const PathSeg& s);

// Tight axis-aligned bounds: the curve's extremes, not its control points.
Rect bounding_box(const Line& l);
Rect bounding_box(const QuadBez& q);
Rect bounding_box(const CubicBez& c);
Rect bounding_box(const PathSeg& s);

// The segment's term of a path's signed area (shoelace sign: +1 for (0,0) (1,0) (1,1) (0,1)); summed over
// a closed subpath it gives that subpath's area.
double signed_area(const PathSeg& s);

// The segment's term of a path's winding number about p: crossings of the ray from p toward +x, +1 where
// the segment runs toward +y, -1 toward -y; half-open in y so shared end points count once. Summed over
// the segments of closed subpaths it gives their winding number (+1 inside a positive-area loop).
int winding(const PathSeg& s, Point p);

// Nearest point of a curve to p: its parameter and squared distance.
struct Nearest {
    double t = 0;
    double distance_sq = 0;
    bool operator==(const Nearest&) const = default;
};
// Within `accuracy` of the true distance for curves; exact for lines.
Nearest nearest(const Line& l, Point p);
Nearest nearest(const QuadBez& q, Point p, double accuracy = 0.01);
Nearest nearest(const CubicBez& c, Point p, double accuracy = 0.01);
Nearest nearest(const PathSeg& s, Point p, double accuracy = 0.01);

// A crossing of a curve with a line: `line_t` along the line (0 at p0, 1 at p1, unbounded),
// `segment_t` along the curve in [0, 1].
struct LineIntersection {
    double line_t = 0;
    double segment_t = 0;
    bool operator==(const LineIntersection&) const = default;
};
// Crossings with the infinite line through l.p0 and l.p1, in ascending curve parameter. A degenerate line
// (p0 == p1) or a curve lying along the line gives none.
std::vector<LineIntersection> intersect_line(const CubicBez& c, const Line& l);
std::vector<LineIntersection> intersect_line(const QuadBez& q, const Line& l);
std::vector<LineIntersection> intersect_line(const Line& s, const Line& l);
std::vector<LineIntersection> intersect_line(const PathSeg& s, const Line& l);

// The segment under an affine map.
Line transformed(const Line& l, const Affine& m);
QuadBez transformed(const QuadBez& q, const Affine& m);
CubicBez transformed(const CubicBez& c, const Affine& m);
PathSeg transformed(const PathSeg& s, const Affine& m);

}  // namespace brendosta::geom

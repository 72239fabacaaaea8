#pragma once
// Elliptical arcs, ellipses and rounded rectangles as cubic Bezier paths.

#include <optional>

#include "geom/geom.h"

namespace brendosta::geom {

// An arc of the ellipse with the given centre and radii, rotated by x_rotation (radians, +x toward +y).
// Angles are in radians on the unrotated ellipse: the point at angle a is
// centre + rotate(x_rotation) (rx cos a, ry sin a); the sweep runs from start_angle, positive toward +y.
struct Arc {
    Point center;
    Vec2 radii;
    double start_angle = 0;
    double sweep_angle = 0;
    double x_rotation = 0;
    bool operator==(const Arc&) const = default;

    Point point_at(double angle) const;
    Point start() const { return point_at(start_angle); }
    Point end() const { return point_at(start_angle + sweep_angle); }
};

// The arc of SVG's endpoint form: from `from` to `to` with radii, x rotation (radians) and the two flags.
// Radii too small to reach are scaled up as SVG does. None when the arc is a straight line (equal end
// points, a zero radius, or non-finite input): draw a line to `to` instead.
struct SvgArc {
    Point from;
    Point to;
    Vec2 radii;
    double x_rotation = 0;
    bool large_arc = false;
    bool sweep = false;
    bool operator==(const SvgArc&) const = default;
};
std::optional<Arc> arc_from_svg(const SvgArc& svg);

// Appends the arc as cubics (no move; the path's current point should be the arc's start) with every
// point within `tolerance` of the true ellipse, a tolerance below 1e-9 of the larger radius counting as
// that. Each cubic spans at most a quarter turn. An arc that leaves the range of doubles appends a line to
// its end instead, or nothing when its end lies outside that range too.
void append_arc(Path& path, const Arc& arc, double tolerance);

// The arc alone: a move to its start, then its cubics.
Path arc_to_path(const Arc& arc, double tolerance);

// A whole ellipse as a closed path of cubics within `tolerance`, starting at angle 0 and turning toward
// +y (positive area for positive radii).
Path ellipse_to_path(Point center, Vec2 radii, double x_rotation, double tolerance);

// Corner radii of a rounded rectangle, top-left first, clockwise on screen.
struct RoundedRectRadii {
    double top_left = 0;
    double top_right = 0;
    double bottom_right = 0;
    double bottom_left = 0;
    bool operator==(const RoundedRectRadii&) const = default;
};

// The rectangle (normalised) with rounded corners as a closed path within `tolerance`, starting at the top
// edge and running toward +x then +y (positive area). Negative or non-finite radii count 0; radii are
// scaled down together so that adjacent corners never overlap. Corners of radius 0 stay sharp.
Path rounded_rect_to_path(const Rect& rect, const RoundedRectRadii& radii, double tolerance);

}  // namespace brendosta::geom

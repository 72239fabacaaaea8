#pragma once
// Transforms and bounds of boxes under them, with fixed rules for non-finite numbers: the measures every
// layer box, layout and handle goes through.

#include "geom/geom.h"

namespace brendosta::geom {

// The x axis of a transform as the user sees it, in degrees: positive counter-clockwise on a y-down
// screen, in (-180, 180], exactly 0 below 1e-9.
double axis_angle_degrees(Vec2 v);

// Axis-aligned bounds of the images of the rectangle's four corners; NaN images are skipped.
Rect transform_rect_bounds(const Rect& r, const Affine& m);

// Bounds of the box (0, 0)-(w, h) under m, folded from the image of (0, 0).
Rect box_bounds(const Affine& m, double w, double h);

// m's linear part with the translation dropped.
inline Affine linear_part(const Affine& m) {
    return {m.a, m.b, m.c, m.d, 0, 0};
}

// The rotation by angle_degrees about (px, py) applied after m, in the parent's space.
Affine rotate_about_point(const Affine& m, double px, double py, double angle_degrees);

// A transform rotated to exactly angle_degrees with unit axes (a mirror kept), placing the centre of the
// box (0, 0)-(w, h) where m put it.
Affine with_absolute_rotation(const Affine& m, double w, double h, double angle_degrees);

// The factors by which a layer's own width and height change when its parent's space is scaled by
// (sx, sy); sx (sy) for an axis of no length or a non-finite quotient.
struct AxisFactors {
    double kx = 1;
    double ky = 1;
    bool operator==(const AxisFactors&) const = default;
};
AxisFactors scaled_axis_lengths(const Affine& m, double sx, double sy);

// Each coordinate 0 when not finite, then clamped into [0, limit]; a limit that is NaN or negative
// counts as 0.
Rect clamp_rect_coords(const Rect& r, double limit);
// Each coordinate 0 when not finite or negative.
Rect sanitize_rect_coords(const Rect& r);

}  // namespace brendosta::geom

#pragma once
// The canvas-space transforms with which the flip and rotate commands act on the selected points of a
// vector being edited, and the rule by which those commands keep to whole layers instead; and the inverse
// of a transform.

#include "geom/geom.h"
#include "json/value.h"

namespace brendosta::engine {

// Parameters that name layers ("ids" or "id" present and not null) always mean the layers.
bool params_name_target_layers(const json::Json& params);

// `frame` maps the points' bounding box (in the layer's units, minimum corner at its origin) onto the
// canvas; (w, h) is the box size. The result maps canvas points to their flipped places: mirrored across
// the box's centre line along the layer's own axis, or the identity when the box is thinner than 1e-9
// along that axis.
geom::Affine flip_points_transform(const geom::Affine& frame, double w, double h, bool horizontal);

// A rotation by angle_degrees (the sign of geom::rotate_about_point) about the box's centre on the canvas.
geom::Affine rotate_points_transform(const geom::Affine& frame, double w, double h, double angle_degrees);

// The inverse through the 2x2 determinant; a singular transform gives non-finite numbers.
geom::Affine affine_inverse(const geom::Affine& m);

}  // namespace brendosta::engine

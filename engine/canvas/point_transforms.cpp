/*
 * Builds the transforms that flip or rotate points about their box, given as a frame plus width
 * and height, and tells whether parameters name layers.
 */
#include "engine/canvas/point_transforms.h"

#include "geom/affine.h"
#include "model/tree.h"

namespace brendosta::engine {

namespace {
constexpr double kThinBox = 1e-9;
}

bool params_name_target_layers(const json::Json& params) {
    if (!params.is_object()) return false;
    for (const char* key : {"ids", "id"}) {
        auto it = params.find(key);
        // A null counts as not given, but an empty list still counts as naming layers.
        if (it != params.end() && !it->is_null()) return true;
    }
    return false;
}

geom::Affine flip_points_transform(const geom::Affine& frame, double w, double h, bool horizontal) {
    geom::Affine local;
    if (horizontal) {
        // Written negated so that a NaN width also gives the identity.
        if (!(w > kThinBox)) return geom::Affine::identity();
        local = {-1, 0, 0, 1, w, 0};
    } else {
        if (!(h > kThinBox)) return geom::Affine::identity();
        local = {1, 0, 0, -1, 0, h};
    }
    // Read right to left: into the box's space, mirror, back out. With width 100, local x 30 lands
    // on 70.
    return frame * local * affine_inverse(frame);
}

geom::Affine rotate_points_transform(const geom::Affine& frame, double w, double h, double angle_degrees) {
    // The box's middle, (w/2, h/2), carried through the frame.
    const double cx = frame.e + frame.a * (w / 2) + frame.c * (h / 2);
    const double cy = frame.f + frame.b * (w / 2) + frame.d * (h / 2);
    return geom::rotate_about_point(geom::Affine::identity(), cx, cy, angle_degrees);
}

geom::Affine affine_inverse(const geom::Affine& m) {
    const double det = m.a * m.d - m.b * m.c;
    const double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
    // Undoes the translation after the linear part: scale 2 with e = 10 gives 0.5 and -5, so 30
    // returns to 10.
    return {ia, ib, ic, id, -(ia * m.e + ic * m.f), -(ib * m.e + id * m.f)};
}

}  // namespace brendosta::engine

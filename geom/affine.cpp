#include "geom/affine.h"

#include <array>
#include <cmath>

#include "geom/shapes.h"

namespace brendosta::geom {

namespace {

constexpr double kDegToNegRad = -0.017453292519943295;
constexpr double kNegRadToDeg = -57.29577951308232;

double coord_or_zero(double v) {
    return std::isfinite(v) ? v : 0.0;
}

}  // namespace

double axis_angle_degrees(Vec2 v) {
    double deg = std::atan2(v.y, v.x) * kNegRadToDeg;
    if (std::fabs(deg) < 1e-9) return 0;
    if (deg <= -180) deg += 360;
    return deg;
}

// The corners folded in one after another here: every tiny layer of a zoomed-out page asks for its box,
// and the loop over a span cost more than the arithmetic.
Rect transform_rect_bounds(const Rect& r, const Affine& m) {
    auto low = [](double p, double q) { return std::isnan(p) ? q : std::isnan(q) ? p : q < p ? q : p; };
    auto high = [](double p, double q) { return std::isnan(p) ? q : std::isnan(q) ? p : q > p ? q : p; };
    const Point first = m.apply(Point{r.x0, r.y0});
    Rect out{first.x, first.y, first.x, first.y};
    for (const Point q :
         {m.apply(Point{r.x1, r.y0}), m.apply(Point{r.x0, r.y1}), m.apply(Point{r.x1, r.y1})}) {
        out.x0 = low(out.x0, q.x);
        out.y0 = low(out.y0, q.y);
        out.x1 = high(out.x1, q.x);
        out.y1 = high(out.y1, q.y);
    }
    return out;
}

Affine rotate_about_point(const Affine& m, double px, double py, double angle_degrees) {
    const double theta = angle_degrees * kDegToNegRad;
    const double cs = std::cos(theta);
    const double sn = std::sin(theta);
    // R's linear part (cs, sn, -sn, cs); its translation keeps p fixed.
    const Affine r{cs, sn, -sn, cs, px - (cs * px - sn * py), py - (sn * px + cs * py)};
    return r * m;
}

Affine with_absolute_rotation(const Affine& m, double w, double h, double angle_degrees) {
    const double theta = angle_degrees * kDegToNegRad;
    const double cs = std::cos(theta);
    const double sn = std::sin(theta);
    const double s = m.b * m.c > m.a * m.d ? -1.0 : 1.0;
    Affine out{cs, sn, -sn * s, cs * s, 0, 0};
    const Point centre{w / 2, h / 2};
    const Point placed = m.apply(centre);
    const Vec2 moved = out.apply(Vec2{centre.x, centre.y});
    out.e = placed.x - moved.x;
    out.f = placed.y - moved.y;
    return out;
}

AxisFactors scaled_axis_lengths(const Affine& m, double sx, double sy) {
    // A negative factor counts as 0: a side pulled past its opposite side (a stretched child in a frame
    // shrunk past it) has no length, and the hypot below would turn the sign into growth.
    if (sx < 0) sx = 0;
    if (sy < 0) sy = 0;
    AxisFactors k{sx, sy};
    const double lx = std::hypot(m.a, m.b);
    if (lx > 1e-12) {
        const double q = std::hypot(m.a * sx, m.b * sy) / lx;
        if (std::isfinite(q)) k.kx = q;
    }
    const double ly = std::hypot(m.c, m.d);
    if (ly > 1e-12) {
        const double q = std::hypot(m.c * sx, m.d * sy) / ly;
        if (std::isfinite(q)) k.ky = q;
    }
    return k;
}

Rect clamp_rect_coords(const Rect& r, double limit) {
    if (!(limit >= 0)) limit = 0;  // NaN or negative: everything collapses onto 0
    auto one = [limit](double v) { return std::fmin(std::fmax(coord_or_zero(v), 0.0), limit); };
    return {one(r.x0), one(r.y0), one(r.x1), one(r.y1)};
}

Rect sanitize_rect_coords(const Rect& r) {
    auto one = [](double v) { return std::isfinite(v) && v > 0 ? v : 0.0; };
    return {one(r.x0), one(r.y0), one(r.x1), one(r.y1)};
}

}  // namespace brendosta::geom

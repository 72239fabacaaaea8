/*
 * Turns a box size and a few parameters into a Path or a list of vertices, sharing no state
 * between calls. Inputs are first made finite and clamped, so the geometry after that needs no
 * error path. Rounded rectangles work in two stages: one function settles the lengths of a corner,
 * the next draws it, and each corner ends where the straight edge to the next begins. Ellipses and
 * pies are arcs turned into cubics, while the polygon and star vertices have the form the
 * corner-rounding function takes.
 */
#include "geom/shapes.h"

#include <algorithm>
#include <cmath>

#include "geom/arc.h"
#include "geom/path_ops.h"

namespace brendosta::geom {

namespace {

using geom::Path;
using geom::Point;
using geom::Vec2;

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegToRad = 0.017453292519943295;

// Keeps the sign, unlike size_or_zero, so a negative polygon width puts the vertices on the
// negative side of the origin.
double finite_or_zero(double v) {
    return std::isfinite(v) ? v : 0.0;
}
double size_or_zero(double v) {
    return std::isfinite(v) && v > 0 ? v : 0.0;
}

// The other operand when one is NaN.
double nan_min(double p, double q) {
    if (std::isnan(p)) return q;
    if (std::isnan(q)) return p;
    return q < p ? q : p;
}
double nan_max(double p, double q) {
    if (std::isnan(p)) return q;
    if (std::isnan(q)) return p;
    return q > p ? q : p;
}

// How one corner of a rounded rectangle is drawn: the circular part of radius r, reaching p along each
// edge, joined to the edges by cubics whose lengths are a, b, c, d.
struct CornerShape {
    double r = 0, p = 0, a = 0, b = 0, c = 0, d = 0;
};

// Lengths for one corner, where limit is the room along each edge. Smoothing gives way before the
// radius does: with radius 20, smoothing 0.6 and limit 25 the corner would need 32, so s drops to
// 25 / 20 - 1 = 0.25 and p becomes 25.
CornerShape corner_shape(double radius, double smoothing, double limit) {
    if (radius <= 0) return {};
    double s = smoothing;
    if (limit < radius * (1 + s)) s = std::min(s, std::max(0.0, limit / radius - 1));
    if (s == 0) {
        const double r = std::min(radius, limit);
        return {r, r, 0, 0, 0, 0};
    }
    // In degrees: theta is the part of the quarter turn left to the circle, alpha the turn made by
    // the cubic on either side. For s = 0.25 they are 67.5 and 11.25; at s = 1 no circular part
    // remains.
    const double theta = 90 * (1 - s);
    const double alpha = 45 * s;
    CornerShape k;
    k.r = std::min(radius, limit);
    k.p = std::min((1 + s) * k.r, limit);
    k.c = k.r * std::tan((90 - theta) / 4 * kDegToRad) * std::cos(alpha * kDegToRad);
    // Equals r (1 - cos alpha), the depth below the edge at which the circle takes over; d / c is
    // the tangent of alpha, so cubic and circle share a direction there.
    k.d = k.c * std::tan(alpha * kDegToRad);
    // Along the edge, p is made up of a + b + c, the arc's chord and d. As a is 2b, the remainder
    // is 3b: for r = 20, p = 25, s = 0.25 it is about 6.97, so b is about 2.32. The floor of 0
    // keeps the handles from turning back.
    k.b = std::max(0.0, (k.p - std::sqrt(2.0) * k.r * std::sin(theta / 2 * kDegToRad) - k.c - k.d) / 3);
    k.a = 2 * k.b;
    return k;
}

// v is the corner point, w the direction of the edge arriving at it, u that of the edge leaving it.
void append_corner(Path& path, Point v, Vec2 w, Vec2 u, const CornerShape& k) {
    if (k.r <= 0) {
        path.line_to(v);
        return;
    }
    const double q = k.p - k.a - k.b - k.c;
    const bool smoothed = k.a + k.b + k.c > 1e-9;
    // With kArcTolerance at 0.01 this admits radii up to about 34.13; larger plain corners go
    // through append_arc.
    if (!smoothed && 1.2 * (k.r / kArcTolerance) <= 4096) {
        // A plain quarter circle that one cubic draws within the tolerance, as the arc code would
        // choose: its arms lie along the edges, so no trigonometry is needed (most corners drawn).
        constexpr double kQuarterArm = 0.5522847498307936;  // 4/3 tan(pi/8)
        const Point from = v - k.r * w, to = v + k.r * u;
        path.line_to(from);
        path.cubic_to(from + kQuarterArm * k.r * w, to - kQuarterArm * k.r * u, to);
        // Each branch must leave the path at distance p along the outgoing edge, because the next
        // corner's first line starts from there.
        path.line_to(v + k.p * u);
        return;
    }
    path.line_to(v - k.p * w);
    Point j = v - k.p * w;
    if (smoothed) {
        j = v - q * w + k.d * u;
        path.cubic_to(v - (k.p - k.a) * w, v - (k.p - k.a - k.b) * w, j);
    }
    const Point centre = v - k.r * w + k.r * u;
    const Point arc_end = v - k.d * w + q * u;
    const double start_angle = std::atan2(j.y - centre.y, j.x - centre.x);
    double sweep = std::atan2(arc_end.y - centre.y, arc_end.x - centre.x) - start_angle;
    // Bring the difference of the two angles into (-pi, pi], so the arc takes the short way. At
    // the top-left corner without smoothing it runs from 180 to -90 degrees: -270 becomes +90.
    if (sweep > kPi) sweep -= kTwoPi;
    if (sweep <= -kPi) sweep += kTwoPi;
    // Full smoothing leaves no circular part, and the two cubics then meet directly.
    if (std::fabs(sweep) > 1e-9) {
        geom::append_arc(path, geom::Arc{centre, {k.r, k.r}, start_angle, sweep, 0}, kArcTolerance);
    }
    if (smoothed) {
        // Mirror image of the entry cubic: the short handle b now comes first and the long one a
        // last.
        path.cubic_to(v + (k.p - k.a - k.b) * u, v + (k.p - k.a) * u, v + k.p * u);
    } else {
        path.line_to(v + k.p * u);
    }
}

// The whole ellipse from angle 0 of its major axis, one turn toward increasing angles, ending exactly
// where it started, without a close.
Path full_ellipse(double rx, double ry, Point centre) {
    // Angle 0 belongs to the longer axis: a tall ellipse starts at its bottom end, a wide one at
    // its right.
    const bool horizontal = rx >= ry;
    const Point start = horizontal ? Point{centre.x + rx, centre.y} : Point{centre.x, centre.y + ry};
    Path path;
    path.move_to(start);
    geom::append_arc(path, geom::Arc{centre, {rx, ry}, horizontal ? 0.0 : kPi / 2, kTwoPi, 0}, kArcTolerance);
    // Overwrite the computed end with the start point, since rounding in the sines and cosines
    // could leave a gap. With only the move in the path there is nothing to correct.
    if (path.els.size() > 1) {
        if (auto* last = std::get_if<geom::CubicTo>(&path.els.back())) last->p = start;
    }
    return path;
}

}  // namespace

geom::Rect bounds_of_transformed_points(const geom::Affine& m, std::span<const geom::Point> points,
                                        std::size_t begin, std::size_t end, const geom::Rect& seed) {
    geom::Rect r = seed;
    // If begin is at or past the cut end, the loop does not run and the seed comes back unchanged.
    end = std::min(end, points.size());
    for (std::size_t i = begin; i < end; ++i) {
        const Point q = m.apply(points[i]);
        r.x0 = nan_min(r.x0, q.x);
        r.y0 = nan_min(r.y0, q.y);
        r.x1 = nan_max(r.x1, q.x);
        r.y1 = nan_max(r.y1, q.y);
    }
    return r;
}

// The point bounds of the corners, in their order, worked out here: layouts ask for a box per child,
// and the loop over a span cost several times the arithmetic.
geom::Rect box_bounds(const geom::Affine& m, double w, double h) {
    // An affine map turns the box into a parallelogram, so its four corners are enough. A NaN in
    // this first one gives way to the first number from the others.
    const Point first = m.apply(Point{0, 0});
    geom::Rect r{first.x, first.y, first.x, first.y};
    for (const Point p : {Point{w, 0}, Point{w, h}, Point{0, h}}) {
        const Point q = m.apply(p);
        r.x0 = nan_min(r.x0, q.x);
        r.y0 = nan_min(r.y0, q.y);
        r.x1 = nan_max(r.x1, q.x);
        r.y1 = nan_max(r.y1, q.y);
    }
    return r;
}

geom::Path rounded_rect_path(double width, double height, const std::array<double, 4>& radii,
                             double smoothing) {
    width = size_or_zero(width);
    height = size_or_zero(height);
    Path path;
    // With just one side 0 the limit below is 0, all radii vanish, and the result is a flat closed
    // outline, not an empty one.
    if (width == 0 && height == 0) return path;
    const double s = std::clamp(finite_or_zero(smoothing), 0.0, 1.0);
    // Half the shorter side for each corner, so two corners on one edge can meet but not overlap.
    const double limit = std::min(width, height) / 2;
    std::array<double, 4> r{};
    for (std::size_t i = 0; i < 4; ++i)
        r[i] = std::min(size_or_zero(radii[i]), limit);
    if (std::all_of(r.begin(), r.end(), [](double v) { return v <= 0; })) {
        path.move_to({0, 0});
        path.line_to({width, 0});
        path.line_to({width, height});
        path.line_to({0, height});
        path.close();
        return path;
    }
    std::array<CornerShape, 4> k;
    for (std::size_t i = 0; i < 4; ++i)
        k[i] = corner_shape(r[i], s, limit);
    // Start past the top-left corner, which is drawn last and ends at this very point.
    path.move_to({k[0].p, 0});
    append_corner(path, {width, 0}, {1, 0}, {0, 1}, k[1]);
    append_corner(path, {width, height}, {0, 1}, {-1, 0}, k[2]);
    append_corner(path, {0, height}, {-1, 0}, {0, -1}, k[3]);
    append_corner(path, {0, 0}, {0, -1}, {1, 0}, k[0]);
    path.close();
    return path;
}

geom::Path ellipse_arc_path(double width, double height, double start, double sweep, double inner) {
    const double rx = size_or_zero(width) / 2;
    const double ry = size_or_zero(height) / 2;
    const Point centre{rx, ry};
    start = finite_or_zero(start);
    sweep = std::clamp(finite_or_zero(sweep), -kTwoPi, kTwoPi);
    inner = std::clamp(finite_or_zero(inner), 0.0, 1.0);

    // The margin catches whole turns that rounding left slightly short. The start angle has no
    // effect on this branch.
    if (std::fabs(sweep) >= kTwoPi - 1e-9) {
        Path path = full_ellipse(rx, ry, centre);
        if (inner > 0) {
            // The hole runs the opposite way, so it stays empty under the nonzero rule as well as
            // the even-odd rule.
            const Path hole = geom::reversed(full_ellipse(inner * rx, inner * ry, centre));
            path.els.insert(path.els.end(), hole.els.begin(), hole.els.end());
        }
        return path;
    }

    Path path;
    // The angle is the ellipse's parameter, not the direction seen from the centre. In a 200 x 100
    // box, pi/4 gives about (170.7, 85.4), which lies at some 26.6 degrees.
    path.move_to({rx + rx * std::cos(start), ry + ry * std::sin(start)});
    geom::append_arc(path, geom::Arc{centre, {rx, ry}, start, sweep, 0}, kArcTolerance);
    const double end = start + sweep;
    if (inner > 0) {
        path.line_to({rx + inner * rx * std::cos(end), ry + inner * ry * std::sin(end)});
        // Back along the inner ellipse from the end angle to the start angle; the close then draws
        // the second straight side.
        geom::append_arc(path, geom::Arc{centre, {inner * rx, inner * ry}, end, -sweep, 0}, kArcTolerance);
    } else {
        path.line_to(centre);
    }
    path.close();
    return path;
}

std::vector<geom::Point> polygon_points(double width, double height, std::uint32_t count) {
    const std::uint32_t n = std::clamp<std::uint32_t>(count, 3, 120);
    const double rx = finite_or_zero(width) / 2;
    const double ry = finite_or_zero(height) / 2;
    std::vector<Point> points;
    points.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        // The quarter turn back puts vertex 0 at the top, as y points down. Four vertices in a 100
        // x 100 box are (50, 0), (100, 50), (50, 100), (0, 50).
        const double phi = i * kTwoPi / n - kPi / 2;
        points.push_back({rx + rx * std::cos(phi), ry + ry * std::sin(phi)});
    }
    return points;
}

std::vector<geom::Point> star_points(double width, double height, std::uint32_t count, double inner_ratio) {
    const std::uint32_t n = std::clamp<std::uint32_t>(count, 3, 120);
    const double rx = finite_or_zero(width) / 2;
    const double ry = finite_or_zero(height) / 2;
    const double ratio = std::clamp(finite_or_zero(inner_ratio), 0.001, 1.0);
    std::vector<Point> points;
    points.reserve(2 * n);
    for (std::uint32_t i = 0; i < 2 * n; ++i) {
        // Half the angular step of the polygon: 5 points give 10 vertices 36 degrees apart, the
        // even ones outer and the odd ones inner.
        const double phi = i * kPi / n - kPi / 2;
        const double k = i % 2 == 0 ? 1.0 : ratio;
        points.push_back({rx + k * rx * std::cos(phi), ry + k * ry * std::sin(phi)});
    }
    return points;
}

geom::Path rounded_polygon_path(std::span<const geom::Point> points, double radius) {
    Path path;
    const std::size_t n = points.size();
    if (n < 2) return path;
    if (!std::isfinite(radius) || radius <= 0) radius = 0;
    if (n == 2 || radius == 0) {
        path.move_to(points[0]);
        for (std::size_t i = 1; i < n; ++i)
            path.line_to(points[i]);
        path.close();
        return path;
    }
    // A move or line plus a cubic for each corner, and the close.
    path.els.reserve(2 * n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const Point e = points[i];
        const Vec2 g = points[(i + n - 1) % n] - e;
        const Vec2 f = points[(i + 1) % n] - e;
        // These defaults leave a corner sharp: its cubic shrinks to the vertex itself.
        Point start = e, c1 = e, c2 = e, end = e;
        const double gl = g.length();
        const double fl = f.length();
        if (gl >= 1e-9 && fl >= 1e-9) {
            const Vec2 gu{g.x / gl, g.y / gl};
            const Vec2 fu{f.x / fl, f.y / fl};
            const double beta = std::acos(std::clamp(gu.dot(fu), -1.0, 1.0));
            // Near 0 the edges fold back and the tangent length below grows without bound; near pi
            // they are already straight.
            if (beta >= 1e-6 && kPi - beta >= 1e-6) {
                // Cutting at most half the shorter edge keeps the roundings at both ends of an
                // edge apart. Where that is less than the tangent length t, the radius shrinks in
                // proportion: a right angle with edges 10 and 30 and radius 8 has t = 8 and h = 5,
                // so cut and r are both 5 and the arm k is about 2.76.
                const double h = std::min(gl, fl) / 2;
                const double t = radius / std::tan(beta / 2);
                const double cut = std::min(h, t);
                const double r = h < t ? radius * h / t : radius;
                const double k = 4.0 / 3.0 * std::tan((kPi - beta) / 4) * r;
                start = e + cut * gu;
                c1 = start - k * gu;
                end = e + cut * fu;
                c2 = end - k * fu;
            }
        }
        if (i == 0) {
            path.move_to(start);
        } else {
            path.line_to(start);
        }
        path.cubic_to(c1, c2, end);
    }
    path.close();
    return path;
}

}  // namespace brendosta::geom

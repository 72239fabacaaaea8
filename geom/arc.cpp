#include "geom/arc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brendosta::geom {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRelativeTolerance = 1e-9;

// Tangent of the unrotated ellipse at angle a, rotated: d/da of point_at.
Vec2 tangent_at(const Arc& arc, double a) {
    double dx = -arc.radii.x * std::sin(a);
    double dy = arc.radii.y * std::cos(a);
    double cr = std::cos(arc.x_rotation);
    double sr = std::sin(arc.x_rotation);
    return {cr * dx - sr * dy, sr * dx + cr * dy};
}

double clean_tolerance(double tolerance) {
    return tolerance > 1e-9 && std::isfinite(tolerance) ? tolerance : 1e-9;
}

// Appends the arc's cubics; the last end point is `end` exactly.
void append_arc_ending(Path& path, const Arc& arc, double tolerance, Point end) {
    double sweep = arc.sweep_angle;
    if (!std::isfinite(sweep) || !std::isfinite(arc.start_angle) || sweep == 0) {
        // An end past the range of doubles is not drawn at all, as below.
        if (std::isfinite(end.x) && std::isfinite(end.y)) path.line_to(end);
        return;
    }
    double r = std::max(std::abs(arc.radii.x), std::abs(arc.radii.y));
    // A cubic per 1/n of a turn strays about 1.1 r / n^6 from the circle; an ellipse is an affine image
    // of a circle, so its largest radius bounds its error the same way. Closer than a billionth of the
    // radius is below any use and would let a few bytes of path data grow into thousands of cubics.
    double tol = std::max(clean_tolerance(tolerance), r * kRelativeTolerance);
    // Divide first: 1.2 r overflows for radii near the largest double.
    double per_turn = std::pow(1.2 * (r / tol), 1.0 / 6);
    double n = std::ceil(std::max(per_turn * std::abs(sweep) / (2 * kPi), std::abs(sweep) / (0.5 * kPi)));
    if (!(n >= 1)) n = 1;
    n = std::min(n, 4096.0);
    double step = sweep / n;
    double arm = 4.0 / 3 * std::tan(step / 4);
    double a0 = arc.start_angle;
    Point p0 = arc.point_at(a0);
    int count = static_cast<int>(n);
    const std::size_t before = path.els.size();
    auto finite = [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    for (int i = 1; i <= count; ++i) {
        double a1 = arc.start_angle + step * i;
        Point p1 = i == count ? end : arc.point_at(a1);
        Point c1 = p0 + tangent_at(arc, a0) * arm;
        Point c2 = p1 - tangent_at(arc, a1) * arm;
        // An ellipse past the range of doubles has no drawable cubics: the line is all that is left, and
        // not even that when the end itself lies past the range.
        if (!finite(c1) || !finite(c2) || !finite(p1)) {
            path.els.resize(before);
            if (finite(end)) path.line_to(end);
            return;
        }
        path.cubic_to(c1, c2, p1);
        a0 = a1;
        p0 = p1;
    }
}

}  // namespace

Point Arc::point_at(double angle) const {
    double x = radii.x * std::cos(angle);
    double y = radii.y * std::sin(angle);
    double cr = std::cos(x_rotation);
    double sr = std::sin(x_rotation);
    return {center.x + cr * x - sr * y, center.y + sr * x + cr * y};
}

std::optional<Arc> arc_from_svg(const SvgArc& svg) {
    // Centre parameterisation of SVG's endpoint arcs, with out-of-range radii scaled up.
    if (svg.from == svg.to) return std::nullopt;
    double rx = std::abs(svg.radii.x);
    double ry = std::abs(svg.radii.y);
    if (!(rx > 0) || !(ry > 0) || !std::isfinite(rx) || !std::isfinite(ry) ||
        !std::isfinite(svg.x_rotation)) {
        return std::nullopt;
    }
    if (!std::isfinite(svg.from.x) || !std::isfinite(svg.from.y) || !std::isfinite(svg.to.x) ||
        !std::isfinite(svg.to.y)) {
        return std::nullopt;
    }
    double cr = std::cos(svg.x_rotation);
    double sr = std::sin(svg.x_rotation);
    // Halves first: the sum and the difference of two large coordinates overflow.
    double hx = svg.from.x * 0.5 - svg.to.x * 0.5;
    double hy = svg.from.y * 0.5 - svg.to.y * 0.5;
    double x1 = cr * hx + sr * hy;
    double y1 = -sr * hx + cr * hy;
    // The half chord on the unit circle: every product below is of terms near 1, where rx^2 ry^2 and its
    // like overflow or underflow at radii far from 1.
    double ex = x1 / rx;
    double ey = y1 / ry;
    double reach = std::hypot(ex, ey);
    if (!std::isfinite(reach)) return std::nullopt;
    // The small arc over a chord negligible against the radii is that chord; solving for it amplifies
    // rounding (into a half turn, or a half ellipse far from both points).
    if (!svg.large_arc && reach < kRelativeTolerance) return std::nullopt;
    if (reach > 1) {
        rx *= reach;
        ry *= reach;
        ex /= reach;
        ey /= reach;
        reach = 1;
    }
    // The centre on the unit circle: off the chord's midpoint by sqrt(1 - reach^2) across the chord.
    double across = std::sqrt(std::max(0.0, (1 - reach) * (1 + reach)));
    if (svg.large_arc == svg.sweep) across = -across;
    double ecx = across * (ey / reach);
    double ecy = -across * (ex / reach);
    double cx1 = rx * ecx;
    double cy1 = ry * ecy;
    Point center{cr * cx1 - sr * cy1 + (svg.from.x * 0.5 + svg.to.x * 0.5),
                 sr * cx1 + cr * cy1 + (svg.from.y * 0.5 + svg.to.y * 0.5)};
    double ux = ex - ecx;
    double uy = ey - ecy;
    double vx = -ex - ecx;
    double vy = -ey - ecy;
    double start = std::atan2(uy, ux);
    double sweep = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    if (!svg.sweep && sweep > 0) sweep -= 2 * kPi;
    if (svg.sweep && sweep < 0) sweep += 2 * kPi;
    if (!std::isfinite(rx) || !std::isfinite(ry)) return std::nullopt;
    Arc arc{center, {rx, ry}, start, sweep, svg.x_rotation};
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(sweep)) return std::nullopt;
    return arc;
}

void append_arc(Path& path, const Arc& arc, double tolerance) {
    append_arc_ending(path, arc, tolerance, arc.end());
}

Path arc_to_path(const Arc& arc, double tolerance) {
    Path path;
    path.move_to(arc.start());
    append_arc(path, arc, tolerance);
    return path;
}

Path ellipse_to_path(Point center, Vec2 radii, double x_rotation, double tolerance) {
    Arc arc{center, radii, 0, 2 * kPi, x_rotation};
    Path path;
    Point start = arc.start();
    path.move_to(start);
    append_arc_ending(path, arc, tolerance, start);
    path.close();
    return path;
}

Path rounded_rect_to_path(const Rect& rect, const RoundedRectRadii& radii, double tolerance) {
    double x0 = std::min(rect.x0, rect.x1);
    double x1 = std::max(rect.x0, rect.x1);
    double y0 = std::min(rect.y0, rect.y1);
    double y1 = std::max(rect.y0, rect.y1);
    auto clean = [](double r) { return r > 0 && std::isfinite(r) ? r : 0.0; };
    double tl = clean(radii.top_left);
    double tr = clean(radii.top_right);
    double br = clean(radii.bottom_right);
    double bl = clean(radii.bottom_left);
    double w = x1 - x0;
    double h = y1 - y0;
    // One common factor keeps the corners' proportions when two of them would overlap on a side.
    double scale = 1;
    auto limit = [&scale](double side, double sum) {
        if (sum > side && sum > 0) scale = std::min(scale, side / sum);
    };
    limit(w, tl + tr);
    limit(w, bl + br);
    limit(h, tl + bl);
    limit(h, tr + br);
    tl *= scale;
    tr *= scale;
    br *= scale;
    bl *= scale;

    Path path;
    auto corner = [&](double r, Point center, double start, Point end) {
        if (r > 0) append_arc_ending(path, Arc{center, {r, r}, start, 0.5 * kPi, 0}, tolerance, end);
    };
    auto line = [&path](Point from, Point to) {
        if (from != to) path.line_to(to);
    };
    Point top_start{x0 + tl, y0};
    path.move_to(top_start);
    line(top_start, {x1 - tr, y0});
    corner(tr, {x1 - tr, y0 + tr}, -0.5 * kPi, {x1, y0 + tr});
    line({x1, y0 + tr}, {x1, y1 - br});
    corner(br, {x1 - br, y1 - br}, 0, {x1 - br, y1});
    line({x1 - br, y1}, {x0 + bl, y1});
    corner(bl, {x0 + bl, y1 - bl}, 0.5 * kPi, {x0, y1 - bl});
    line({x0, y1 - bl}, {x0, y0 + tl});
    corner(tl, {x0 + tl, y0 + tl}, kPi, top_start);
    path.close();
    return path;
}

}  // namespace brendosta::geom

#include "geom/bezier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "base/overloaded.h"
#include "geom/quick_length.h"
#include "geom/roots.h"

namespace brendosta::geom {

namespace {

using base::Overloaded;

double dist(Point a, Point b) {
    return quick_length(b.x - a.x, b.y - a.y);
}
double dist_sq(Point a, Point b) {
    double dx = b.x - a.x;
    double dy = b.y - a.y;
    return dx * dx + dy * dy;
}

// Gauss-Legendre nodes and weights on [-1, 1], 16 points (symmetric pairs).
constexpr std::array<double, 8> kGlX = {0.0950125098376374, 0.2816035507792589, 0.4580167776572274,
                                        0.6178762444026438, 0.7554044083550030, 0.8656312023878318,
                                        0.9445750230732326, 0.9894009349916499};
constexpr std::array<double, 8> kGlW = {0.1894506104550685, 0.1826034150449236, 0.1691565193950025,
                                        0.1495959888165767, 0.1246289712555339, 0.0951585116824928,
                                        0.0622535239386479, 0.0271524594117541};

double gauss_legendre_length(const CubicBez& c) {
    // The derivative about t = 1/2 as m + s n + s^2 q, so each symmetric pair of nodes shares its terms.
    const Vec2 d0 = c.p1 - c.p0, d1 = c.p2 - c.p1, d2 = c.p3 - c.p2;
    const Vec2 m = 0.75 * d0 + 1.5 * d1 + 0.75 * d2;
    const Vec2 n = 3 * (d2 - d0);
    const Vec2 q = 3 * d0 - 6 * d1 + 3 * d2;
    double sum = 0;
    for (std::size_t i = 0; i < kGlX.size(); ++i) {
        const double u = 0.5 * kGlX[i];
        const Vec2 even = m + (u * u) * q, odd = u * n;
        const Vec2 a = even + odd, b = even - odd;
        sum += kGlW[i] * (quick_length(a.x, a.y) + quick_length(b.x, b.y));
    }
    return 0.5 * sum;
}

double cubic_length_rec(const CubicBez& c, double accuracy, int depth) {
    double chord = dist(c.p0, c.p3);
    double poly = dist(c.p0, c.p1) + dist(c.p1, c.p2) + dist(c.p2, c.p3);
    // The length lies between the chord and the control polygon.
    if (poly - chord <= accuracy) return 0.5 * (poly + chord);
    double whole = gauss_legendre_length(c);
    auto [a, b] = split(c, 0.5);
    double la = gauss_legendre_length(a);
    double lb = gauss_legendre_length(b);
    double halves = la + lb;
    if (std::abs(whole - halves) <= accuracy || depth >= 24 || !std::isfinite(halves)) return halves;
    return cubic_length_rec(a, 0.5 * accuracy, depth + 1) + cubic_length_rec(b, 0.5 * accuracy, depth + 1);
}

constexpr double kRelativeFloor = 1e-14;

// The same curve moved so that it starts at the origin (exact where the coordinates are close).
CubicBez relative_to_start(const CubicBez& c) {
    auto rel = [&](Point q) { return Point{q.x - c.p0.x, q.y - c.p0.y}; };
    return {{0, 0}, rel(c.p1), rel(c.p2), rel(c.p3)};
}

double clean_accuracy(double accuracy) {
    return accuracy > 1e-12 ? accuracy : 1e-12;
}

}  // namespace

Point eval(const Line& l, double t) {
    return lerp(l.p0, l.p1, t);
}

Point eval(const QuadBez& q, double t) {
    double mt = 1 - t;
    double a = mt * mt;
    double b = 2 * mt * t;
    double c = t * t;
    return {a * q.p0.x + b * q.p1.x + c * q.p2.x, a * q.p0.y + b * q.p1.y + c * q.p2.y};
}

Point eval(const CubicBez& c, double t) {
    double mt = 1 - t;
    double a = mt * mt * mt;
    double b = 3 * mt * mt * t;
    double d = 3 * mt * t * t;
    double e = t * t * t;
    return {a * c.p0.x + b * c.p1.x + d * c.p2.x + e * c.p3.x,
            a * c.p0.y + b * c.p1.y + d * c.p2.y + e * c.p3.y};
}

Point eval(const PathSeg& s, double t) {
    return std::visit([t](const auto& seg) { return eval(seg, t); }, s);
}

Vec2 deriv(const Line& l, double) {
    return l.p1 - l.p0;
}

Vec2 deriv(const QuadBez& q, double t) {
    double mt = 1 - t;
    return 2 * mt * (q.p1 - q.p0) + 2 * t * (q.p2 - q.p1);
}

Vec2 deriv(const CubicBez& c, double t) {
    double mt = 1 - t;
    return 3 * mt * mt * (c.p1 - c.p0) + 6 * mt * t * (c.p2 - c.p1) + 3 * t * t * (c.p3 - c.p2);
}

Vec2 deriv(const PathSeg& s, double t) {
    return std::visit([t](const auto& seg) { return deriv(seg, t); }, s);
}

Point start_point(const PathSeg& s) {
    return std::visit([](const auto& seg) { return seg.p0; }, s);
}

Point end_point(const PathSeg& s) {
    return std::visit(Overloaded{[](const Line& l) { return l.p1; }, [](const QuadBez& q) { return q.p2; },
                                 [](const CubicBez& c) { return c.p3; }},
                      s);
}

CubicBez to_cubic(const Line& l) {
    return {l.p0, lerp(l.p0, l.p1, 1.0 / 3), lerp(l.p0, l.p1, 2.0 / 3), l.p1};
}

CubicBez to_cubic(const QuadBez& q) {
    return {q.p0, q.p0 + (q.p1 - q.p0) * (2.0 / 3), q.p2 + (q.p1 - q.p2) * (2.0 / 3), q.p2};
}

CubicBez to_cubic(const PathSeg& s) {
    return std::visit(
        Overloaded{[](const Line& l) { return to_cubic(l); }, [](const QuadBez& q) { return to_cubic(q); },
                   [](const CubicBez& c) { return c; }},
        s);
}

double arc_length(const Line& l) {
    return dist(l.p0, l.p1);
}

double arc_length(const QuadBez& q, double accuracy) {
    return arc_length(to_cubic(q), accuracy);
}

double arc_length(const CubicBez& curve, double accuracy) {
    // Measured relative to the first point: far from the origin the halves' control points would be
    // rounded to the spacing of doubles there, and the sum of the pieces drifts from the length.
    const CubicBez c = relative_to_start(curve);
    // What is left of rounding bounds what can be reached; chasing less would split to the depth limit.
    double poly = dist(c.p0, c.p1) + dist(c.p1, c.p2) + dist(c.p2, c.p3);
    accuracy = std::max(clean_accuracy(accuracy), poly * kRelativeFloor);
    // Quadrature converges slowly across a dip of the speed (a cusp at worst); cut the curve where the
    // speed has its extremes so that every dip sits at the end of a piece.
    Vec2 d0 = c.p1 - c.p0;
    Vec2 d1 = 2 * ((c.p2 - c.p1) - d0);
    Vec2 d2 = (c.p3 - c.p0) + 3 * (c.p1 - c.p2);
    Roots cuts = solve_cubic(d0.dot(d1), 2 * d0.dot(d2) + d1.dot(d1), 3 * d1.dot(d2), 2 * d2.dot(d2));
    double total = 0;
    double t0 = 0;
    int pieces = 1;
    for (double t : cuts)
        pieces += t > 1e-9 && t < 1 - 1e-9 ? 1 : 0;
    for (double t : cuts) {
        if (!(t > t0 + 1e-9 && t < 1 - 1e-9)) continue;
        total += cubic_length_rec(subsegment(c, t0, t), accuracy / pieces, 0);
        t0 = t;
    }
    total += cubic_length_rec(t0 == 0 ? c : subsegment(c, t0, 1), accuracy / pieces, 0);
    return total;
}

double arc_length(const PathSeg& s, double accuracy) {
    return std::visit(Overloaded{[](const Line& l) { return arc_length(l); },
                                 [accuracy](const QuadBez& q) { return arc_length(q, accuracy); },
                                 [accuracy](const CubicBez& c) { return arc_length(c, accuracy); }},
                      s);
}

double inv_arc_length(const CubicBez& curve, double length, double accuracy) {
    if (!(length > 0)) return 0;
    // Relative to the start, and no finer than rounding leaves of the curve's size: a stop test below
    // that is never met, and each step would measure to the depth limit.
    const CubicBez c = relative_to_start(curve);
    double poly = dist(c.p0, c.p1) + dist(c.p1, c.p2) + dist(c.p2, c.p3);
    accuracy = std::max(clean_accuracy(accuracy), poly * kRelativeFloor);
    double eval_acc = 0.25 * accuracy;
    double total = arc_length(c, eval_acc);
    if (!(length < total)) return 1;
    // Safeguarded Newton on f(t) = length(0..t) - length, bracketed by [lo, hi]; the length is measured
    // from the bracket's low end so each step only integrates a short piece.
    double lo = 0;
    double hi = 1;
    double len_lo = 0;
    double t = length / total;
    for (int iter = 0; iter < 100; ++iter) {
        double piece = arc_length(subsegment(c, lo, t), eval_acc);
        double f = len_lo + piece - length;
        if (std::abs(f) <= 0.5 * accuracy) return t;
        if (f < 0) {
            lo = t;
            len_lo += piece;
        } else {
            hi = t;
        }
        if (hi - lo <= 1e-15) return t;
        double speed = deriv(c, t).length();
        double next = speed > 0 ? t - f / speed : -1;
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        t = next;
    }
    return t;
}

double inv_arc_length(const PathSeg& s, double length, double accuracy) {
    if (const auto* l = std::get_if<Line>(&s)) {
        if (!(length > 0)) return 0;
        double total = arc_length(*l);
        return length < total ? length / total : 1;
    }
    return inv_arc_length(to_cubic(s), length, accuracy);
}

Line subsegment(const Line& l, double t0, double t1) {
    return {eval(l, t0), eval(l, t1)};
}

QuadBez subsegment(const QuadBez& q, double t0, double t1) {
    if (t0 == 0 && t1 == 1) return q;
    Point p0 = eval(q, t0);
    Point p2 = eval(q, t1);
    Point p1 = p0 + deriv(q, t0) * ((t1 - t0) * 0.5);
    return {p0, p1, p2};
}

CubicBez subsegment(const CubicBez& c, double t0, double t1) {
    if (t0 == 0 && t1 == 1) return c;
    Point p0 = eval(c, t0);
    Point p3 = eval(c, t1);
    double scale = (t1 - t0) * (1.0 / 3);
    Point p1 = p0 + deriv(c, t0) * scale;
    Point p2 = p3 - deriv(c, t1) * scale;
    return {p0, p1, p2, p3};
}

PathSeg subsegment(const PathSeg& s, double t0, double t1) {
    return std::visit([t0, t1](const auto& seg) -> PathSeg { return subsegment(seg, t0, t1); }, s);
}

std::pair<CubicBez, CubicBez> split(const CubicBez& c, double t) {
    // de Casteljau: both halves share the exact split point.
    Point a = lerp(c.p0, c.p1, t);
    Point b = lerp(c.p1, c.p2, t);
    Point d = lerp(c.p2, c.p3, t);
    Point ab = lerp(a, b, t);
    Point bd = lerp(b, d, t);
    Point m = lerp(ab, bd, t);
    return {CubicBez{c.p0, a, ab, m}, CubicBez{m, bd, d, c.p3}};
}

PathSeg reversed(const PathSeg& s) {
    return std::visit(Overloaded{[](const Line& l) -> PathSeg {
                                     return Line{l.p1, l.p0};
                                 },
                                 [](const QuadBez& q) -> PathSeg {
                                     return QuadBez{q.p2, q.p1, q.p0};
                                 },
                                 [](const CubicBez& c) -> PathSeg {
                                     return CubicBez{c.p3, c.p2, c.p1, c.p0};
                                 }},
                      s);
}

Rect bounding_box(const Line& l) {
    return Rect::from_points(l.p0, l.p1);
}

namespace {

// A power of two that brings the largest of the values near 1: differences of values near the largest
// double overflow, and the extremes' parameters do not change under an exact scaling.
double unit_scale(std::initializer_list<double> values) {
    double m = 0;
    for (double v : values)
        m = std::max(m, std::abs(v));
    if (!(m > 0) || !std::isfinite(m)) return 1;
    return std::ldexp(1.0, -std::clamp(std::ilogb(m), -1000, 1000));
}

// A point of the curve kept within its control points' range: evaluating rounds, and at the largest
// doubles rounding past them overflows.
Point within_hull(Point p, std::initializer_list<Point> controls) {
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (Point c : controls) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    if (x0 <= x1) p.x = std::clamp(p.x, x0, x1);
    if (y0 <= y1) p.y = std::clamp(p.y, y0, y1);
    return p;
}

}  // namespace

Rect bounding_box(const QuadBez& q) {
    Rect r = Rect::from_points(q.p0, q.p2);
    // Each axis has at most one extreme, where the derivative vanishes.
    for (int axis = 0; axis < 2; ++axis) {
        double a = axis == 0 ? q.p0.x : q.p0.y;
        double b = axis == 0 ? q.p1.x : q.p1.y;
        double c = axis == 0 ? q.p2.x : q.p2.y;
        const double k = unit_scale({a, b, c});
        a *= k;
        b *= k;
        c *= k;
        double den = a - 2 * b + c;
        if (den == 0) continue;
        double t = (a - b) / den;
        if (t > 0 && t < 1) r = r.union_with(within_hull(eval(q, t), {q.p0, q.p1, q.p2}));
    }
    return r;
}

Rect bounding_box(const CubicBez& c) {
    Rect r = Rect::from_points(c.p0, c.p3);
    for (int axis = 0; axis < 2; ++axis) {
        double v0 = axis == 0 ? c.p0.x : c.p0.y;
        double v1 = axis == 0 ? c.p1.x : c.p1.y;
        double v2 = axis == 0 ? c.p2.x : c.p2.y;
        double v3 = axis == 0 ? c.p3.x : c.p3.y;
        // Control values inside the end values cannot push the curve out.
        double lo = std::min(v0, v3);
        double hi = std::max(v0, v3);
        if (v1 >= lo && v1 <= hi && v2 >= lo && v2 <= hi) continue;
        const double k = unit_scale({v0, v1, v2, v3});
        v0 *= k;
        v1 *= k;
        v2 *= k;
        v3 *= k;
        double a = v1 - v0;
        double b = v2 - v1;
        double d = v3 - v2;
        for (double t : solve_quadratic(a, 2 * (b - a), a - 2 * b + d)) {
            if (t > 0 && t < 1) r = r.union_with(within_hull(eval(c, t), {c.p0, c.p1, c.p2, c.p3}));
        }
    }
    return r;
}

Rect bounding_box(const PathSeg& s) {
    return std::visit([](const auto& seg) { return bounding_box(seg); }, s);
}

double signed_area(const PathSeg& s) {
    return std::visit(Overloaded{[](const Line& l) { return (l.p0.x * l.p1.y - l.p1.x * l.p0.y) * 0.5; },
                                 [](const QuadBez& q) {
                                     return (q.p0.x * (2 * q.p1.y + q.p2.y) + 2 * q.p1.x * (q.p2.y - q.p0.y) -
                                             q.p2.x * (q.p0.y + 2 * q.p1.y)) *
                                            (1.0 / 6);
                                 },
                                 [](const CubicBez& c) {
                                     return (c.p0.x * (6 * c.p1.y + 3 * c.p2.y + c.p3.y) +
                                             3 * (c.p1.x * (-2 * c.p0.y + c.p2.y + c.p3.y) -
                                                  c.p2.x * (c.p0.y + c.p1.y - 2 * c.p3.y)) -
                                             c.p3.x * (c.p0.y + 3 * c.p1.y + 6 * c.p2.y)) *
                                            (1.0 / 20);
                                 }},
                      s);
}

namespace {

int winding_line(Point a, Point b, Point p) {
    if (a.y <= b.y) {
        if (!(p.y >= a.y && p.y < b.y)) return 0;
    } else if (!(p.y >= b.y && p.y < a.y)) {
        return 0;
    }
    // Crossing strictly right of p: sign of the cross product decides the side.
    double cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
    if (a.y < b.y) return cross > 0 ? 1 : 0;
    return cross < 0 ? -1 : 0;
}

// x of the cubic where its y equals py, for t within a y-monotone interval [ta, tb].
double x_at_y(const CubicBez& c, double ta, double tb, double py) {
    double y0 = c.p0.y, y1 = c.p1.y, y2 = c.p2.y, y3 = c.p3.y;
    double k0 = y0 - py;
    double k1 = 3 * (y1 - y0);
    double k2 = 3 * (y0 - 2 * y1 + y2);
    double k3 = y3 - y0 + 3 * (y1 - y2);
    double best_t = -1;
    for (double t : solve_cubic(k0, k1, k2, k3)) {
        if (t >= ta - 1e-9 && t <= tb + 1e-9) {
            best_t = std::clamp(t, ta, tb);
            break;
        }
    }
    if (best_t < 0) {
        // The closed form missed (near-degenerate): bisect, the interval being monotone.
        double lo = ta, hi = tb;
        bool rising = eval(c, tb).y > eval(c, ta).y;
        for (int i = 0; i < 60; ++i) {
            double mid = 0.5 * (lo + hi);
            double y = eval(c, mid).y;
            if ((y < py) == rising) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        best_t = 0.5 * (lo + hi);
    }
    return eval(c, best_t).x;
}

int winding_cubic(const CubicBez& c, Point p) {
    double ymin = std::min({c.p0.y, c.p1.y, c.p2.y, c.p3.y});
    double ymax = std::max({c.p0.y, c.p1.y, c.p2.y, c.p3.y});
    if (p.y < ymin || p.y > ymax) return 0;
    double xmax = std::max({c.p0.x, c.p1.x, c.p2.x, c.p3.x});
    if (p.x >= xmax) return 0;
    // Split into y-monotone pieces at the roots of y'(t).
    double a = c.p1.y - c.p0.y;
    double b = c.p2.y - c.p1.y;
    double d = c.p3.y - c.p2.y;
    double ts[4];
    int n = 0;
    ts[n++] = 0;
    for (double t : solve_quadratic(a, 2 * (b - a), a - 2 * b + d)) {
        if (t > 0 && t < 1 && t > ts[n - 1]) ts[n++] = t;
    }
    ts[n++] = 1;
    double xmin = std::min({c.p0.x, c.p1.x, c.p2.x, c.p3.x});
    int w = 0;
    Point prev = c.p0;
    for (int i = 1; i < n; ++i) {
        Point next = i == n - 1 ? c.p3 : eval(c, ts[i]);
        double ya = prev.y;
        double yb = next.y;
        int dir = 0;
        if (ya < yb && p.y >= ya && p.y < yb) dir = 1;
        if (ya > yb && p.y >= yb && p.y < ya) dir = -1;
        if (dir != 0) {
            if (p.x < xmin || x_at_y(c, ts[i - 1], ts[i], p.y) > p.x) w += dir;
        }
        prev = next;
    }
    return w;
}

}  // namespace

int winding(const PathSeg& s, Point p) {
    return std::visit(Overloaded{[p](const Line& l) { return winding_line(l.p0, l.p1, p); },
                                 [p](const QuadBez& q) { return winding_cubic(to_cubic(q), p); },
                                 [p](const CubicBez& c) { return winding_cubic(c, p); }},
                      s);
}

Nearest nearest(const Line& l, Point p) {
    Vec2 d = l.p1 - l.p0;
    double len_sq = d.dot(d);
    double t = 0;
    if (len_sq > 0) t = std::clamp((p - l.p0).dot(d) / len_sq, 0.0, 1.0);
    return {t, dist_sq(eval(l, t), p)};
}

namespace {

// A lower bound of the distance from p to the curve: its distance to the box around the control points
// aligned with the chord. Unlike an axis-aligned box, it is tight for a flat piece in any direction, so
// pieces near the answer are pruned once they are flat rather than once they are shorter than the
// accuracy.
double hull_distance(const CubicBez& c, Point p) {
    Vec2 d = c.p3 - c.p0;
    double len = d.length();
    Vec2 u = len > 0 && std::isfinite(len) ? Vec2{d.x / len, d.y / len} : Vec2{1, 0};
    Vec2 n{-u.y, u.x};
    double a0 = INFINITY, a1 = -INFINITY, b0 = INFINITY, b1 = -INFINITY;
    for (Point q : {c.p0, c.p1, c.p2, c.p3}) {
        Vec2 r = q - c.p0;
        a0 = std::min(a0, r.dot(u));
        a1 = std::max(a1, r.dot(u));
        b0 = std::min(b0, r.dot(n));
        b1 = std::max(b1, r.dot(n));
    }
    Vec2 r = p - c.p0;
    double pa = r.dot(u);
    double pb = r.dot(n);
    return std::hypot(std::max({a0 - pa, 0.0, pa - a1}), std::max({b0 - pb, 0.0, pb - b1}));
}

// How far the piece is from its chord traversed at uniform speed: the curve's point at any parameter lies
// within 3/4 of this of the chord's point at that parameter, so a projection on the chord names the
// curve's parameter too. (Distance from the chord line alone is not enough: a straight cubic whose
// handles bunch at one end moves along its chord at a very uneven pace.)
double uniform_line_deviation(const CubicBez& c) {
    return std::max(dist(c.p1, lerp(c.p0, c.p3, 1.0 / 3)), dist(c.p2, lerp(c.p0, c.p3, 2.0 / 3)));
}

}  // namespace

Nearest nearest(const CubicBez& c, Point p, double accuracy) {
    Nearest best{0, dist_sq(c.p0, p)};
    double d3 = dist_sq(c.p3, p);
    if (d3 < best.distance_sq) best = {1, d3};
    // Boxes of non-finite points never prune, so the search below would not end: the ends must do.
    double magnitude = 0;
    for (Point q : {c.p0, c.p1, c.p2, c.p3, p}) {
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return best;
        magnitude = std::max({magnitude, std::abs(q.x), std::abs(q.y)});
    }
    // Work relative to p, scaled by a power of two (exact) to coordinates near 1: squared distances and
    // derivatives can then neither overflow, which stops the pruning, nor underflow.
    const double k = magnitude > 0 ? std::ldexp(1.0, -std::clamp(std::ilogb(magnitude), -1000, 1000)) : 1;
    auto rel = [&](Point q) { return Point{q.x * k - p.x * k, q.y * k - p.y * k}; };
    const CubicBez r{rel(c.p0), rel(c.p1), rel(c.p2), rel(c.p3)};
    // An accuracy below the spacing of doubles at the curve's coordinates cannot be met, only chased.
    accuracy = std::max({accuracy > 1e-9 ? accuracy : 1e-9, magnitude * kRelativeFloor}) * k;
    auto length = [](Point q) { return std::hypot(q.x, q.y); };
    double best_d = length(r.p0);
    best = {0, dist_sq(c.p0, p)};
    if (length(r.p3) < best_d) {
        best_d = length(r.p3);
        best = {1, d3};
    }
    auto consider = [&](double t) {
        double d = length(eval(r, t));
        if (d < best_d) {
            best_d = d;
            double unscaled = d / k;
            best = {t, unscaled * unscaled};
        }
    };
    const Point origin{0, 0};
    // Branch and bound: a piece whose control box is no nearer than the best found, less the accuracy,
    // cannot improve the answer by more than the accuracy. The count of pieces is capped as well, so the
    // work stays bounded whatever rounding does to the bound.
    struct Piece {
        CubicBez c;
        double t0, t1;
        int depth;
    };
    Piece stack[64];
    int top = 0;
    stack[top++] = {r, 0, 1, 0};
    for (int visited = 0; top > 0 && visited < 4096; ++visited) {
        Piece piece = stack[--top];
        if (hull_distance(piece.c, origin) >= best_d - accuracy) continue;
        double dev = uniform_line_deviation(piece.c);
        if (dev <= 0.25 * accuracy || piece.depth >= 48 || top >= 62) {
            // Flat enough: project on the chord, then refine with Newton inside the piece.
            Nearest chord = nearest(Line{piece.c.p0, piece.c.p3}, origin);
            double t = piece.t0 + chord.t * (piece.t1 - piece.t0);
            consider(t);
            for (int i = 0; i < 4; ++i) {
                Vec2 d1 = deriv(r, t);
                double mt = 1 - t;
                Vec2 d2 = 6 * mt * ((r.p2 - r.p1) - (r.p1 - r.p0)) + 6 * t * ((r.p3 - r.p2) - (r.p2 - r.p1));
                Vec2 q = eval(r, t) - origin;
                double f = q.dot(d1);
                double df = d1.dot(d1) + q.dot(d2);
                if (!(df > 0) || !std::isfinite(f / df)) break;
                t = std::clamp(t - f / df, piece.t0, piece.t1);
                consider(t);
            }
            continue;
        }
        auto [a, b] = split(piece.c, 0.5);
        double tm = 0.5 * (piece.t0 + piece.t1);
        Piece pa{a, piece.t0, tm, piece.depth + 1};
        Piece pb{b, tm, piece.t1, piece.depth + 1};
        // Visit the nearer half first so the bound tightens early.
        if (hull_distance(a, origin) <= hull_distance(b, origin)) {
            stack[top++] = pb;
            stack[top++] = pa;
        } else {
            stack[top++] = pa;
            stack[top++] = pb;
        }
    }
    return best;
}

Nearest nearest(const QuadBez& q, Point p, double accuracy) {
    return nearest(to_cubic(q), p, accuracy);
}

Nearest nearest(const PathSeg& s, Point p, double accuracy) {
    return std::visit(Overloaded{[p](const Line& l) { return nearest(l, p); },
                                 [p, accuracy](const QuadBez& q) { return nearest(q, p, accuracy); },
                                 [p, accuracy](const CubicBez& c) { return nearest(c, p, accuracy); }},
                      s);
}

namespace {

std::vector<LineIntersection> finish_hits(const Roots& roots, const Line& l, const auto& seg) {
    std::vector<LineIntersection> hits;
    Vec2 dir = l.p1 - l.p0;
    double len_sq = dir.dot(dir);
    for (double t : roots) {
        if (t < -1e-12 || t > 1 + 1e-12) continue;
        t = std::clamp(t, 0.0, 1.0);
        if (!hits.empty() && t - hits.back().segment_t <= 1e-12) continue;
        double u = (eval(seg, t) - l.p0).dot(dir) / len_sq;
        hits.push_back({u, t});
    }
    return hits;
}

}  // namespace

std::vector<LineIntersection> intersect_line(const CubicBez& c, const Line& l) {
    Vec2 dir = l.p1 - l.p0;
    if (dir.x == 0 && dir.y == 0) return {};
    // Power basis of the curve, each coefficient crossed with the line's direction.
    Vec2 a0 = c.p0 - l.p0;
    Vec2 a1 = 3 * (c.p1 - c.p0);
    Vec2 a2 = 3 * ((c.p2 - c.p1) - (c.p1 - c.p0));
    Vec2 a3 = (c.p3 - c.p0) + 3 * (c.p1 - c.p2);
    Roots roots = solve_cubic(a0.cross(dir), a1.cross(dir), a2.cross(dir), a3.cross(dir));
    return finish_hits(roots, l, c);
}

std::vector<LineIntersection> intersect_line(const QuadBez& q, const Line& l) {
    Vec2 dir = l.p1 - l.p0;
    if (dir.x == 0 && dir.y == 0) return {};
    Vec2 a0 = q.p0 - l.p0;
    Vec2 a1 = 2 * (q.p1 - q.p0);
    Vec2 a2 = (q.p2 - q.p1) - (q.p1 - q.p0);
    Roots roots = solve_quadratic(a0.cross(dir), a1.cross(dir), a2.cross(dir));
    return finish_hits(roots, l, q);
}

std::vector<LineIntersection> intersect_line(const Line& s, const Line& l) {
    Vec2 dir = l.p1 - l.p0;
    if (dir.x == 0 && dir.y == 0) return {};
    Roots roots = solve_linear((s.p0 - l.p0).cross(dir), (s.p1 - s.p0).cross(dir));
    return finish_hits(roots, l, s);
}

std::vector<LineIntersection> intersect_line(const PathSeg& s, const Line& l) {
    return std::visit([&l](const auto& seg) { return intersect_line(seg, l); }, s);
}

Line transformed(const Line& l, const Affine& m) {
    return {m.apply(l.p0), m.apply(l.p1)};
}
QuadBez transformed(const QuadBez& q, const Affine& m) {
    return {m.apply(q.p0), m.apply(q.p1), m.apply(q.p2)};
}
CubicBez transformed(const CubicBez& c, const Affine& m) {
    return {m.apply(c.p0), m.apply(c.p1), m.apply(c.p2), m.apply(c.p3)};
}
PathSeg transformed(const PathSeg& s, const Affine& m) {
    return std::visit([&m](const auto& seg) -> PathSeg { return transformed(seg, m); }, s);
}

}  // namespace brendosta::geom

/*
 * Turns paths into polylines by cutting each curve into uniform parameter steps, as many as its
 * second differences and the tolerance call for. Counting and flattening both take that number
 * from curve_steps, so a caller can weigh the cost before points are stored. Both walk the
 * elements with a running current point, since a curve element holds its later control points but
 * not its start. The flattener builds one polyline at a time and hands it over at a move, a close
 * or the path's end.
 */
#include "pathops/flatten.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "geom/bezier.h"

namespace brendosta::pathops {

namespace {

constexpr double kMaxSteps = 1 << 24;

// Solves factor * second_difference / n^2 = tolerance for n. The factor is the 1/8 of the chord
// bound times 2 for a quadratic and times 6 for a cubic. A quadratic with second difference 4 at
// tolerance 0.01 takes sqrt(0.25 * 4 / 0.01) = 10 steps.
std::size_t steps_for(double second_difference, double factor, double tolerance) {
    const double tol = tolerance > 1e-12 ? tolerance : 1e-12;
    const double n = std::ceil(std::sqrt(factor * second_difference / tol));
    if (!(n >= 1)) return 1;  // NaN too
    // The cap comes before the cast, since converting an infinite or too large double to an
    // integer is undefined.
    return static_cast<std::size_t>(std::min(n, kMaxSteps));
}

double norm(geom::Vec2 v) {
    return std::hypot(v.x, v.y);
}

// Compares before adding, as a wrapped sum would look small and pass a budget check.
std::size_t saturating_add(std::size_t a, std::size_t b) {
    return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max() : a + b;
}

}  // namespace

// A chord of a curve with second derivative bounded by B deviates at most B / (8 n^2).
std::size_t curve_steps(const geom::QuadBez& q, double tolerance) {
    const geom::Vec2 dd{q.p0.x - 2 * q.p1.x + q.p2.x, q.p0.y - 2 * q.p1.y + q.p2.y};
    return steps_for(norm(dd), 0.25, tolerance);
}

std::size_t curve_steps(const geom::CubicBez& c, double tolerance) {
    // A cubic's second derivative runs linearly between six times these two differences, so the
    // larger one bounds it.
    const geom::Vec2 d1{c.p0.x - 2 * c.p1.x + c.p2.x, c.p0.y - 2 * c.p1.y + c.p2.y};
    const geom::Vec2 d2{c.p1.x - 2 * c.p2.x + c.p3.x, c.p1.y - 2 * c.p2.y + c.p3.y};
    return steps_for(std::max(norm(d1), norm(d2)), 0.75, tolerance);
}

std::size_t count_flat_points(const geom::Path& path, double tolerance) {
    std::size_t count = 0;
    geom::Point current;
    for (const geom::PathEl& el : path.els) {
        if (const auto* q = std::get_if<geom::QuadTo>(&el)) {
            count = saturating_add(count, curve_steps(geom::QuadBez{current, q->c, q->p}, tolerance));
            current = q->p;
        } else if (const auto* c = std::get_if<geom::CubicTo>(&el)) {
            count =
                saturating_add(count, curve_steps(geom::CubicBez{current, c->c1, c->c2, c->p}, tolerance));
            current = c->p;
        } else {
            count = saturating_add(count, 1);
            if (const auto* m = std::get_if<geom::MoveTo>(&el)) current = m->p;
            if (const auto* l = std::get_if<geom::LineTo>(&el)) current = l->p;
        }
    }
    // A close may add the start point; a line before the first move adds the origin.
    return saturating_add(count, 1);
}

std::vector<Polyline> flatten_polylines(const geom::Path& path, double tolerance) {
    std::vector<Polyline> out;
    Polyline building;
    bool drawn = false;  // a lone move draws nothing
    geom::Point start;
    geom::Point current;
    // A zero-length line adds no second point but still sets drawn, which lets finish keep a
    // single-point polyline.
    auto add = [&](geom::Point p) {
        if (building.points.empty()) building.points.push_back(current);
        if (!(building.points.back() == p)) building.points.push_back(p);
        drawn = true;
    };
    auto finish = [&](bool closed) {
        if (building.points.size() >= 2 || (drawn && !building.points.empty())) {
            building.closed = closed;
            out.push_back(std::move(building));
        }
        building = Polyline{};
        drawn = false;
    };
    for (const geom::PathEl& el : path.els) {
        // The cases follow the variant's order: move, line, quadratic, cubic, with close as the
        // default.
        switch (el.index()) {
            case 0:
                finish(false);
                start = current = std::get<geom::MoveTo>(el).p;
                building.points.push_back(current);
                break;
            case 1: {
                const geom::Point p = std::get<geom::LineTo>(el).p;
                add(p);
                current = p;
                break;
            }
            case 2: {
                const auto& e = std::get<geom::QuadTo>(el);
                const geom::QuadBez q{current, e.c, e.p};
                const std::size_t n = curve_steps(q, tolerance);
                if (building.points.empty()) building.points.push_back(current);
                // Stops short of n: the end point comes from the element itself, free of
                // evaluation rounding.
                for (std::size_t i = 1; i < n; ++i)
                    add(geom::eval(q, static_cast<double>(i) / n));
                add(e.p);
                current = e.p;
                break;
            }
            case 3: {
                const auto& e = std::get<geom::CubicTo>(el);
                const geom::CubicBez c{current, e.c1, e.c2, e.p};
                const std::size_t n = curve_steps(c, tolerance);
                if (building.points.empty()) building.points.push_back(current);
                for (std::size_t i = 1; i < n; ++i)
                    add(geom::eval(c, static_cast<double>(i) / n));
                add(e.p);
                current = e.p;
                break;
            }
            default:
                // Empty after a previous close, so a second close in a row adds nothing.
                if (!building.points.empty()) {
                    add(start);
                    finish(true);
                }
                // A line that follows without a move goes on from the subpath's start.
                current = start;
                break;
        }
    }
    finish(false);
    return out;
}

}  // namespace brendosta::pathops

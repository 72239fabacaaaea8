/*
 * Evaluates an easing at a progress value and works out how many seconds its animation lasts. A
 * progress value is settled into 0..1 first, then springs, custom Beziers and the polynomial
 * presets are tried in that order. Springs take their numbers from one shared calculation, so the
 * settle time that stretches progress into seconds is the same one reported as the duration.
 * Nothing here keeps state between calls.
 */
#include "model/easing.h"

#include <algorithm>
#include <cmath>

namespace brendosta::model {
namespace {

double settle_progress(double t) {
    if (!std::isfinite(t)) return 1;
    return std::clamp(t, 0.0, 1.0);
}

// The finite test comes first because std::clamp hands NaN back unchanged. An infinity also
// becomes the fallback, not the nearer bound.
double settle_or(double v, double fallback, double lo, double hi) {
    return std::clamp(std::isfinite(v) ? v : fallback, lo, hi);
}

// Bisects for the curve parameter whose x equals t, then evaluates y there. This needs x to rise
// steadily, which holds because x1 and x2 are kept within 0..1; y1 and y2 may lie outside that
// range, so the result can overshoot.
double bezier_at(const CustomBezier& curve, double t) {
    const double x1 = settle_or(curve.x1, 0.42, 0, 1);
    const double x2 = settle_or(curve.x2, 0.58, 0, 1);
    const double y1 = settle_or(curve.y1, 0, -10, 10);
    const double y2 = settle_or(curve.y2, 1, -10, 10);
    double lo = 0;
    double hi = 1;
    for (int i = 0; i < kBezierBisectionSteps; ++i) {
        const double mid = (lo + hi) / 2;
        const double m = 1 - mid;
        const double x = mid * mid * mid + 3 * mid * (m * m) * x1 + 3 * (mid * mid) * m * x2;
        if (t > x)
            lo = mid;
        else
            hi = mid;
    }
    const double s = (lo + hi) / 2;
    const double r = 1 - s;
    return s * s * s + 3 * s * (r * r) * y1 + 3 * (s * s) * r * y2;
}

struct SpringShape {
    double omega = 0;
    double zeta = 0;
    double settle = 10;
};

SpringShape spring_shape(const CustomSpring& raw) {
    const CustomSpring p = settle_spring(raw);
    SpringShape shape;
    shape.omega = std::sqrt(p.stiffness / p.mass);
    shape.zeta = p.damping / (2 * std::sqrt(p.stiffness * p.mass));
    const bool under = shape.zeta < 1;
    const double rate = under ? shape.zeta * shape.omega
                              : shape.omega / (shape.zeta + std::sqrt(shape.zeta * shape.zeta - 1));
    double settle = 10;
    // Without damping the rate is 0, so the division is skipped and the 10 s limit stands.
    if (rate > 0.000001) settle = std::clamp((under ? 6.9 : 9.2) / rate, 0.05, 10.0);
    shape.settle = std::isfinite(settle) ? settle : 10;
    return shape;
}

double spring_at(const CustomSpring& spring, double t) {
    // At the settle time a small remainder of the motion is still left, so the end is returned
    // exactly.
    if (t == 1) return 1;
    const SpringShape s = spring_shape(spring);
    const double tau = t * s.settle;
    const double w = s.omega;
    const double z = s.zeta;
    double x;
    if (z < 1) {
        const double wd = w * std::sqrt(1 - z * z);
        x = std::exp(-z * w * tau) * (std::cos(wd * tau) + (z * w / wd) * std::sin(wd * tau));
    } else if (std::abs(z - 1) < 0.000000001) {
        // At zeta 1 both decay roots coincide, and the general formula below would divide zero by
        // zero.
        x = std::exp(-w * tau) * (1 + w * tau);
    } else {
        const double g = z + std::sqrt(z * z - 1);
        const double r1 = -w / g;
        const double r2 = -w * g;
        x = (r2 * std::exp(r1 * tau) - r1 * std::exp(r2 * tau)) / (r2 - r1);
    }
    // x is the distance still to go, 1 at the start; an underdamped spring makes it negative,
    // which carries the result past 1.
    const double v = 1 - x;
    return std::isfinite(v) ? v : 1;
}

}  // namespace

CustomSpring settle_spring(const CustomSpring& spring) {
    CustomSpring p;
    p.mass = std::isfinite(spring.mass) && spring.mass >= 0.01 ? std::min(spring.mass, 10000.0) : 1;
    p.stiffness = std::isfinite(spring.stiffness) && spring.stiffness >= 0.01
                      ? std::min(spring.stiffness, 1000000.0)
                      : 100;
    p.damping =
        std::isfinite(spring.damping) && spring.damping >= 0 ? std::min(spring.damping, 1000000.0) : 15;
    return p;
}

double spring_settle_time_s(const CustomSpring& spring) {
    return spring_shape(spring).settle;
}

std::optional<CustomSpring> easing_spring(const Easing& easing) {
    // The case numbers are positions in the Easing variant, here and in ease_at, so reordering its
    // alternatives means renumbering both switches.
    switch (easing.index()) {
        case 7:
            return CustomSpring{1, 100, 15};  // gentle
        case 8:
            return CustomSpring{1, 300, 20};  // quick
        case 9:
            return CustomSpring{1, 600, 15};  // bouncy
        case 10:
            return CustomSpring{1, 80, 20};  // slow
        case 12:
            return std::get<CustomSpring>(easing);
        default:
            return std::nullopt;
    }
}

double ease_at(const Easing& easing, double t) {
    t = settle_progress(t);
    if (const auto spring = easing_spring(easing)) return spring_at(*spring, t);
    if (const auto* curve = std::get_if<CustomBezier>(&easing)) return bezier_at(*curve, t);
    // The back curves' constants do not sum to exactly 1 in floating point; the ends are promised.
    if (t == 0) return 0;
    if (t == 1) return 1;
    switch (easing.index()) {
        case 1:
            return t * t * t;  // easeIn
        case 2: {              // easeOut
            const double u = 1 - t;
            return 1 - u * u * u;
        }
        case 3: {  // easeInOut
            // Both halves meet at 0.5: the first gives 4 * 0.125, the second has u = 1 and gives 1
            // - 1 / 2.
            if (t < 0.5) return 4 * (t * t * t);
            const double u = 2 - 2 * t;
            return 1 - u * u * u / 2;
        }
        case 4:
            // Dips below 0 before rising; t = 0.5 gives about -0.088.
            return 2.70158 * (t * t * t) - 1.70158 * (t * t);  // easeInBack
        case 5: {                                              // easeOutBack
            const double u = t - 1;
            return 1 + 2.70158 * (u * u * u) + 1.70158 * (u * u);
        }
        case 6: {  // easeInOutBack
            if (t < 0.5) return (2 * t) * (2 * t) * (7.189819 * t - 2.5949095) / 2;
            const double v = 2 * t - 2;
            return ((3.5949095 * v + 2.5949095) * (v * v) + 2) / 2;
        }
        default:
            return t;  // linear
    }
}

double easing_duration_s(const Easing& easing, std::uint32_t duration_ms) {
    if (const auto spring = easing_spring(easing)) return spring_settle_time_s(*spring);
    return duration_ms / 1000.0;
}

}  // namespace brendosta::model

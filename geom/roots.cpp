#include "geom/roots.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace brendosta::geom {

namespace {

void push(Roots& r, double x) {
    if (std::isfinite(x) && r.n < 3) r.v[r.n++] = x;
}

void sort_unique(Roots& r) {
    std::sort(r.v, r.v + r.n);
    int w = 0;
    for (int i = 0; i < r.n; ++i) {
        if (w == 0 || r.v[i] != r.v[w - 1]) r.v[w++] = r.v[i];
    }
    r.n = w;
}

}  // namespace

Roots solve_linear(double c0, double c1) {
    Roots r;
    if (c1 != 0) push(r, -c0 / c1);
    return r;
}

Roots solve_quadratic(double c0, double c1, double c2) {
    Roots r;
    double sc0 = c0 / c2;
    double sc1 = c1 / c2;
    if (!std::isfinite(sc0) || !std::isfinite(sc1)) {
        // The quadratic term is negligible next to the others.
        return solve_linear(c0, c1);
    }
    double disc = c1 * c1 - 4 * c2 * c0;
    if (!std::isfinite(disc)) {
        // Work on the scaled form when the products overflow.
        disc = sc1 * sc1 - 4 * sc0;
        if (disc < 0) return r;
        double q = -0.5 * (sc1 + std::copysign(std::sqrt(disc), sc1));
        push(r, q);
        if (q != 0) push(r, sc0 / q);
        sort_unique(r);
        return r;
    }
    if (disc < 0) return r;
    if (disc == 0) {
        push(r, -0.5 * c1 / c2);
        return r;
    }
    double q = -0.5 * (c1 + std::copysign(std::sqrt(disc), c1));
    push(r, q / c2);
    if (q != 0) push(r, c0 / q);
    sort_unique(r);
    return r;
}

namespace {

struct Cubic {
    double c0, c1, c2, c3;
    double at(double x) const { return ((c3 * x + c2) * x + c1) * x + c0; }
    double slope(double x) const { return (3 * c3 * x + 2 * c2) * x + c1; }
    // Bound on the rounding error of at(x).
    double error_at(double x) const {
        double a = std::abs(x);
        return 8 * std::numeric_limits<double>::epsilon() *
               (((std::abs(c3) * a + std::abs(c2)) * a + std::abs(c1)) * a + std::abs(c0));
    }
};

// Cardano's and Viete's roots: close, and cheap, but poor when the leading coefficient is small.
Roots closed_form(const Cubic& p) {
    Roots r;
    double a = p.c2 / p.c3;
    double b = p.c1 / p.c3;
    double c = p.c0 / p.c3;
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) return r;
    // x^3 + a x^2 + b x + c, depressed with x = y - a/3.
    double q = (a * a - 3 * b) / 9;
    double rr = (2 * a * a * a - 9 * a * b + 27 * c) / 54;
    double q3 = q * q * q;
    double shift = a / 3;
    if (rr * rr < q3) {
        double theta = std::acos(std::clamp(rr / std::sqrt(q3), -1.0, 1.0));
        double m = -2 * std::sqrt(q);
        push(r, m * std::cos(theta / 3) - shift);
        push(r, m * std::cos((theta + 2 * std::numbers::pi) / 3) - shift);
        push(r, m * std::cos((theta - 2 * std::numbers::pi) / 3) - shift);
    } else {
        double A = -std::copysign(std::cbrt(std::abs(rr) + std::sqrt(rr * rr - q3)), rr);
        double B = A != 0 ? q / A : 0;
        push(r, A + B - shift);
    }
    return r;
}

// Halfway between lo and hi, in magnitude when the two lie orders apart on one side of zero, so that a
// wide bracket shrinks to the root's scale in few steps.
double bisect(double lo, double hi) {
    constexpr double kTiny = std::numeric_limits<double>::min();
    if (lo >= 0 && hi > 4 * lo) return std::sqrt(std::max(lo, kTiny)) * std::sqrt(hi);
    if (hi <= 0 && lo < 4 * hi) return -std::sqrt(std::max(-hi, kTiny)) * std::sqrt(-lo);
    if (lo < 0 && hi > 0 && (hi > -4 * lo || -lo > 4 * hi)) return 0;
    return lo + 0.5 * (hi - lo);
}

// The root in [lo, hi], where the cubic is monotone and f(lo), f(hi) have opposite signs: Newton's
// method, falling back to bisection whenever a step leaves the bracket.
double bracketed_root(const Cubic& p, double lo, double hi, const Roots& guesses) {
    const bool rising = p.at(hi) > 0;
    double x = 0;
    bool guessed = false;
    for (double g : guesses) {
        if (g > lo && g < hi) {
            x = g;
            guessed = true;
        }
    }
    if (!guessed) x = bisect(lo, hi);
    for (int i = 0; i < 200; ++i) {
        double f = p.at(x);
        // Zero within rounding: no step can do better.
        if (std::abs(f) <= p.error_at(x)) return x;
        if ((f > 0) == rising) {
            hi = x;
        } else {
            lo = x;
        }
        double df = p.slope(x);
        double next = df != 0 ? x - f / df : lo;
        if (!(next > lo && next < hi)) next = bisect(lo, hi);
        if (next == x || next <= lo || next >= hi) break;
        x = next;
    }
    return x;
}

}  // namespace

Roots solve_cubic(double c0, double c1, double c2, double c3) {
    Roots r;
    if (!std::isfinite(c0) || !std::isfinite(c1) || !std::isfinite(c2) || !std::isfinite(c3)) return r;
    if (c3 == 0) return solve_quadratic(c0, c1, c2);
    double big = std::max({std::abs(c0), std::abs(c1), std::abs(c2), std::abs(c3)});
    if (big == 0) return r;
    // Scale by a power of two (exactly) so that the largest coefficient is about 1: nothing overflows
    // below, and the degree drops only when the leading term is lost against the others.
    int e = 0;
    std::frexp(big, &e);
    Cubic p{std::ldexp(c0, -e), std::ldexp(c1, -e), std::ldexp(c2, -e), std::ldexp(c3, -e)};
    // No root lies beyond Cauchy's bound; beyond kFar none is of use, and the evaluation stays finite
    // up to there. A negligible leading coefficient thus leaves the lower degree's roots.
    constexpr double kFar = 1e100;
    double bound = 1 + std::max({std::abs(p.c0), std::abs(p.c1), std::abs(p.c2)}) / std::abs(p.c3);
    if (!(bound < kFar)) bound = kFar;
    Roots guesses = closed_form(p);
    // Monotone pieces between the critical points; a critical point where the value is zero within
    // rounding is a double root.
    Roots crit = solve_quadratic(p.c1, 2 * p.c2, 3 * p.c3);
    double ends[4];
    int n = 0;
    ends[n++] = -bound;
    for (double x : crit) {
        if (x > ends[n - 1] && x < bound) ends[n++] = x;
    }
    double lo = -bound;
    double f_lo = p.at(lo);
    bool lo_is_root = false;
    for (int i = 1; i <= n; ++i) {
        double hi = i < n ? ends[i] : bound;
        double f_hi = p.at(hi);
        bool hi_is_root = i < n && std::abs(f_hi) <= p.error_at(hi);
        if (hi_is_root) {
            push(r, hi);
        } else if (!lo_is_root && ((f_lo < 0 && f_hi > 0) || (f_lo > 0 && f_hi < 0))) {
            push(r, bracketed_root(p, lo, hi, guesses));
        } else if (!lo_is_root && f_hi == 0) {
            push(r, hi);
        }
        lo = hi;
        f_lo = f_hi;
        lo_is_root = hi_is_root;
    }
    sort_unique(r);
    return r;
}

}  // namespace brendosta::geom

/*
 * Finds the real roots of polynomials up to the third degree, with coefficients given from the
 * constant term upwards. The quadratic and cubic solvers divide by their leading coefficient and
 * hand over to the solver one degree lower when a quotient is not finite, so a zero or negligible
 * leading coefficient needs no check beforehand. Roots pass through a bounded push and come back
 * in ascending order without exact repeats.
 */
#include "base/geom/roots.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brendosta::geom {

namespace {

// A NaN or infinite root is dropped, so overflow shortens the result and no NaN reaches the sort.
void push(Roots& r, double x) {
    if (std::isfinite(x) && r.n < 3) r.v[r.n++] = x;
}

// Merges only exactly equal neighbours: 1, 1, 2 becomes 1, 2, while roots a rounding error apart
// both stay.
void sort_unique(Roots& r) {
    std::sort(r.v, r.v + r.n);
    int w = 0;
    for (int i = 0; i < r.n; ++i) {
        if (w == 0 || r.v[i] != r.v[w - 1]) r.v[w++] = r.v[i];
    }
    r.n = w;
}

// One or two Newton steps on the original cubic tighten roots from the closed form.
double polish(double x, double c0, double c1, double c2, double c3) {
    for (int i = 0; i < 2; ++i) {
        double f = ((c3 * x + c2) * x + c1) * x + c0;
        double df = (3 * c3 * x + 2 * c2) * x + c1;
        if (df == 0 || !std::isfinite(df)) break;
        double nx = x - f / df;
        if (!std::isfinite(nx)) break;
        double nf = ((c3 * nx + c2) * nx + c1) * nx + c0;
        // A step that does not shrink the residual ends the loop and the previous x stands.
        if (std::abs(nf) >= std::abs(f)) break;
        x = nx;
    }
    return x;
}

}  // namespace

Roots solve_linear(double c0, double c1) {
    Roots r;
    // A zero c1 gives no root, even when c0 is zero too and every x would do.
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
    // Adding the root with the sign of c1 avoids cancellation; the other root follows from the
    // product c0 / c2. For x^2 - 3x + 2, q is 2 and the roots are 2 and 1.
    double q = -0.5 * (c1 + std::copysign(std::sqrt(disc), c1));
    push(r, q / c2);
    if (q != 0) push(r, c0 / q);
    sort_unique(r);
    return r;
}

Roots solve_cubic(double c0, double c1, double c2, double c3) {
    double a = c2 / c3;
    double b = c1 / c3;
    double c = c0 / c3;
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) return solve_quadratic(c0, c1, c2);
    Roots r;
    // x^3 + a x^2 + b x + c, depressed with x = y - a/3.
    double q = (a * a - 3 * b) / 9;
    double rr = (2 * a * a * a - 9 * a * b + 27 * c) / 54;
    double q3 = q * q * q;
    double shift = a / 3;
    // Three distinct real roots. The strict test also means q is positive, so both square roots
    // below are defined.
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
        // Equal A and B mean a double root: x^3 - 3x + 2 has A = B = -1, giving -2 and 1.
        if (A == B || std::abs(A - B) <= 1e-12 * std::abs(A)) push(r, -0.5 * (A + B) - shift);
    }
    for (int i = 0; i < r.n; ++i)
        r.v[i] = polish(r.v[i], c0, c1, c2, c3);
    sort_unique(r);
    return r;
}

}  // namespace brendosta::geom

#pragma once
// Real roots of low-degree polynomials, for the curve code.

#include <cstddef>

namespace brendosta::geom {

// At most three real roots, ascending.
struct Roots {
    double v[3] = {0, 0, 0};
    int n = 0;
    const double* begin() const { return v; }
    const double* end() const { return v + n; }
    std::size_t size() const { return static_cast<std::size_t>(n); }
    double operator[](std::size_t i) const { return v[i]; }
};

// Real roots of c0 + c1 x, c0 + c1 x + c2 x^2 and c0 + c1 x + c2 x^2 + c3 x^3, ascending, the degree
// dropping when the leading coefficient is negligible against the others. A double root appears once;
// an identically zero polynomial, or one with a non-finite coefficient, has no roots. The cubic reports
// no root of magnitude beyond 1e100, so a tiny leading coefficient leaves the quadratic's roots accurate.
Roots solve_linear(double c0, double c1);
Roots solve_quadratic(double c0, double c1, double c2);
Roots solve_cubic(double c0, double c1, double c2, double c3);

}  // namespace brendosta::geom

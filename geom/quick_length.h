#pragma once
// The length of (x, y) by the plain root of the squares, several times faster than std::hypot, for
// hot loops; hypot only where the squares would leave the range of normal doubles.

#include <cmath>

namespace brendosta::geom {

inline double quick_length(double x, double y) {
    const double s = x * x + y * y;
    if (s < 1e290 && (s > 1e-290 || (x == 0 && y == 0))) return std::sqrt(s);
    return std::hypot(x, y);
}

}  // namespace brendosta::geom

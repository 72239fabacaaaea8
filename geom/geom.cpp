/*
 * Rectangle and affine-map arithmetic on plain values: nothing here keeps state or changes its
 * operands, so calls may come in any order. Inversion first tests the determinant, and maps
 * compose right to left.
 */
#include "geom/geom.h"

#include <cmath>

namespace brendosta::geom {

// fmin/fmax take the number when one side is NaN, so a NaN never displaces a held bound.
Rect Rect::from_points(Point a, Point b) {
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmax(a.x, b.x), std::fmax(a.y, b.y)};
}

Rect Rect::union_with(const Rect& o) const {
    return {std::fmin(x0, o.x0), std::fmin(y0, o.y0), std::fmax(x1, o.x1), std::fmax(y1, o.y1)};
}

Rect Rect::union_with(Point p) const {
    return {std::fmin(x0, p.x), std::fmin(y0, p.y), std::fmax(x1, p.x), std::fmax(y1, p.y)};
}

Rect Rect::intersect(const Rect& o) const {
    Rect r{std::fmax(x0, o.x0), std::fmax(y0, o.y0), std::fmin(x1, o.x1), std::fmin(y1, o.y1)};
    // Disjoint inputs leave the bounds crossed, so they collapse onto the larger minimum: x ranges
    // 0 to 1 and 3 to 4 give x0 = x1 = 3.
    if (r.x1 < r.x0) r.x1 = r.x0;
    if (r.y1 < r.y0) r.y1 = r.y0;
    return r;
}

bool Rect::intersects(const Rect& o) const {
    return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1;
}

Rect Rect::inflate(double dx, double dy) const {
    return {x0 - dx, y0 - dy, x1 + dx, y1 + dy};
}

Affine Affine::rotate(double radians) {
    double s = std::sin(radians);
    double c = std::cos(radians);
    return {c, s, -s, c, 0, 0};
}

bool Affine::invertible() const {
    double det = determinant();
    return det != 0 && std::isfinite(det);
}

Affine Affine::inverse() const {
    if (!invertible()) return identity();
    double inv = 1.0 / determinant();
    // The last two terms undo the translation after the linear part is inverted: a scale by 2 with
    // e = 6 gives e = -3.
    return {d * inv, -b * inv, -c * inv, a * inv, (c * f - d * e) * inv, (b * e - a * f) * inv};
}

Affine operator*(const Affine& A, const Affine& B) {
    return {A.a * B.a + A.c * B.b, A.b * B.a + A.d * B.b,       A.a * B.c + A.c * B.d,
            A.b * B.c + A.d * B.d, A.a * B.e + A.c * B.f + A.e, A.b * B.e + A.d * B.f + A.f};
}

}  // namespace brendosta::geom

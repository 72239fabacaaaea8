#pragma once
// Core 2D types: points, vectors, rectangles, affines and Bezier paths. y grows downward.

#include <cmath>
#include <cstddef>
#include <variant>
#include <vector>

namespace brendosta::geom {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Vec2 {
    double x = 0;
    double y = 0;
    bool operator==(const Vec2&) const = default;
    double length() const { return std::hypot(x, y); }
    double dot(Vec2 o) const { return x * o.x + y * o.y; }
    double cross(Vec2 o) const { return x * o.y - y * o.x; }
};

inline Vec2 operator-(Point a, Point b) {
    return {a.x - b.x, a.y - b.y};
}
inline Point operator+(Point p, Vec2 v) {
    return {p.x + v.x, p.y + v.y};
}
inline Point operator-(Point p, Vec2 v) {
    return {p.x - v.x, p.y - v.y};
}
inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 v, double s) {
    return {v.x * s, v.y * s};
}
inline Vec2 operator*(double s, Vec2 v) {
    return {v.x * s, v.y * s};
}
inline Point lerp(Point a, Point b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// (x0, y0)-(x1, y1) with x0 <= x1 and y0 <= y1 once anything was added. A NaN coordinate never replaces a
// bound already held.
struct Rect {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const Rect&) const = default;

    static Rect from_points(Point a, Point b);
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
    bool contains(Point p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
    Rect union_with(const Rect& o) const;
    Rect union_with(Point p) const;
    Rect intersect(const Rect& o) const;  // an empty intersection gives a zero-area rectangle
    bool intersects(const Rect& o) const;
    Rect inflate(double dx, double dy) const;
};

// [a b c d e f]: (x, y) -> (a*x + c*y + e, b*x + d*y + f).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    bool operator==(const Affine&) const = default;

    static constexpr Affine identity() { return {}; }
    static Affine translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
    static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine rotate(double radians);

    Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    Vec2 apply(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    double determinant() const { return a * d - b * c; }
    // None when the determinant is zero or not finite.
    bool invertible() const;
    Affine inverse() const;  // identity when not invertible
};

// A ∘ B applies B first.
Affine operator*(const Affine& A, const Affine& B);

struct MoveTo {
    Point p;
    bool operator==(const MoveTo&) const = default;
};
struct LineTo {
    Point p;
    bool operator==(const LineTo&) const = default;
};
struct QuadTo {
    Point c, p;
    bool operator==(const QuadTo&) const = default;
};
struct CubicTo {
    Point c1, c2, p;
    bool operator==(const CubicTo&) const = default;
};
struct ClosePath {
    bool operator==(const ClosePath&) const = default;
};
using PathEl = std::variant<MoveTo, LineTo, QuadTo, CubicTo, ClosePath>;

struct Path {
    std::vector<PathEl> els;
    bool operator==(const Path&) const = default;

    bool empty() const { return els.empty(); }
    void move_to(Point p) { els.emplace_back(MoveTo{p}); }
    void line_to(Point p) { els.emplace_back(LineTo{p}); }
    void quad_to(Point c, Point p) { els.emplace_back(QuadTo{c, p}); }
    void cubic_to(Point c1, Point c2, Point p) { els.emplace_back(CubicTo{c1, c2, p}); }
    void close() { els.emplace_back(ClosePath{}); }
};

struct Line {
    Point p0, p1;
    bool operator==(const Line&) const = default;
};
struct QuadBez {
    Point p0, p1, p2;
    bool operator==(const QuadBez&) const = default;
};
struct CubicBez {
    Point p0, p1, p2, p3;
    bool operator==(const CubicBez&) const = default;
};
// One drawn segment of a path (closing lines included when iterating segments).
using PathSeg = std::variant<Line, QuadBez, CubicBez>;

}  // namespace brendosta::geom

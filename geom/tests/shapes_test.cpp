#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "geom/bezier.h"
#include "geom/path_ops.h"
#include "geom/shapes.h"

namespace brendosta::geom {
namespace {

using geom::ClosePath;
using geom::CubicTo;
using geom::LineTo;
using geom::MoveTo;
using geom::Path;
using geom::Point;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = std::numbers::pi;

double dist(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

template <typename T>
const T& el(const Path& p, std::size_t i) {
    return std::get<T>(p.els.at(i));
}

std::size_t count_of(const Path& p, std::size_t variant_index) {
    std::size_t n = 0;
    for (const auto& e : p.els)
        n += e.index() == variant_index;
    return n;
}

// Largest distance from `centre` minus `radius` over sampled points of every cubic whose end points both
// lie on that circle (within 1e-6): how far the arcs stray from the true circle.
double arc_error(const Path& path, Point centre, double radius) {
    double worst = 0;
    Point last;
    for (const auto& e : path.els) {
        if (const auto* c = std::get_if<CubicTo>(&e)) {
            if (std::fabs(dist(last, centre) - radius) < 1e-6 &&
                std::fabs(dist(c->p, centre) - radius) < 1e-6) {
                const geom::CubicBez bez{last, c->c1, c->c2, c->p};
                for (int i = 1; i < 32; ++i) {
                    worst = std::max(worst, std::fabs(dist(geom::eval(bez, i / 32.0), centre) - radius));
                }
            }
            last = c->p;
        } else if (const auto* m = std::get_if<MoveTo>(&e)) {
            last = m->p;
        } else if (const auto* l = std::get_if<LineTo>(&e)) {
            last = l->p;
        }
    }
    return worst;
}

TEST(ShapesBounds, FoldsImagesSkippingNaN) {
    const std::array<Point, 4> box = {Point{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    EXPECT_EQ(bounds_of_transformed_points({}, box, 1, 4, {0, 0, 0, 0}), (geom::Rect{0, 0, 100, 50}));

    const geom::Affine rot = geom::Affine::rotate(kPi / 2);  // (x, y) -> (-y, x)
    const Point first = rot.apply(box[0]);
    const geom::Rect r = bounds_of_transformed_points(rot, box, 1, 4, {first.x, first.y, first.x, first.y});
    EXPECT_NEAR(r.x0, -50, 1e-12);
    EXPECT_NEAR(r.y1, 100, 1e-12);

    const std::array<Point, 2> odd = {Point{kNaN, kNaN}, {3, 0}};
    EXPECT_EQ(bounds_of_transformed_points({}, odd, 0, 2, {1, 1, 1, 1}), (geom::Rect{1, 0, 3, 1}));
    EXPECT_EQ(bounds_of_transformed_points({}, odd, 1, 2, {kNaN, kNaN, kNaN, kNaN}),
              (geom::Rect{3, 0, 3, 0}));
    EXPECT_EQ(bounds_of_transformed_points({}, odd, 2, 2, {1, 2, 3, 4}), (geom::Rect{1, 2, 3, 4}));
    EXPECT_EQ(bounds_of_transformed_points({}, odd, 1, 9, {0, 0, 0, 0}),
              (geom::Rect{0, 0, 3, 0}));  // range cut
}

TEST(ShapesRoundedRect, PlainBoxAndDegenerateSizes) {
    Path box;
    box.move_to({0, 0});
    box.line_to({100, 0});
    box.line_to({100, 50});
    box.line_to({0, 50});
    box.close();
    EXPECT_EQ(rounded_rect_path(100, 50, {0, 0, 0, 0}, 0.5), box);
    EXPECT_EQ(rounded_rect_path(100, 50, {-3, kNaN, kInf, 0}, 0), box);
    EXPECT_TRUE(rounded_rect_path(0, 0, {5, 5, 5, 5}, 0).empty());
    EXPECT_TRUE(rounded_rect_path(-4, kNaN, {5, 5, 5, 5}, 0).empty());
    // A zero height cuts every radius to 0.
    const Path flat = rounded_rect_path(100, 0, {10, 10, 10, 10}, 0);
    EXPECT_EQ(flat.els.size(), 5u);
    EXPECT_EQ(el<LineTo>(flat, 1).p, (Point{100, 0}));
}

TEST(ShapesRoundedRect, RadiiAreCutToHalfTheShorterSide) {
    const Path p = rounded_rect_path(100, 50, {40, 40, 40, 40}, 0);
    EXPECT_EQ(el<MoveTo>(p, 0).p, (Point{25, 0}));
    EXPECT_EQ(el<LineTo>(p, 1).p, (Point{75, 0}));
    EXPECT_TRUE(std::holds_alternative<ClosePath>(p.els.back()));
    EXPECT_EQ(count_of(p, 1), 8u);  // a line into and out of each corner
    EXPECT_LT(arc_error(p, {75, 25}, 25), 0.01);
    EXPECT_LT(arc_error(p, {25, 25}, 25), 0.01);
    // Clockwise on screen is a positive shoelace area; quarter circles of 25 cut each corner.
    EXPECT_NEAR(geom::signed_area(p), 5000 - (4 - kPi) * 625, 1.0);
    const auto box = geom::bounding_box(p);
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->x0, 0, 1e-9);
    EXPECT_NEAR(box->y1, 50, 1e-9);
}

TEST(ShapesRoundedRect, OnlyTheRoundedCornersCurve) {
    const Path p = rounded_rect_path(80, 60, {10, 0, 0, 0}, 0);
    EXPECT_EQ(el<MoveTo>(p, 0).p, (Point{10, 0}));
    EXPECT_EQ(el<LineTo>(p, 1).p, (Point{80, 0}));
    EXPECT_EQ(el<LineTo>(p, 2).p, (Point{80, 60}));
    EXPECT_EQ(el<LineTo>(p, 3).p, (Point{0, 60}));
    EXPECT_EQ(el<LineTo>(p, 4).p, (Point{0, 10}));
    EXPECT_EQ(el<LineTo>(p, p.els.size() - 2).p, (Point{10, 0}));
    EXPECT_LT(arc_error(p, {10, 10}, 10), 0.01);
}

TEST(ShapesRoundedRect, PlainCornersStayOnTheirCirclesAndLeaveTheEdgesTangentially) {
    // Small radii take one cubic per corner, large ones the general arc; both must hold the tolerance.
    for (const double r : {0.5, 4.0, 34.0, 35.0, 200.0}) {
        SCOPED_TRACE(r);
        const double side = 2 * r + 10;
        const Path p = rounded_rect_path(side, side, {r, r, r, r}, 0);
        EXPECT_LT(arc_error(p, {side - r, r}, r), 0.01);
        EXPECT_LT(arc_error(p, {side - r, side - r}, r), 0.01);
        EXPECT_LT(arc_error(p, {r, side - r}, r), 0.01);
        EXPECT_LT(arc_error(p, {r, r}, r), 0.01);
        const CubicTo& first = el<CubicTo>(p, 2);
        EXPECT_NEAR(first.c1.y, 0, 1e-9);                           // leaves the top edge along it
        EXPECT_NEAR(el<LineTo>(p, p.els.size() - 2).p.x, r, 1e-9);  // back where it started
        EXPECT_NEAR(geom::signed_area(p), side * side - (4 - kPi) * r * r, 1e-3 * r * r + 1e-9);
    }
}

TEST(ShapesRoundedRect, SmoothedCornerJoinsItsArcTangentially) {
    // Radius 20 with smoothing 0.6 on a large square: the profile reaches 20 x 1.6 = 32 along each edge
    // and its circular part spans 90 x 0.4 = 36 degrees.
    const Path p = rounded_rect_path(200, 200, {20, 20, 20, 20}, 0.6);
    EXPECT_EQ(el<MoveTo>(p, 0).p, (Point{32, 0}));
    EXPECT_EQ(el<LineTo>(p, 1).p, (Point{168, 0}));
    const CubicTo& in = el<CubicTo>(p, 2);
    EXPECT_EQ(in.c1.y, 0);  // the handles lie on the edge
    EXPECT_EQ(in.c2.y, 0);
    // The profile's lengths a = 2b = 11.2010..., c = 4.2782..., d = 2.1798... put the controls at 168 + a and
    // 168 + a + b, and the arc's start J at (200 - (32 - a - b - c), d).
    EXPECT_NEAR(in.c1.x, 179.20105012106822, 1e-9);
    EXPECT_NEAR(in.c2.x, 184.80157518160232, 1e-9);
    EXPECT_NEAR(in.p.x, 189.07980999479093, 1e-9);
    EXPECT_NEAR(in.p.y, 2.1798695162326425, 1e-9);
    const Point centre{180, 20};
    const Point j = in.p;
    EXPECT_NEAR(dist(j, centre), 20, 1e-9);
    const geom::Vec2 radial = j - centre;
    const geom::Vec2 tangent = j - in.c2;
    EXPECT_NEAR(radial.dot(tangent) / (radial.length() * tangent.length()), 0, 1e-9);

    // Where the circular part ends: the start of the next cubic, mirrored across the corner's diagonal.
    std::size_t out_index = 3;
    while (!(std::get_if<CubicTo>(&p.els[out_index]) &&
             std::get<CubicTo>(p.els[out_index]).p == Point{200, 32})) {
        ++out_index;
    }
    const Point arc_end = std::get<CubicTo>(p.els[out_index - 1]).p;
    EXPECT_NEAR(arc_end.x, 200 - j.y, 1e-6);
    EXPECT_NEAR(arc_end.y, 200 - j.x, 1e-6);
    const double span = std::acos(radial.dot(arc_end - centre) / (20 * dist(arc_end, centre)));
    EXPECT_NEAR(span * 180 / kPi, 36, 1e-6);
    EXPECT_LT(arc_error(p, centre, 20), 0.01);

    // The last corner ends where the path started.
    EXPECT_EQ(std::get<CubicTo>(p.els[p.els.size() - 2]).p, (Point{32, 0}));
}

TEST(ShapesRoundedRect, SmoothingIsReducedToFit) {
    // Radius already at half the shorter side: no room to smooth, so the corners are plain quarter circles.
    EXPECT_EQ(rounded_rect_path(100, 50, {25, 25, 25, 25}, 1),
              rounded_rect_path(100, 50, {25, 25, 25, 25}, 0));
    EXPECT_EQ(rounded_rect_path(100, 50, {25, 25, 25, 25}, kNaN),
              rounded_rect_path(100, 50, {25, 25, 25, 25}, 0));
    // 40 on a 100 square: smoothing 1 becomes 50 / 40 - 1 = 0.25, and the profile reaches 50.
    const Path p = rounded_rect_path(100, 100, {40, 40, 40, 40}, 1);
    EXPECT_EQ(el<MoveTo>(p, 0).p, (Point{50, 0}));
    EXPECT_EQ(el<LineTo>(p, 1).p, (Point{50, 0}));
    EXPECT_LT(arc_error(p, {60, 40}, 40), 0.01);
}

TEST(ShapesEllipse, FullEllipseHasNoClose) {
    const Path p = ellipse_arc_path(100, 100, 1.0, 2 * kPi, 0);
    EXPECT_EQ(el<MoveTo>(p, 0).p, (Point{100, 50}));  // angle 0 whatever the start
    EXPECT_EQ(count_of(p, 4), 0u);
    EXPECT_EQ(count_of(p, 0), 1u);
    EXPECT_EQ(std::get<CubicTo>(p.els.back()).p, (Point{100, 50}));
    EXPECT_GE(p.els.size(), 5u);
    EXPECT_LT(arc_error(p, {50, 50}, 50), 0.01);
    EXPECT_GT(geom::signed_area(p), 0);  // clockwise on screen

    EXPECT_EQ(ellipse_arc_path(100, 100, 0, -3 * kPi, 0), ellipse_arc_path(100, 100, 0, 2 * kPi, 0));
    // A tall ellipse starts on its vertical major axis.
    EXPECT_EQ(el<MoveTo>(ellipse_arc_path(50, 100, 0, 2 * kPi, 0), 0).p, (Point{25, 100}));
}

TEST(ShapesEllipse, RingIsTheOuterEllipseThenTheInnerReversed) {
    const Path p = ellipse_arc_path(100, 100, 0, 2 * kPi, 0.5);
    EXPECT_EQ(count_of(p, 0), 2u);
    EXPECT_EQ(count_of(p, 4), 0u);
    std::size_t second = 1;
    while (!std::holds_alternative<MoveTo>(p.els[second]))
        ++second;
    EXPECT_EQ(el<MoveTo>(p, second).p, (Point{75, 50}));
    EXPECT_NEAR(geom::signed_area(p), kPi * (2500 - 625), 2.0);
    EXPECT_EQ(geom::winding(p, {50, 50}), 0);
    EXPECT_NE(geom::winding(p, {90, 50}), 0);
    EXPECT_LT(arc_error(p, {50, 50}, 25), 0.01);
    // Inner ratios above 1 count as 1.
    EXPECT_EQ(ellipse_arc_path(100, 100, 0, 2 * kPi, 1.5), ellipse_arc_path(100, 100, 0, 2 * kPi, 1));
}

TEST(ShapesEllipse, PieAndRingSegment) {
    const Path half = ellipse_arc_path(100, 60, 0, kPi, 0);
    EXPECT_EQ(el<MoveTo>(half, 0).p, (Point{100, 30}));
    EXPECT_TRUE(std::holds_alternative<ClosePath>(half.els.back()));
    EXPECT_EQ(el<LineTo>(half, half.els.size() - 2).p, (Point{50, 30}));
    const Point arc_end = el<CubicTo>(half, half.els.size() - 3).p;
    EXPECT_NEAR(arc_end.x, 0, 1e-9);
    EXPECT_NEAR(arc_end.y, 30, 1e-9);
    EXPECT_GT(geom::signed_area(half), 0);

    const Path seg = ellipse_arc_path(100, 100, 0, kPi / 2, 0.5);
    EXPECT_EQ(el<MoveTo>(seg, 0).p, (Point{100, 50}));
    std::size_t line = 1;
    while (!std::holds_alternative<LineTo>(seg.els[line]))
        ++line;
    const Point inner_start = el<LineTo>(seg, line).p;
    EXPECT_NEAR(inner_start.x, 50, 1e-9);
    EXPECT_NEAR(inner_start.y, 75, 1e-9);
    const Point inner_end = el<CubicTo>(seg, seg.els.size() - 2).p;
    EXPECT_NEAR(inner_end.x, 75, 1e-9);
    EXPECT_NEAR(inner_end.y, 50, 1e-9);
    EXPECT_NEAR(geom::signed_area(seg), kPi * (2500 - 625) / 4, 1.0);

    // A NaN start counts 0 and a NaN sweep gives a degenerate wedge, never NaN points.
    const Path bad = ellipse_arc_path(100, 100, kNaN, kNaN, kNaN);
    EXPECT_EQ(el<MoveTo>(bad, 0).p, (Point{100, 50}));
    EXPECT_TRUE(std::holds_alternative<ClosePath>(bad.els.back()));
}

TEST(ShapesPolygon, VerticesFromTheTopClockwise) {
    const auto tri = polygon_points(100, 100, 0);
    ASSERT_EQ(tri.size(), 3u);
    EXPECT_NEAR(tri[0].x, 50, 1e-12);
    EXPECT_NEAR(tri[0].y, 0, 1e-12);
    EXPECT_NEAR(tri[1].x, 50 + 50 * std::cos(kPi / 6), 1e-12);  // lower right
    EXPECT_NEAR(tri[1].y, 75, 1e-12);
    EXPECT_EQ(polygon_points(100, 100, 500).size(), 120u);
    const auto hex = polygon_points(200, 100, 6);
    EXPECT_NEAR(hex[3].x, 100, 1e-12);
    EXPECT_NEAR(hex[3].y, 100, 1e-12);
    for (const Point& q : polygon_points(kNaN, kInf, 4))
        EXPECT_EQ(q, (Point{0, 0}));
}

TEST(ShapesStar, FivePointStar) {
    const auto star = star_points(100, 100, 5, 0.5);
    ASSERT_EQ(star.size(), 10u);
    const Point expected[] = {{50, 0},
                              {64.69463130731182, 29.774575140626318},
                              {97.55282581475768, 34.54915028125263},
                              {73.77641290737884, 57.72542485937369},
                              {79.38926261462366, 90.45084971874738}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(star[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(star[i].y, expected[i].y, 1e-9) << i;
    }
    // Ratio 0 counts as 0.001, above 1 as 1.
    EXPECT_NEAR(dist(star_points(100, 100, 5, 0)[1], {50, 50}), 0.05, 1e-12);
    for (const Point& q : star_points(100, 100, 5, 2))
        EXPECT_NEAR(dist(q, {50, 50}), 50, 1e-9);
    EXPECT_EQ(star_points(10, 10, 1, kNaN).size(), 6u);
}

TEST(ShapesRoundedPolygon, SquareCornersAreQuarterCircles) {
    const std::array<Point, 4> square = {Point{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const Path p = rounded_polygon_path(square, 10);
    ASSERT_EQ(p.els.size(), 9u);
    const double k = 4.0 / 3.0 * std::tan(kPi / 8) * 10;
    EXPECT_NEAR(dist(el<MoveTo>(p, 0).p, {0, 10}), 0, 1e-12);
    const CubicTo& c = el<CubicTo>(p, 1);
    EXPECT_NEAR(dist(c.c1, {0, 10 - k}), 0, 1e-12);
    EXPECT_NEAR(dist(c.c2, {10 - k, 0}), 0, 1e-12);
    EXPECT_NEAR(dist(c.p, {10, 0}), 0, 1e-12);
    EXPECT_NEAR(dist(el<LineTo>(p, 2).p, {90, 0}), 0, 1e-12);
    EXPECT_TRUE(std::holds_alternative<ClosePath>(p.els.back()));
    EXPECT_LT(arc_error(p, {10, 10}, 10), 0.01);

    // A radius too large for the edges is cut to half the shorter edge and the handles shrink with it.
    const Path big = rounded_polygon_path(square, 1000);
    EXPECT_NEAR(dist(el<MoveTo>(big, 0).p, {0, 50}), 0, 1e-12);
    EXPECT_NEAR(el<CubicTo>(big, 1).c1.y, 50 - 4.0 / 3.0 * std::tan(kPi / 8) * 50, 1e-9);
}

TEST(ShapesRoundedPolygon, SharpAndStraightCases) {
    const std::array<Point, 4> dup = {Point{0, 0}, {0, 0}, {100, 0}, {50, 80}};
    const Path p = rounded_polygon_path(dup, 10);
    EXPECT_EQ(el<MoveTo>(p, 0).p, (Point{0, 0}));
    EXPECT_EQ(el<CubicTo>(p, 1), (CubicTo{{0, 0}, {0, 0}, {0, 0}}));
    EXPECT_EQ(el<LineTo>(p, 2).p, (Point{0, 0}));
    EXPECT_EQ(el<CubicTo>(p, 3), (CubicTo{{0, 0}, {0, 0}, {0, 0}}));

    // A vertex on a straight edge stays sharp.
    const std::array<Point, 5> line = {Point{0, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}};
    const Path q = rounded_polygon_path(line, 10);
    EXPECT_EQ(el<LineTo>(q, 2).p, (Point{50, 0}));
    EXPECT_EQ(el<CubicTo>(q, 3).p, (Point{50, 0}));

    Path straight;
    straight.move_to({0, 0});
    straight.line_to({100, 0});
    straight.line_to({100, 100});
    straight.line_to({0, 100});
    straight.close();
    const std::array<Point, 4> square = {Point{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    EXPECT_EQ(rounded_polygon_path(square, kNaN), straight);
    EXPECT_EQ(rounded_polygon_path(square, -5), straight);
    EXPECT_EQ(rounded_polygon_path(std::span(square).first(2), 10).els.size(), 3u);
    EXPECT_TRUE(rounded_polygon_path(std::span(square).first(1), 10).empty());
}

}  // namespace
}  // namespace brendosta::geom

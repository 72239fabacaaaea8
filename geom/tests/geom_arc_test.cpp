#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "geom/arc.h"
#include "geom/bezier.h"
#include "geom/path_ops.h"

namespace brendosta::geom {
namespace {

constexpr double kPi = std::numbers::pi;

// Largest distance of the path's curves from the ellipse, measured in the ellipse's unit circle.
double ellipse_error(const Path& path, Point c, Vec2 r, double rot) {
    double worst = 0;
    Affine to_unit =
        (Affine::rotate(rot) * Affine::scale(r.x, r.y)).inverse() * Affine::translate(-c.x, -c.y);
    for (const PathSeg& s : segments(path)) {
        for (int i = 0; i <= 64; ++i) {
            Point q = to_unit.apply(eval(s, i / 64.0));
            worst = std::max(worst, std::abs(std::hypot(q.x, q.y) - 1) * std::min(r.x, r.y));
        }
    }
    return worst;
}

TEST(GeomArc, EllipseWithinTolerance) {
    struct Case {
        Vec2 radii;
        double rot;
        double tol;
    };
    for (const Case& k : {Case{{100, 100}, 0, 0.1}, Case{{100, 40}, 0.3, 0.01}, Case{{1000, 1000}, 0, 1e-4},
                          Case{{3, 2}, 1, 0.1}}) {
        Path e = ellipse_to_path({10, 20}, k.radii, k.rot, k.tol);
        EXPECT_LE(ellipse_error(e, {10, 20}, k.radii, k.rot), k.tol) << k.radii.x << " " << k.tol;
        EXPECT_GT(signed_area(e), 0);
        ASSERT_EQ(e.els.front().index(), 0u);
        EXPECT_EQ(e.els.back().index(), 4u);
        // The last cubic lands exactly on the start: no closing sliver.
        EXPECT_EQ(std::get<CubicTo>(e.els[e.els.size() - 2]).p, std::get<MoveTo>(e.els[0]).p);
    }
    EXPECT_LT(ellipse_to_path({0, 0}, {100, 100}, 0, 1).els.size(),
              ellipse_to_path({0, 0}, {100, 100}, 0, 1e-5).els.size());
}

TEST(GeomArc, SvgEndpointArcs) {
    // Half circle from (0,0) to (20,0): the sweep flag picks the side.
    auto down = arc_from_svg(SvgArc{{0, 0}, {20, 0}, {10, 10}, 0, false, true});
    ASSERT_TRUE(down);
    EXPECT_NEAR(down->center.x, 10, 1e-12);
    EXPECT_NEAR(down->center.y, 0, 1e-12);
    EXPECT_NEAR(down->sweep_angle, kPi, 1e-12);
    Point mid = down->point_at(down->start_angle + down->sweep_angle / 2);
    EXPECT_NEAR(mid.y, -10, 1e-9);  // positive sweep turns toward +y from the start at angle pi
    auto other = arc_from_svg(SvgArc{{0, 0}, {20, 0}, {10, 10}, 0, false, false});
    ASSERT_TRUE(other);
    EXPECT_NEAR(other->point_at(other->start_angle + other->sweep_angle / 2).y, 10, 1e-9);
    // Radii too small to reach are scaled up to a half ellipse.
    auto small = arc_from_svg(SvgArc{{0, 0}, {40, 0}, {5, 5}, 0, false, true});
    ASSERT_TRUE(small);
    EXPECT_NEAR(small->radii.x, 20, 1e-12);
    // Large arc of a circle of radius 10 through two points 10 apart.
    auto large = arc_from_svg(SvgArc{{0, 0}, {10, 0}, {10, 10}, 0, true, true});
    ASSERT_TRUE(large);
    EXPECT_NEAR(std::abs(large->sweep_angle), 2 * kPi - kPi / 3, 1e-12);
    EXPECT_LT(std::hypot(large->end().x - 10, large->end().y), 1e-9);
    EXPECT_FALSE(arc_from_svg(SvgArc{{0, 0}, {0, 0}, {10, 10}, 0, false, false}));
    EXPECT_FALSE(arc_from_svg(SvgArc{{0, 0}, {5, 0}, {0, 10}, 0, false, false}));
}

TEST(GeomArc, ArcPathFollowsTheArc) {
    Arc arc{{0, 0}, {50, 20}, 0.2, -2.5, 0.4};
    Path p = arc_to_path(arc, 0.01);
    EXPECT_LE(ellipse_error(p, arc.center, arc.radii, arc.x_rotation), 0.01);
    Point end = std::get<CubicTo>(p.els.back()).p;
    EXPECT_LT(std::hypot(end.x - arc.end().x, end.y - arc.end().y), 1e-12);
    EXPECT_GE(p.els.size(), 3u);  // more than a quarter turn takes at least two cubics
}

TEST(GeomArc, RoundedRect) {
    Path p = rounded_rect_to_path(Rect{0, 0, 100, 50}, {10, 0, 20, 5}, 0.01);
    auto box = bounding_box(p);
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->x0, 0, 1e-12);
    EXPECT_NEAR(box->y0, 0, 1e-12);
    EXPECT_NEAR(box->x1, 100, 1e-12);
    EXPECT_NEAR(box->y1, 50, 1e-12);
    Path fine = rounded_rect_to_path(Rect{0, 0, 100, 50}, {10, 0, 20, 5}, 1e-6);
    EXPECT_NEAR(signed_area(fine), 100 * 50 - (4 - kPi) / 4 * (100 + 400 + 25), 1e-3);
    // The sharp top-right corner is a plain vertex.
    EXPECT_EQ(winding(p, Point{99.9, 0.1}), 1);
    EXPECT_EQ(winding(p, Point{0.5, 0.5}), 0);
    // Radii that would overlap shrink together: 60 + 60 on a side of 100.
    Path big = rounded_rect_to_path(Rect{0, 0, 100, 100}, {60, 60, 60, 60}, 0.001);
    EXPECT_NEAR(signed_area(big), kPi * 50 * 50, 0.05);
    Path sharp = rounded_rect_to_path(Rect{10, 10, 0, 0}, {-1, NAN, 0, 0}, 0.1);
    EXPECT_EQ(sharp.els.size(), 6u);  // move, four sides (last one back to the start), close
    EXPECT_DOUBLE_EQ(signed_area(sharp), 100);
}

}  // namespace
}  // namespace brendosta::geom

/*
 * Checks path booleans by comparing the area, winding and element count of their results with
 * values worked out by hand. A result may be missing, and try_path_boolean also carries the reason
 * for a failure, so success is asserted before a result is read. Areas of results are compared by
 * absolute value, because the direction in which an outline winds is not what these tests fix. The
 * last two tests use a reference in place of fixed numbers: the operands' own winding at random
 * points, and the same operation run with fresh buffers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <utility>
#include <variant>
#include <vector>

#include "geom/arc.h"
#include "geom/path_ops.h"
#include "geom/path_walk.h"
#include "model/node.h"
#include "pathops/boolean.h"

namespace brendosta::pathops {
namespace {

// The corners run along y0 first and back along y1, so squares given with ascending coordinates
// all wind the same way. With close false the side from (x0, y1) to (x0, y0) is left out and the
// subpath stays open.
geom::Path square(double x0, double y0, double x1, double y1, bool close = true) {
    geom::Path p;
    p.move_to({x0, y0});
    p.line_to({x1, y0});
    p.line_to({x1, y1});
    p.line_to({x0, y1});
    if (close) p.close();
    return p;
}

geom::Path circle(double cx, double cy, double r) {
    return geom::ellipse_to_path({cx, cy}, {r, r}, 0, 1e-4);
}

// Counts cubics alone; lines and quadratics add nothing, so a result made of chords gives zero.
std::size_t count_curves(const geom::Path& p) {
    std::size_t n = 0;
    for (const auto& el : p.els)
        n += std::holds_alternative<geom::CubicTo>(el) ? 1 : 0;
    return n;
}

TEST(PathBoolean, OpNumbering) {
    EXPECT_EQ(path_op_of(BoolOp::union_), PathOp::union_);
    EXPECT_EQ(path_op_of(BoolOp::subtract), PathOp::difference);
    EXPECT_EQ(path_op_of(BoolOp::intersect), PathOp::intersection);
    EXPECT_EQ(path_op_of(BoolOp::exclude), PathOp::symmetric_difference);
}

TEST(PathBoolean, CircleAreasMatchExactValues) {
    const double r = 10, d = 10;
    const geom::Path a = circle(0, 0, r);
    const geom::Path b = circle(d, 0, r);
    const double disc = std::numbers::pi * r * r;
    // Area shared by two circles of radius r whose centres lie d apart: two circular sectors less
    // the rhombus between them. Here that is 200 * acos(0.5) - 5 * sqrt(300), about 209.44 - 86.60
    // = 122.84, against 314.16 for a whole disc.
    const double lens = 2 * r * r * std::acos(d / (2 * r)) - d / 2 * std::sqrt(4 * r * r - d * d);
    struct Case {
        PathOp op;
        double area;
    };
    // The other areas follow from the disc and the lens: the union counts the lens once (505.48),
    // the difference drops it from one disc (191.32), and the symmetric difference drops it from
    // both (382.65).
    for (const Case& c :
         {Case{PathOp::union_, 2 * disc - lens}, Case{PathOp::intersection, lens},
          Case{PathOp::difference, disc - lens}, Case{PathOp::symmetric_difference, 2 * disc - 2 * lens}}) {
        auto out = path_boolean(a, b, c.op);
        ASSERT_TRUE(out) << static_cast<int>(c.op);
        EXPECT_NEAR(std::fabs(geom::signed_area(*out)), c.area, c.area * 1e-3) << static_cast<int>(c.op);
        // The arcs come back as curves, not as chords.
        EXPECT_GE(count_curves(*out), 4u) << static_cast<int>(c.op);
        // The upper bound catches curves split into many small pieces, which the lower bound and
        // the area would both let through.
        EXPECT_LE(out->els.size(), 40u) << static_cast<int>(c.op);
    }
}

TEST(PathBoolean, UntouchedCurvesComeBackExactly) {
    const geom::Path a = circle(0, 0, 10);
    auto out = simplify_path(a);
    ASSERT_TRUE(out);
    EXPECT_EQ(count_curves(*out), count_curves(a));
    // Every rebuilt point stays on the circle.
    for (const auto& el : out->els) {
        // Only the end point of a cubic is tested, since its control points lie off the circle.
        if (const auto* c = std::get_if<geom::CubicTo>(&el)) {
            EXPECT_NEAR(std::hypot(c->p.x, c->p.y), 10, 1e-6);
        }
    }
}

TEST(PathBoolean, EmptyOperands) {
    auto both = path_boolean({}, {}, PathOp::intersection);
    ASSERT_TRUE(both);
    EXPECT_TRUE(both->empty());
    // An empty operand is a valid one that covers nothing: a union keeps the square whole, while
    // an intersection succeeds with an empty path instead of failing.
    auto u = path_boolean(square(0, 0, 10, 10), {}, PathOp::union_);
    ASSERT_TRUE(u);
    EXPECT_NEAR(std::fabs(geom::signed_area(*u)), 100, 1e-9);
    auto i = path_boolean(square(0, 0, 10, 10), {}, PathOp::intersection);
    ASSERT_TRUE(i);
    EXPECT_TRUE(i->empty());
}

TEST(PathBoolean, InvalidCoordinatesGiveNone) {
    const double inf = std::numeric_limits<double>::infinity();
    // The limit itself is already out of range: 1e9 fails in either sign, while the square of
    // 999999999.9 further down passes.
    for (double v : {1e9, -1e9, inf, std::numeric_limits<double>::quiet_NaN()}) {
        geom::Path bad = square(0, 0, 1, 1);
        // The bad point comes after the close, so the check has to look at the whole path and not
        // just at its closed outline.
        bad.line_to({v, 0});
        EXPECT_FALSE(path_boolean(bad, {}, PathOp::union_)) << v;
        // The other operand being empty must not let a call return early, before the coordinates
        // of both are checked.
        EXPECT_FALSE(path_boolean({}, bad, PathOp::union_)) << v;
        auto why = try_path_boolean(square(0, 0, 1, 1), bad, PathOp::difference);
        ASSERT_FALSE(why);
        EXPECT_EQ(to_string(why.error()), "path contains invalid coordinates");
    }
    // Just inside the range: valid, and scaled without leaving the sweep's range.
    auto big = path_boolean(square(0, 0, 999999999.9, 999999999.9), {}, PathOp::union_);
    ASSERT_TRUE(big);
    // Rounding onto the grid never carries a result out of the valid range.
    EXPECT_TRUE(geom::path_coords_valid(*big));
    // The area is near 1e18, where neighbouring doubles are 128 apart, so the tolerance has to be
    // relative; an absolute 1e-9 as used for small squares would mean exact equality.
    const double side = 999999999.9;
    EXPECT_NEAR(std::fabs(geom::signed_area(*big)), side * side, side * side * 1e-8);
}

TEST(PathBoolean, PointBudgetCheckedBeforeFlattening) {
    geom::Path p;
    p.move_to({0, 0});
    // Loops that together flatten into more points than one boolean may take.
    for (int i = 0; i < 3000; ++i)
        p.cubic_to({1e4, -1e4}, {-1e4, 1e4}, {0, 0});
    p.close();
    // The path has just 3002 elements, so a limit on elements would not show the cost; what counts
    // is how many points the large curves flatten into.
    auto r = try_path_boolean(p, {}, PathOp::union_);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), BooleanFailure::too_many_points);
}

TEST(PathBoolean, OpenTriangleActsClosed) {
    geom::Path open;
    open.move_to({0, 0});
    open.line_to({10, 0});
    open.line_to({0, 10});
    geom::Path closed = open;
    closed.close();
    // The band covers x from 2 to 8 and leaves the missing side at x = 0 alone, so the union and
    // the difference keep that side in their outlines and show whether it was supplied.
    const geom::Path other = square(2, -5, 8, 20);
    for (PathOp op : {PathOp::union_, PathOp::intersection, PathOp::difference}) {
        auto x = path_boolean(open, other, op);
        auto y = path_boolean(closed, other, op);
        ASSERT_TRUE(x && y);
        // The comparison is exact: an open subpath must take the same route as a closed one, not
        // merely give a similar area.
        EXPECT_EQ(*x, *y);
    }
}

TEST(PathBoolean, CloseOpenSubpaths) {
    geom::Path p;
    p.line_to({1, 1});  // no move: left as it is
    p.move_to({0, 0});
    p.line_to({1, 0});
    p.move_to({5, 5});
    p.line_to({6, 5});
    p.close();
    p.move_to({9, 9});
    p.line_to({9, 8});
    const geom::Path c = close_open_subpaths(p);
    std::vector<std::size_t> closes;
    for (std::size_t i = 0; i < c.els.size(); ++i) {
        if (std::holds_alternative<geom::ClosePath>(c.els[i])) closes.push_back(i);
    }
    // The eight input elements become ten. A close is added after the line at index 2 and another
    // at the very end, while the middle subpath keeps its own, now at index 6, and gets no second
    // one.
    EXPECT_EQ(closes, (std::vector<std::size_t>{3, 6, 9}));
}

TEST(PathBoolean, FoldOverList) {
    // The second and third rectangles lie inside the first and share only part of the edge x = 5.
    // Subtracting both therefore removes 50 and 15 without counting anything twice, and
    // intersecting all three leaves no area.
    const std::vector<geom::Path> paths = {square(0, 0, 10, 10), square(0, 0, 5, 10), square(5, 0, 10, 3)};
    auto sub = apply_bool_op_many(paths, BoolOp::subtract);
    ASSERT_TRUE(sub);
    EXPECT_NEAR(std::fabs(geom::signed_area(*sub)), 100 - 50 - 15, 1e-9);
    auto inter = apply_bool_op_many(paths, BoolOp::intersect);
    ASSERT_TRUE(inter);
    EXPECT_NEAR(std::fabs(geom::signed_area(*inter)), 0, 1e-9);
    // With a single path there is nothing to subtract, and it comes back with its area intact; an
    // empty list gives an empty path and not a failure.
    auto one = apply_bool_op_many(std::span(paths).first(1), BoolOp::subtract);
    ASSERT_TRUE(one);
    EXPECT_NEAR(std::fabs(geom::signed_area(*one)), 100, 1e-9);
    auto none = apply_bool_op_many({}, BoolOp::union_);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    std::vector<geom::Path> with_bad = paths;
    // One invalid path anywhere in the list makes the whole fold fail; it is not skipped.
    with_bad[1].line_to({std::numeric_limits<double>::infinity(), 0});
    EXPECT_FALSE(apply_bool_op_many(with_bad, BoolOp::union_));
}

TEST(PathBoolean, OverlappingSquaresUnionHasNoInnerEdges) {
    auto u = apply_bool_op(square(0, 0, 10, 10), square(5, 5, 15, 15), BoolOp::union_);
    ASSERT_TRUE(u);
    ASSERT_EQ(u->els.size(), 9u);  // move, lines to the other seven corners, close
    // Two areas of 100 less the shared 25.
    EXPECT_NEAR(std::fabs(geom::signed_area(*u)), 175, 1e-9);
    // The point lies in both squares, so it would fall out if the overlap were treated as a hole.
    EXPECT_EQ(geom::winding(*u, {7, 7}) != 0, true);
}

TEST(PathBoolean, BowTieSimplifiesUnderNonZero) {
    // One self-crossing subpath: the two lobes wind in opposite senses, both count as inside.
    geom::Path bow;
    bow.move_to({0, 0});
    bow.line_to({10, 10});
    bow.line_to({10, 0});
    bow.line_to({0, 10});
    bow.close();
    auto s = simplify_path(bow);
    ASSERT_TRUE(s);
    EXPECT_NEAR(geom::signed_area(bow), 0, 1e-9);
    // Both lobes survive, now with one orientation: their areas add up instead of cancelling.
    EXPECT_NEAR(std::fabs(geom::signed_area(*s)), 50, 1e-9);
    // The lobes meet at (5, 5), so these two points lie one in each. Equal winding numbers show
    // that they now turn the same way, which the absolute area of the sum relies on.
    const int left = geom::winding(*s, {2, 5});
    const int right = geom::winding(*s, {8, 5});
    EXPECT_NE(left, 0);
    EXPECT_EQ(left, right);
}

// Random paths of every element kind, open and closed, self-crossing: the result, curves rebuilt, must
// agree with the operands' non-zero insides at random points (points on a boundary may differ).
TEST(PathBoolean, RandomPathsAgreeWithTheirOperands) {
    // The fixed seed makes a build repeat the same paths on every run, so a failure can be found
    // again by its iteration number.
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(-50, 50);
    auto random_path = [&] {
        geom::Path p;
        // One to twelve elements, with the kind drawn freely, so a path may also begin with a
        // line, a curve or a close before there has been a move.
        const int n = 1 + static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i) {
            switch (rng() % 5) {
                case 0:
                    p.move_to({u(rng), u(rng)});
                    break;
                case 1:
                    p.line_to({u(rng), u(rng)});
                    break;
                case 2:
                    p.quad_to({u(rng), u(rng)}, {u(rng), u(rng)});
                    break;
                case 3:
                    p.cubic_to({u(rng), u(rng)}, {u(rng), u(rng)}, {u(rng), u(rng)});
                    break;
                default:
                    p.close();
            }
        }
        return p;
    };
    int checked = 0, wrong = 0;
    for (int it = 0; it < 300; ++it) {
        const geom::Path a = random_path();
        const geom::Path b = random_path();
        for (PathOp op :
             {PathOp::union_, PathOp::intersection, PathOp::difference, PathOp::symmetric_difference}) {
            auto r = try_path_boolean(a, b, op);
            // The error is read only when the assertion fails, which is the only time the result
            // holds one.
            ASSERT_TRUE(r) << it << " " << to_string(r.error());
            for (int k = 0; k < 40; ++k) {
                const geom::Point q{u(rng), u(rng)};
                const bool ia = geom::winding(a, q) != 0, ib = geom::winding(b, q) != 0;
                // The expected answer combines the non-zero insides of the unprocessed operands,
                // so it does not depend on the boolean code under test.
                const bool want = op == PathOp::union_         ? ia || ib
                                  : op == PathOp::intersection ? ia && ib
                                  : op == PathOp::difference   ? ia && !ib
                                                               : ia != ib;
                ++checked;
                wrong += (geom::winding(*r, q) != 0) != want ? 1 : 0;
            }
        }
    }
    // 300 pairs, 4 operations and 40 points make 48000 checks, and integer division by 5000 allows
    // 9 misses for points that fall close to a boundary.
    EXPECT_LE(wrong, checked / 5000) << wrong << " of " << checked;
}

// The thread's kept buffers hold the previous boolean's contours, curve index and sweep: whatever ran
// before, each result equals the one made with storage of its own, errors included.
TEST(PathBoolean, KeptBuffersGiveTheResultsOfFreshOnes) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-50, 50);
    geom::Path wave;  // many contours and points first, so later calls meet longer stale buffers
    for (int ring = 0; ring < 6; ++ring) {
        for (int i = 0; i < 400; ++i) {
            const double a = 2 * std::numbers::pi * i / 400.0;
            // Each ring waves by 2 around its mean radius, and the means are 6 apart (10, 16, up
            // to 40), so the rings never cross one another.
            const double r = 10 + ring * 6 + 2 * std::sin(23 * a);
            const geom::Point q{r * std::cos(a), r * std::sin(a)};
            if (i == 0) {
                wave.move_to(q);
            } else {
                wave.line_to(q);
            }
        }
        wave.close();
    }
    // The order matters, since each call meets what the one before left behind: large input comes
    // before small, and a failing pair sits between valid ones to show that an aborted run does
    // not disturb the next.
    std::vector<std::pair<geom::Path, geom::Path>> cases = {
        {wave, circle(5, 5, 30)},
        {square(0, 0, 10, 10), square(5, 5, 15, 15)},
        {circle(0, 0, 10), geom::Path{}},
        {square(0, 0, 10, 10, false), circle(10, 10, 4)},
        {wave, square(0, 0, std::numeric_limits<double>::infinity(), 1)},
        {geom::Path{}, geom::Path{}},
        {circle(0, 0, 20), circle(8, 0, 20)},
    };
    for (int i = 0; i < 40; ++i) {
        geom::Path a, b;
        for (geom::Path* p : {&a, &b}) {
            p->move_to({u(rng), u(rng)});
            for (int k = 0; k < 6; ++k) {
                if (k % 2) {
                    p->cubic_to({u(rng), u(rng)}, {u(rng), u(rng)}, {u(rng), u(rng)});
                } else {
                    p->quad_to({u(rng), u(rng)}, {u(rng), u(rng)});
                }
            }
            if (rng() % 2) p->close();
        }
        cases.emplace_back(std::move(a), std::move(b));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        for (PathOp op :
             {PathOp::union_, PathOp::intersection, PathOp::difference, PathOp::symmetric_difference}) {
            const auto kept = try_path_boolean(cases[i].first, cases[i].second, op);
            const auto fresh = path_boolean_fresh(cases[i].first, cases[i].second, op);
            // This has to stop the test on a mismatch, because the lines below read the value or
            // the error of both results on the strength of the first one alone.
            ASSERT_EQ(kept.has_value(), fresh.has_value()) << i;
            if (kept) {
                EXPECT_EQ(*kept, *fresh) << i;
            } else {
                EXPECT_EQ(kept.error(), fresh.error()) << i;
            }
        }
    }
}

}  // namespace
}  // namespace brendosta::pathops

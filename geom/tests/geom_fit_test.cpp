/*
 * Checks that fitted and simplified curves stay close to their input while using few elements. The
 * tests build a point list or a path, run fit_polyline or simplify_path on it, and mostly pass the
 * result and its source to expect_close, which samples both and measures gaps through distance_to.
 * Element counts and variant indices then pin the shape: 1 is a line, 3 a cubic and 4 a close. The
 * tests share helpers but no mutable state.
 */
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "geom/arc.h"
#include "geom/bezier.h"
#include "geom/fit.h"
#include "geom/path_ops.h"

namespace brendosta::geom {
namespace {

double distance_to(const Path& path, Point q) {
    // The huge start value survives when the path has no segments, so an empty path fails the
    // closeness bounds instead of passing by accident.
    double best = 1e300;
    for (const PathSeg& s : segments(path))
        best = std::min(best, std::sqrt(nearest(s, q, 1e-5).distance_sq));
    return best;
}

Path polyline(const std::vector<Point>& pts, bool closed) {
    Path p;
    // Reads pts[0] unconditionally, so the list must not be empty.
    p.move_to(pts[0]);
    for (std::size_t i = 1; i < pts.size(); ++i)
        p.line_to(pts[i]);
    if (closed) p.close();
    return p;
}

// Both ways: the source stays within the accuracy of the fit and the fit does not wander off the source.
void expect_close(const Path& fit, const Path& source, double accuracy) {
    // Nine samples per source segment, both ends included. An ASSERT in a helper returns from the
    // helper alone, so the calling test still runs its later checks.
    for (const PathSeg& s : segments(source)) {
        for (int i = 0; i <= 8; ++i)
            ASSERT_LE(distance_to(fit, eval(s, i / 8.0)), accuracy + 1e-6);
    }
    // The way back is looser, twice the accuracy, and samples more densely because one fitted
    // cubic can span many source segments.
    for (const PathSeg& s : segments(fit)) {
        for (int i = 0; i <= 16; ++i)
            ASSERT_LE(distance_to(source, eval(s, i / 16.0)), 2 * accuracy);
    }
}

std::size_t count_curves(const Path& p) {
    std::size_t n = 0;
    for (const PathEl& el : p.els)
        n += el.index() == 3 ? 1 : 0;
    return n;
}

std::vector<Point> wave() {
    std::vector<Point> pts;
    // The step 0.5 is exact in binary, so x reaches 300 and the list holds 601 points. The fast
    // ripple of height 0.05 is far below the accuracy of 0.75 used by the callers, so a fit may
    // smooth it away.
    for (double x = 0; x <= 300; x += 0.5)
        pts.push_back({x, 30 * std::sin(x / 25) + 0.05 * std::sin(x * 7)});
    return pts;
}

TEST(GeomFit, PencilPolylineBecomesFewCubics) {
    std::vector<Point> pts = wave();
    Path fit = fit_polyline(pts, false, 0.75);
    expect_close(fit, polyline(pts, false), 0.75);
    EXPECT_GT(count_curves(fit), 0u);
    EXPECT_LT(fit.els.size(), 30u);
    // The end points are compared exactly, not within the accuracy: a fit must start and finish on
    // the input points themselves.
    EXPECT_EQ(std::get<MoveTo>(fit.els.front()).p, pts.front());
    EXPECT_EQ(std::get<CubicTo>(fit.els.back()).p, pts.back());
}

TEST(GeomFit, OptimizeNeedsNoMoreCubicsThanSubdivide) {
    std::vector<Point> pts = wave();
    SimplifyOptions opt;
    opt.mode = SimplifyMode::Optimize;
    Path sub = fit_polyline(pts, false, 0.75);
    Path optimized = fit_polyline(pts, false, 0.75, opt);
    expect_close(optimized, polyline(pts, false), 0.75);
    // Both fits are open and come from the same points, so comparing element counts amounts to
    // comparing the number of pieces.
    EXPECT_LE(optimized.els.size(), sub.els.size());
}

TEST(GeomFit, SharpCornersStay) {
    std::vector<Point> pts;
    for (int i = 0; i <= 100; ++i)
        pts.push_back({i * 1.0, i * 1.0});  // down-right
    // Starts at 1 because i = 0 would repeat the corner (100,100) that the first loop already
    // added.
    for (int i = 1; i <= 100; ++i)
        pts.push_back({100.0 + i, 100.0 - i});  // up-right
    Path fit = fit_polyline(pts, false, 0.5);
    expect_close(fit, polyline(pts, false), 0.5);
    bool corner_kept = false;
    for (const PathEl& el : fit.els) {
        // Looks for the corner as the exact end of a cubic. A curve that merely passes near it,
        // even within 0.5, does not count.
        if (const auto* c = std::get_if<CubicTo>(&el)) corner_kept |= c->p == Point{100, 100};
    }
    EXPECT_TRUE(corner_kept);
    EXPECT_EQ(fit.els.size(), 3u);  // one piece per straight arm
}

TEST(GeomFit, ClosedLoop) {
    std::vector<Point> pts;
    // Stops before i = 300, which would land on the first point again; the closing side comes from
    // the closed flag.
    for (int i = 0; i < 300; ++i) {
        double a = 2 * std::numbers::pi * i / 300;
        pts.push_back({50 * std::cos(a), 50 * std::sin(a)});
    }
    Path fit = fit_polyline(pts, true, 0.1);
    ASSERT_EQ(fit.els.back().index(), 4u);
    expect_close(fit, polyline(pts, true), 0.1);
    EXPECT_LT(fit.els.size(), 16u);
    // An outline shifted by 0.1 all along a circle of radius 50 changes the area by about 0.1
    // times the circumference, roughly 31.4 out of 7850.
    EXPECT_NEAR(signed_area(fit), signed_area(polyline(pts, true)), 0.1 * 2 * std::numbers::pi * 50);
}

TEST(GeomFit, DegenerateInput) {
    EXPECT_TRUE(fit_polyline({}, false, 1).empty());
    std::vector<Point> same(5, Point{3, 3});
    Path one = fit_polyline(same, true, 1);
    // Repeated points collapse to one, and the result is a bare move with no close even though a
    // closed fit was asked for.
    ASSERT_EQ(one.els.size(), 1u);
    EXPECT_EQ(one.els[0], (PathEl{MoveTo{{3, 3}}}));
    std::vector<Point> two = {{0, 0}, {0, 0}, {10, 0}};
    Path seg = fit_polyline(two, false, 0);  // accuracy 0 still terminates
    // The duplicate (0,0) adds no piece: a move and one segment remain.
    ASSERT_EQ(seg.els.size(), 2u);
    expect_close(seg, polyline({{0, 0}, {10, 0}}, false), 1e-9);
}

TEST(GeomFit, SimplifyPathMergesSmoothCurvesAndKeepsCorners) {
    // An ellipse cut into many small cubics comes back as a handful.
    Path fine = ellipse_to_path({0, 0}, {80, 40}, 0.3, 1e-9);
    // Guards the comparison below: unless the source has many elements, ending up with under half
    // of them would prove little.
    ASSERT_GT(fine.els.size(), 20u);
    Path simple = simplify_path(fine, 0.5);
    expect_close(simple, fine, 0.5);
    EXPECT_LT(simple.els.size(), fine.els.size() / 2);
    EXPECT_EQ(simple.els.back().index(), 4u);
    // A square keeps its four corners; an open second subpath stays open.
    Path p;
    p.move_to({0, 0});
    p.line_to({10, 0});
    p.line_to({10, 10});
    p.line_to({0, 10});
    p.close();
    p.move_to({20, 0});
    p.cubic_to({25, -5}, {30, 5}, {35, 0});
    Path s = simplify_path(p, 0.5);
    expect_close(s, p, 0.5);
    // The source has only three drawn sides and a close, yet the result has four: the closing side
    // from (0,10) to (0,0) comes back as an explicit line, so indices 1 to 4 are the sides and 5
    // is the close.
    ASSERT_EQ(s.els.size(), 8u);  // move, four sides, close; move, one cubic
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(s.els[i].index(), 1u) << i;  // the sides stay lines
}

TEST(GeomFit, NeverMoreElementsThanTheSource) {
    // A single looping cubic is already as simple as it gets.
    Path loop;
    loop.move_to({0, 0});
    // The cubic ends where it starts, so the close adds no line and the loop is the whole outline.
    loop.cubic_to({100, 100}, {-100, 100}, {0, 0});
    loop.close();
    EXPECT_EQ(simplify_path(loop, 0.5), loop);
    // Scattered points: no curve fits, and the polyline itself is within any accuracy.
    std::mt19937 rng(2);
    // The seed is fixed, but the standard leaves the distribution's algorithm to the library, so
    // the points can differ between platforms and the checks must hold for whatever scatter comes
    // out.
    std::uniform_real_distribution<double> coord(-100, 100);
    std::vector<Point> pts;
    for (int i = 0; i < 400; ++i)
        pts.push_back({coord(rng), coord(rng)});
    for (SimplifyMode mode : {SimplifyMode::Subdivide, SimplifyMode::Optimize}) {
        SimplifyOptions opt;
        opt.mode = mode;
        Path fit = fit_polyline(pts, false, 0.75, opt);
        // 400 points make a polyline of one move and 399 lines, so the bound is exactly the
        // element count of the unfitted input.
        EXPECT_LE(fit.els.size(), pts.size());
        expect_close(fit, polyline(pts, false), 0.75);
    }
}

}  // namespace
}  // namespace brendosta::geom

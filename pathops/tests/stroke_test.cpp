#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <variant>

#include "geom/arc.h"
#include "geom/path_ops.h"
#include "pathops/boolean.h"
#include "pathops/flatten.h"
#include "pathops/stroke.h"

namespace brendosta::pathops {
namespace {

using model::StrokeAlign;
using model::StrokeCap;
using model::StrokeJoin;

geom::Path line(geom::Point a, geom::Point b) {
    geom::Path p;
    p.move_to(a);
    p.line_to(b);
    return p;
}

geom::Path rect(double x0, double y0, double x1, double y1) {
    geom::Path p;
    p.move_to({x0, y0});
    p.line_to({x1, y0});
    p.line_to({x1, y1});
    p.line_to({x0, y1});
    p.close();
    return p;
}

// The subpaths of a path as separate paths.
std::vector<geom::Path> pieces(const geom::Path& p) {
    std::vector<geom::Path> out;
    for (const auto& el : p.els) {
        if (std::holds_alternative<geom::MoveTo>(el) || out.empty()) out.emplace_back();
        out.back().els.push_back(el);
    }
    return out;
}

std::vector<geom::Point> polygon_points(const geom::Path& p) {
    std::vector<geom::Point> out;
    for (const auto& el : p.els) {
        if (const auto* m = std::get_if<geom::MoveTo>(&el)) out.push_back(m->p);
        if (const auto* l = std::get_if<geom::LineTo>(&el)) out.push_back(l->p);
    }
    return out;
}

bool inside(const geom::Path& p, geom::Point q) {
    return geom::winding(p, q) != 0;
}

model::StrokeProps centred(double weight) {
    model::StrokeProps s;
    s.weight = weight;
    s.align = StrokeAlign::center;
    return s;
}

TEST(StrokeOutline, WeightLimits) {
    const geom::Path l = line({0, 0}, {10, 0});
    for (double w :
         {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_TRUE(outline_stroke(l, centred(w), false).empty()) << w;
    }
    auto box = geom::bounding_box(outline_stroke(l, centred(2e6), false));
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->height(), 1e6, 1e-6);
    geom::Path bad = line({0, 0}, {1e9, 0});
    EXPECT_TRUE(plain_stroke_outline(bad, 1, centred(1)).empty());
}

TEST(StrokeOutline, MiterLimitIsClamped) {
    // A turn of almost 180 degrees: its miter needs a limit of about 200.
    geom::Path p;
    p.move_to({0, 0});
    p.line_to({100, 0});
    p.line_to({0, 1});
    model::StrokeProps s = centred(2);
    s.miter_limit = 500;
    const geom::Path at500 = plain_stroke_outline(p, 2, s);
    s.miter_limit = 100;
    EXPECT_EQ(at500, plain_stroke_outline(p, 2, s));
    EXPECT_LT(geom::bounding_box(at500)->x1, 102);
    s.miter_limit = 0.5;
    const geom::Path at_half = plain_stroke_outline(p, 2, s);
    s.miter_limit = 1;
    EXPECT_EQ(at_half, plain_stroke_outline(p, 2, s));
}

TEST(StrokeOutline, SolidDashPatternsAndDashes) {
    const geom::Path l = line({0, 0}, {100, 0});
    const geom::Path solid = plain_stroke_outline(l, 2, centred(2));
    model::StrokeProps s = centred(2);
    for (std::vector<double> d : {std::vector<double>{0, 0}, std::vector<double>{0.005, 0.004}}) {
        s.dashes = d;
        EXPECT_EQ(plain_stroke_outline(l, 2, s), solid);
    }
    s.dashes = {-3, 4, 2};
    const geom::Path dashed = plain_stroke_outline(l, 2, s);
    EXPECT_EQ(pieces(dashed).size(), 17u);  // [4, 2]: 0-4, 6-10, ..., 96-100
    EXPECT_NEAR(std::fabs(geom::signed_area(dashed)), 2 * (16 * 4 + 4), 1e-6);
    s.dashes = {5};
    EXPECT_EQ(pieces(plain_stroke_outline(l, 2, s)).size(), 10u);  // [5, 5]
}

TEST(StrokeOutline, TriangleArrowAtWeightTwo) {
    model::StrokeProps s = centred(2);
    s.cap_end = StrokeCap::triangleArrow;
    const geom::Path out = outline_stroke(line({0, 0}, {20, 0}), s, false);
    const auto parts = pieces(out);
    ASSERT_EQ(parts.size(), 2u);
    // The body ends butt at the end point.
    EXPECT_NEAR(geom::bounding_box(parts[0])->x1, 20, 1e-9);
    const auto tri = polygon_points(parts[1]);
    ASSERT_EQ(tri.size(), 3u);
    EXPECT_NEAR(tri[0].x, 21, 1e-12);  // the tip half a stroke width past the end
    EXPECT_NEAR(tri[0].y, 0, 1e-12);
    EXPECT_NEAR(tri[1].x, 14, 1e-12);  // base K = 6 behind the end
    EXPECT_NEAR(std::fabs(tri[1].y), 3.6, 1e-12);
    EXPECT_NEAR(tri[2].x, 14, 1e-12);
    EXPECT_NEAR(tri[1].y, -tri[2].y, 1e-12);
}

TEST(StrokeOutline, MarkerEnds) {
    const geom::Path l = line({0, 0}, {20, 0});
    struct Case {
        StrokeCap cap;
        double reach_past_end;  // of the body and marker together
    };
    // circleFilled draws a round end under a circle of radius 0.4 K; diamondFilled a square end under a
    // diamond reaching 0.5 K; lineArrow is stroked round at the tip.
    for (const Case& c : {Case{StrokeCap::circleFilled, 2.4}, Case{StrokeCap::diamondFilled, 3},
                          Case{StrokeCap::lineArrow, 1}, Case{StrokeCap::reversedTriangle, 0}}) {
        model::StrokeProps s = centred(2);
        s.cap_start = c.cap;
        const geom::Path out = outline_stroke(l, s, false);
        EXPECT_NEAR(-geom::bounding_box(out)->x0, c.reach_past_end, 0.01) << static_cast<int>(c.cap);
    }
    EXPECT_FALSE(stroke_end_marker(l, StrokeCap::round, 2, PathEnd::end));
    EXPECT_FALSE(stroke_end_marker(geom::Path{}, StrokeCap::triangleArrow, 2, PathEnd::end));
    // A curve with a zero end handle takes its end direction from the other control.
    geom::Path c;
    c.move_to({0, 0});
    c.cubic_to({10, 0}, {20, 0}, {20, 0});
    auto m = stroke_end_marker(c, StrokeCap::triangleArrow, 2, PathEnd::end);
    ASSERT_TRUE(m);
    EXPECT_NEAR(polygon_points(*m)[0].x, 21, 1e-12);
}

TEST(StrokeOutline, AlignmentOnClosedOutlines) {
    const geom::Path r = rect(0, 0, 10, 10);
    model::StrokeProps s;
    s.weight = 1;
    s.align = StrokeAlign::outside;
    const geom::Path out = outline_stroke(r, s, true);
    EXPECT_NEAR(std::fabs(geom::signed_area(out)), 144 - 100, 1e-6);
    EXPECT_TRUE(inside(out, {-0.5, 5}));
    EXPECT_FALSE(inside(out, {0.5, 5}));
    s.align = StrokeAlign::inside;
    const geom::Path in = outline_stroke(r, s, true);
    EXPECT_NEAR(std::fabs(geom::signed_area(in)), 100 - 64, 1e-6);
    EXPECT_TRUE(inside(in, {0.5, 5}));
    EXPECT_FALSE(inside(in, {-0.5, 5}));
    // Not closed: the centred stroke.
    s.align = StrokeAlign::outside;
    const geom::Path open = outline_stroke(r, s, false);
    EXPECT_TRUE(inside(open, {0.4, 5}));
    EXPECT_TRUE(inside(open, {-0.4, 5}));
}

// Dashes far shorter than the stroke is wide overlap hundreds of others; the inside and outside cuts of
// such bodies (once minutes inside the sweep) cover where some dash of the body covers and the shape does
// (inside) or does not (outside). Cuts of ordinary dashes are the cut of the whole body, as before.
TEST(StrokeOutline, InsideAndOutsideCutsOfDenseDashes) {
    const geom::Path square = rect(0, 0, 24, 16);
    struct Case {
        std::vector<double> dashes;
        double weight;
        bool dense;
    };
    const Case cases[] = {
        {{0, 0.5}, 6, true},    // dots half a unit apart on a 12-unit-wide body
        {{0.2, 0.3}, 4, true},  // short dashes
        {{6, 4}, 4, false},     // ordinary dashes
        {{1, 1}, 1.5, false},   // fine but not dense
    };
    for (const Case& c : cases) {
        for (StrokeAlign align : {StrokeAlign::inside, StrokeAlign::outside}) {
            SCOPED_TRACE(testing::Message()
                         << "dashes " << c.dashes[0] << "," << c.dashes[1] << " weight " << c.weight
                         << (align == StrokeAlign::inside ? " inside" : " outside"));
            model::StrokeProps s = centred(c.weight);
            s.dashes = c.dashes;
            s.cap_start = s.cap_end = StrokeCap::round;
            s.align = align;
            const geom::Path cut = outline_stroke(square, s, true);
            ASSERT_FALSE(cut.empty());
            s.align = StrokeAlign::center;
            s.weight = 2 * c.weight;
            const geom::Path body = outline_stroke(square, s, true);
            if (!c.dense) {
                const auto whole = path_boolean(
                    body, square, align == StrokeAlign::inside ? PathOp::intersection : PathOp::difference);
                ASSERT_TRUE(whole);
                EXPECT_EQ(cut.els, whole->els);
                continue;
            }
            const std::vector<geom::Path> dashes = pieces(body);
            ASSERT_GT(dashes.size(), 100u);
            auto covered = [&](geom::Point q) {
                if (inside(square, q) != (align == StrokeAlign::inside)) return false;
                for (const geom::Path& d : dashes)
                    if (inside(d, q)) return true;
                return false;
            };
            // Both are flattened to within the sweep's tolerance: a sample counts where no point near it
            // agrees.
            int differ = 0;
            for (double x = -13; x <= 37; x += 0.97)
                for (double y = -13; y <= 29; y += 0.83) {
                    const bool in = inside(cut, {x, y});
                    bool agrees = false;
                    for (geom::Point d : {geom::Point{0, 0}, {0.02, 0}, {-0.02, 0}, {0, 0.02}, {0, -0.02}})
                        agrees = agrees || covered({x + d.x, y + d.y}) == in;
                    if (!agrees) ++differ;
                }
            EXPECT_EQ(differ, 0);
        }
    }
}

// The dots of a width-profiled dash pattern on an outline without area: ten thousand pieces, each
// overlapping hundreds of others.
TEST(StrokeOutline, TenThousandOverlappingDotsCutInTime) {
    geom::Path p;
    p.move_to({192.765625, 397.484375});
    p.move_to({393.515625, 1.84375});
    p.line_to({10, 10});
    p.move_to({-0.015625, -0.015625});
    p.line_to({0, 40.046875});
    model::StrokeProps s = centred(28.25);
    s.join = StrokeJoin::round;
    s.cap_start = StrokeCap::round;
    s.miter_limit = 22.5;
    s.dashes = {0, 0, 0.0625};
    s.width_profile = model::WidthProfile{{{0, 0.15625, 0}, {1, 2.0, 0.5}}};
    s.align = StrokeAlign::inside;
    EXPECT_TRUE(outline_stroke(p, s, true).empty()) << "nothing lies inside an outline without area";
    s.align = StrokeAlign::outside;
    EXPECT_GT(pieces(outline_stroke(p, s, true)).size(), 10000u);
}

TEST(StrokeOutline, NetworkVertexJoin) {
    model::VectorNetwork net;
    net.vertices = {model::new_vertex({0, 0}), model::new_vertex({10, 0}), model::new_vertex({10, 10})};
    net.segments = {model::Segment{0, 1, {}, {}}, model::Segment{1, 2, {}, {}}};
    const geom::Path path = model::vector_network_path(net);
    model::StrokeProps s = centred(4);
    s.join = StrokeJoin::miter;
    // No own caps or joins: stroked as its path.
    EXPECT_FALSE(prepare_network_stroke(net, s));
    EXPECT_EQ(outline_stroke(path, s, false, &net), outline_stroke(path, s, false));
    // A join equal to the stroke's is no override.
    net.vertices[1].join = StrokeJoin::miter;
    EXPECT_FALSE(prepare_network_stroke(net, s));
    net.vertices[1].join = StrokeJoin::round;
    auto data = prepare_network_stroke(net, s);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->chains.size(), 2u);
    EXPECT_EQ(data->degree, (std::vector<std::uint32_t>{1, 2, 1}));
    const geom::Path out = outline_stroke(path, s, false, &net);
    EXPECT_EQ(pieces(out).size(), 3u);        // two chains ending butt at the vertex, and the join piece
    EXPECT_TRUE(inside(out, {11.2, -1.2}));   // inside the round join
    EXPECT_FALSE(inside(out, {11.9, -1.9}));  // where a miter would reach
}

TEST(StrokeOutline, NetworkOwnCaps) {
    model::VectorNetwork net;
    net.vertices = {model::new_vertex({0, 0}), model::new_vertex({10, 0})};
    net.segments = {model::Segment{0, 1, {}, {}}};
    net.vertices[1].cap = StrokeCap::triangleArrow;
    model::StrokeProps s = centred(2);
    const geom::Path out = outline_stroke(model::vector_network_path(net), s, false, &net);
    const auto parts = pieces(out);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_NEAR(polygon_points(parts[1])[0].x, 11, 1e-12);
}

TEST(StrokeOutline, SideStrokeBands) {
    const geom::Path out = side_stroke_outline(10, 10, {1, 1, 1, 1}, StrokeAlign::inside);
    const auto parts = pieces(out);
    ASSERT_EQ(parts.size(), 4u);
    const geom::Rect want[] = {{0, 0, 10, 1}, {0, 9, 10, 10}, {0, 1, 1, 9}, {9, 1, 10, 9}};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(*geom::bounding_box(parts[i]), want[i]) << i;
    const geom::Path some = side_stroke_outline(10, 10, {2, -1, std::nan(""), 0}, StrokeAlign::outside);
    ASSERT_EQ(pieces(some).size(), 1u);
    EXPECT_EQ(*geom::bounding_box(some), (geom::Rect{0, -2, 10, 0}));
}

TEST(StrokeOutline, ProfileFallsBackToPlain) {
    geom::Path wild;
    wild.move_to({0, 0});
    for (int i = 0; i < 40; ++i)
        wild.cubic_to({2e5, 1e5}, {-2e5, 1e5}, {static_cast<double>(i + 1), 0});
    model::StrokeProps s = centred(2);
    s.width_profile = model::WidthProfile{{{0, 1, 0}, {1, 3, 0}}};
    const geom::Path out = outline_stroke(wild, s, false);
    EXPECT_FALSE(out.empty());
    EXPECT_EQ(out, plain_stroke_outline(wild, 2, s));
}

TEST(StrokeOutline, LongPathStaysWithinBudget) {
    geom::Path p;
    p.move_to({0, 0});
    for (int i = 1; i <= 2000; ++i)
        p.cubic_to({i - 0.7, 5}, {i - 0.3, -5}, {static_cast<double>(i), 0});
    model::StrokeProps s = centred(1);
    s.join = StrokeJoin::round;
    const geom::Path out = outline_stroke(p, s, false);
    ASSERT_EQ(pieces(out).size(), 1u);
    auto box = geom::bounding_box(out);
    EXPECT_NEAR(box->x1, 2000, 1.0);
}

TEST(StrokeOutline, OutlineBudgetCheckedBeforeBuilding) {
    geom::Path zigzag;
    zigzag.move_to({0, 0});
    for (int i = 1; i <= 40000; ++i)
        zigzag.line_to({i * 2.0, (i % 2) * 3.0});
    model::StrokeProps s = centred(1000);
    s.join = StrokeJoin::miter;
    EXPECT_FALSE(outline_stroke(zigzag, s, false).empty());
    // Wide round joins at every vertex would need more outline points than one stroke may give.
    s.join = StrokeJoin::round;
    EXPECT_TRUE(outline_stroke(zigzag, s, false).empty());
}

// What is told as left out for its points is exactly what draws nothing.
TEST(StrokeOutline, RefusedPointsAgreeWithTheOutline) {
    geom::Path zigzag;
    zigzag.move_to({0, 0});
    for (int i = 1; i <= 40000; ++i)
        zigzag.line_to({i * 2.0, (i % 2) * 3.0});
    geom::Path shorter;
    shorter.move_to({0, 0});
    for (int i = 1; i <= 35000; ++i)
        shorter.line_to({i * 2.0, (i % 2) * 3.0});
    geom::Path huge;
    huge.move_to({0, 0});
    for (std::size_t i = 1; i <= kMaxStrokePoints; ++i)
        huge.line_to({static_cast<double>(i), (i % 2) * 3.0});
    // Dashes of one unit: 50,000 round-capped ones give more outline points than one stroke may, 20,000
    // fewer, though their points alone could reach the limit.
    const geom::Path long_line = line({0, 0}, {100000, 0});
    const geom::Path mid_line = line({0, 0}, {40000, 0});
    // Each of its near half turns gives a round join of about 65 points.
    geom::Path dense;
    dense.move_to({0, 0});
    for (int i = 1; i <= 100000; ++i)
        dense.line_to({i * 0.01, (i % 2) * 3.0});
    struct Case {
        const char* name;
        const geom::Path* path;
        double weight;
        StrokeJoin join;
        bool brush;
        std::optional<std::size_t> refused;
        std::vector<double> dashes = {};
        StrokeCap cap = StrokeCap::none;
    };
    const Case cases[] = {
        {"narrow miter joins", &zigzag, 1000, StrokeJoin::miter, false, std::nullopt},
        {"wide round joins", &zigzag, 1000, StrokeJoin::round, false, 40002},
        {"fewer round joins", &shorter, 1000, StrokeJoin::round, false, 35002},
        {"a brush stamps what it can walk", &shorter, 1000, StrokeJoin::round, true, std::nullopt},
        {"a brush past its walk is stroked plain", &zigzag, 1000, StrokeJoin::round, true, 40002},
        {"past the flattened points", &huge, 1, StrokeJoin::bevel, false, kMaxStrokePoints + 2},
        {"dashes past the outline points",
         &long_line,
         1000,
         StrokeJoin::miter,
         false,
         100000,
         {1, 1},
         StrokeCap::round},
        {"dashes within them",
         &mid_line,
         1000,
         StrokeJoin::miter,
         false,
         std::nullopt,
         {1, 1},
         StrokeCap::round},
        {"dashed, past the flattened points",
         &huge,
         1,
         StrokeJoin::bevel,
         false,
         kMaxStrokePoints + 2,
         {5, 5}},
        {"too many dashes: stroked solid, past the outline points",
         &dense,
         1000,
         StrokeJoin::round,
         false,
         100001,
         {0.01, 0.01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::StrokeProps s = centred(c.weight);
        s.join = c.join;
        s.dashes = c.dashes;
        s.cap_start = s.cap_end = c.cap;
        if (c.brush) s.brush = model::Brush{.preset = "taper"};
        EXPECT_EQ(stroke_refused_points(*c.path, s, false), c.refused);
        EXPECT_EQ(outline_stroke(*c.path, s, false).empty(), c.refused.has_value());
    }
}

// A curve flattened into many slight turns is outlined with one point a side at each turn, where the
// offsets meet, whatever the join: the ring of a stroked circle lies on its two radii, with its area.
TEST(StrokeOutline, SlightTurnsGiveOnePointASide) {
    const geom::Path circle = geom::ellipse_to_path({0, 0}, {100, 100}, 0, 0.01);
    const std::size_t flat = count_flat_points(circle, kStrokeTolerance);
    for (const StrokeJoin join : {StrokeJoin::miter, StrokeJoin::round, StrokeJoin::bevel}) {
        SCOPED_TRACE(static_cast<int>(join));
        model::StrokeProps s = centred(10);
        s.join = join;
        const geom::Path out = outline_stroke(circle, s, true);
        ASSERT_FALSE(out.empty());
        EXPECT_LE(out.els.size(), 2 * flat + 4);
        EXPECT_NEAR(std::fabs(geom::signed_area(out)), std::numbers::pi * (105.0 * 105 - 95.0 * 95), 2.0);
        for (const geom::Point p : polygon_points(out)) {
            const double r = std::hypot(p.x, p.y);
            EXPECT_TRUE(std::fabs(r - 105) < 0.06 || std::fabs(r - 95) < 0.06) << r;
        }
    }
}

}  // namespace
}  // namespace brendosta::pathops

#include "render/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "render/outlines.h"
#include "render/tests/fixtures.h"

namespace brendosta::render {
namespace {

using testing::Px;
using testing::px;

RasterPath rect_path(double x0, double y0, double x1, double y1) {
    geom::Path p;
    p.move_to({x0, y0});
    p.line_to({x1, y0});
    p.line_to({x1, y1});
    p.line_to({x0, y1});
    p.close();
    return *to_raster_path(p);
}

TEST(Raster, SolidColoursArePremultipliedOnce) {
    Pixmap p(8, 8);
    fill_path(p, rect_path(2, 2, 6, 6), SolidShader{{1, 0, 0, 0.4f}}, FillRule::nonzero, {});
    EXPECT_EQ(px(p, 3, 3), (Px{102, 0, 0, 102}));
    EXPECT_EQ(px(p, 1, 1), (Px{0, 0, 0, 0}));
    EXPECT_EQ(px(p, 6, 3), (Px{0, 0, 0, 0}));
}

TEST(Raster, LongCoveredRunsAndEdgesAgree) {
    // The wide rectangle goes through the unmasked run path, its half-covered column through the mask.
    Pixmap p(300, 4);
    fill_path(p, rect_path(0, 0, 200.5, 4), SolidShader{{0, 0, 1, 1}}, FillRule::nonzero, {});
    EXPECT_EQ(px(p, 0, 0), (Px{0, 0, 255, 255}));
    EXPECT_EQ(px(p, 199, 3), (Px{0, 0, 255, 255}));
    EXPECT_NEAR(px(p, 200, 2)[3], 128, 1);
    EXPECT_EQ(px(p, 201, 2)[3], 0);
}

TEST(Raster, WhatCannotBeDrawnDrawsNothing) {
    Pixmap p(8, 8);
    const RasterPath r = rect_path(0, 0, 8, 8);
    fill_path(p, r, SolidShader{{1, 1, 1, 1}}, FillRule::nonzero, geom::Affine{NAN, 0, 0, 1, 0, 0});
    fill_path(p, r, SolidShader{{1, 1, 1, 1}}, FillRule::nonzero, geom::Affine{1, 0, 0, 1, INFINITY, 0});
    // Far beyond any view: the clipper's arithmetic would overflow, so the path is refused.
    fill_path(p, r, SolidShader{{1, 1, 1, 1}}, FillRule::nonzero,
              geom::Affine{1e300, 0, 0, 1e300, -1e300, 0});
    for (auto b : p.data)
        EXPECT_EQ(b, 0);
    geom::Path nan_path;
    nan_path.move_to({0, 0});
    nan_path.line_to({NAN, 1});
    EXPECT_FALSE(to_raster_path(nan_path));
    geom::Path only_move;
    only_move.move_to({1, 1});
    EXPECT_FALSE(to_raster_path(only_move));
}

TEST(Raster, HugeShapesAroundTheViewStillCover) {
    // A rectangle a billion pixels wide: the double-precision clipper keeps it exact.
    Pixmap p(4, 4);
    fill_path(p, rect_path(-1e9, -1e9, 1e9, 1e9), SolidShader{{0, 1, 0, 1}}, FillRule::nonzero, {});
    EXPECT_EQ(px(p, 0, 0), (Px{0, 255, 0, 255}));
    EXPECT_EQ(px(p, 3, 3), (Px{0, 255, 0, 255}));
}

TEST(Raster, CellOverflowIsRedoneInSmallerStrips) {
    // A dense zigzag makes far more cells than one 4096-cell block holds.
    geom::Path z;
    z.move_to({0, 0});
    for (int i = 0; i < 400; ++i)
        z.line_to({(i % 2) ? 199.7 : 0.3, 0.5 * i});
    z.line_to({0, 200});
    z.close();
    const RasterPath rp = *to_raster_path(z);
    Pixmap reference(200, 200), limited(200, 200);
    detail::fill_path_with_limit(reference, rp, SolidShader{{0, 0, 0, 1}}, FillRule::evenodd, {},
                                 RasterBlend::source_over, kCellBlockLimit);
    const auto before = detail::strip_redo_count();
    detail::fill_path_with_limit(limited, rp, SolidShader{{0, 0, 0, 1}}, FillRule::evenodd, {},
                                 RasterBlend::source_over, 1);
    EXPECT_GT(detail::strip_redo_count(), before);
    EXPECT_EQ(limited, reference);
}

// Twenty thousand copies of one square wind past what 32-bit sums of coverage hold, across a row and inside
// the cells on its edges: non-zero stays covered, even-odd follows the parity of the copies. A contour
// looping 50,000 times inside one pixel does the same within a single cell.
TEST(Raster, WindingsPastThirtyTwoBitsKeepTheirCoverage) {
    struct Case {
        const char* name;
        FillRule rule;
        int copies;
        std::uint8_t inside, edge;  // alpha at (3, 3) and on the half-covered column 1
    };
    const Case cases[] = {
        {"non-zero", FillRule::nonzero, 20000, 255, 255},
        {"even-odd, even", FillRule::evenodd, 20000, 0, 0},
        {"even-odd, odd", FillRule::evenodd, 20001, 255, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        geom::Path stack;
        for (int i = 0; i < c.copies; ++i) {
            stack.move_to({1.5, 1.5});
            stack.line_to({6.5, 1.5});
            stack.line_to({6.5, 6.5});
            stack.line_to({1.5, 6.5});
            stack.close();
        }
        Pixmap p(8, 8);
        fill_path(p, *to_raster_path(stack), SolidShader{{0, 0, 0, 1}}, c.rule, {});
        EXPECT_EQ(px(p, 3, 3)[3], c.inside);
        EXPECT_EQ(px(p, 1, 3)[3], c.edge);
        EXPECT_EQ(px(p, 7, 3)[3], 0);
    }
    geom::Path loops;
    loops.move_to({3.2, 3.2});
    for (int i = 0; i < 50000; ++i) {
        loops.line_to({3.8, 3.2});
        loops.line_to({3.8, 3.8});
        loops.line_to({3.2, 3.8});
        loops.line_to({3.2, 3.2});
    }
    loops.close();
    Pixmap p(8, 8);
    fill_path(p, *to_raster_path(loops), SolidShader{{0, 0, 0, 1}}, FillRule::nonzero, {});
    EXPECT_EQ(px(p, 3, 3)[3], 255);
    EXPECT_EQ(px(p, 4, 3)[3], 0);
}

// A closed polygon of `points` pseudo-random corners in [lo, hi)², each 97th edge a curve when `curves`.
geom::Path tangled_polygon(int points, double lo, double hi, bool curves) {
    geom::Path tangle;
    std::uint32_t seed = 7;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * double(seed >> 8) / double(1u << 24);
    };
    tangle.move_to({lo, lo});
    for (int i = 0; i < points; ++i) {
        const geom::Point p{next(), next()};
        if (curves && i % 97 == 0)
            tangle.quad_to({next(), next()}, p);
        else
            tangle.line_to(p);
    }
    tangle.close();
    return tangle;
}

// Runs of points beyond one side of the target are kept by their ends only. Drawn band by band, where
// most of its points lie beyond a band's edges, a tangled polygon keeps few points per band and gives the
// rows of the whole drawing (up to the clipper's rounding where an edge crosses a band's border), for
// both fill rules and with curves among the lines.
TEST(Raster, BandsOfATangledPathKeepTheirPointsAndMatchTheWholeDrawing) {
    const RasterPath rp = *to_raster_path(tangled_polygon(1200, -30, 230, true));
    auto worst_difference = [](const Pixmap& part, const Pixmap& whole, int x0, int y0) {
        int worst = 0;
        for (std::uint32_t y = 0; y < part.height; ++y)
            for (std::uint32_t x = 0; x < part.width * 4; ++x)
                worst = std::max(worst, std::abs(int(part.row(y)[x]) - int(whole.pixel(x0, y0 + y)[x])));
        return worst;
    };
    for (const FillRule rule : {FillRule::nonzero, FillRule::evenodd}) {
        Pixmap whole(200, 200);
        fill_path(whole, rp, SolidShader{{0, 0, 0, 1}}, rule, {});
        const std::uint64_t all_points = detail::device_points_kept();
        for (int top = 0; top < 200; top += 25) {
            Pixmap band(200, 25);
            fill_path(band, rp, SolidShader{{0, 0, 0, 1}}, rule, geom::Affine::translate(0, -top));
            EXPECT_LT(detail::device_points_kept(), all_points * 9 / 10) << top;
            EXPECT_LE(worst_difference(band, whole, 0, top), 8) << "rows from " << top;
        }
        Pixmap column(40, 200);
        fill_path(column, rp, SolidShader{{0, 0, 0, 1}}, rule, geom::Affine::translate(-80, 0));
        EXPECT_LT(detail::device_points_kept(), all_points * 9 / 10);
        EXPECT_LE(worst_difference(column, whole, 80, 0), 8);
    }
}

// A random polygon of many long edges makes more cells than the rasteriser's blocks hold: it is redone
// in strips and every row is drawn, and a fill after it on the same thread still draws (the rasteriser
// once ran out of blocks for good and drew nothing more).
TEST(Raster, APathPastTheCellBlocksLeavesTheNextFillsDrawing) {
    const geom::Path tangle = tangled_polygon(2500, 0, 1000, false);
    Pixmap big(1000, 1000);
    const auto before = detail::strip_redo_count();
    fill_path(big, *to_raster_path(tangle), SolidShader{{0, 0, 0, 1}}, FillRule::nonzero, {});
    EXPECT_GT(detail::strip_redo_count(), before);
    int blank_rows = 0;
    for (std::uint32_t y = 10; y < big.height - 10; ++y) {
        bool covered = false;
        for (std::uint32_t x = 0; x < big.width && !covered; ++x)
            covered = big.pixel(x, y)[3] == 255;
        blank_rows += !covered;
    }
    EXPECT_EQ(blank_rows, 0);
    for (int round = 0; round < 2; ++round) {
        Pixmap small(8, 8);
        fill_path(small, rect_path(2, 2, 6, 6), SolidShader{{1, 0, 0, 1}}, FillRule::nonzero, {});
        EXPECT_EQ(px(small, 3, 3), (Px{255, 0, 0, 255})) << round;
    }
}

TEST(Raster, ClearingByCoverageKeepsWhatTheMaskMisses) {
    Pixmap p(6, 6);
    fill_pixmap(p, {1, 0, 0, 1});
    Mask m(6, 6);
    m.data[2 * 6 + 2] = 255;
    m.data[2 * 6 + 3] = 128;
    clear_by_coverage(p, 0, 0, m);
    EXPECT_EQ(px(p, 2, 2), (Px{0, 0, 0, 0}));
    EXPECT_EQ(px(p, 3, 2), (Px{127, 0, 0, 127}));
    EXPECT_EQ(px(p, 0, 0), (Px{255, 0, 0, 255}));  // OP_CLEAR would have cleared this too
    EXPECT_EQ(px(p, 5, 5), (Px{255, 0, 0, 255}));
}

TEST(Raster, CompositingThroughAMaskLeavesUncoveredPixels) {
    Pixmap dst(4, 1), src(4, 1);
    fill_pixmap(dst, {0, 0, 1, 1});
    fill_pixmap(src, {1, 0, 0, 1});
    Mask m(4, 1);
    m.data = {255, 0, 0, 255};
    composite(dst, 0, 0, src, 1, RasterBlend::source_over, &m);
    EXPECT_EQ(px(dst, 0, 0), (Px{255, 0, 0, 255}));
    EXPECT_EQ(px(dst, 1, 0), (Px{0, 0, 255, 255}));  // OP_SRC with a mask would leave src x mask = 0
    EXPECT_EQ(px(dst, 3, 0), (Px{255, 0, 0, 255}));
}

TEST(Raster, LinearGradientIsEvaluatedFromStraightStops) {
    Pixmap p(256, 1);
    GradientShader g;
    g.shape = GradientShape::linear;
    g.stops = {{0, {1, 0, 0, 0}}, {1, {1, 0, 0, 1}}};
    g.transform = {256, 0, 0, 1, 0, 0};
    fill_path(p, rect_path(0, 0, 256, 1), g, FillRule::nonzero, {});
    // Half way the straight red at alpha 0.5 is (128, 0, 0, 128) premultiplied, not 64.
    const Px mid = px(p, 127, 0);
    EXPECT_NEAR(mid[3], 128, 1);
    EXPECT_EQ(mid[0], mid[3]);
    EXPECT_LT(px(p, 0, 0)[3], 2);
    EXPECT_GT(px(p, 255, 0)[3], 253);
}

TEST(Raster, RadialAndSweepGradientsPadOutside) {
    Pixmap p(20, 20);
    GradientShader g;
    g.shape = GradientShape::radial;
    g.stops = {{0, {1, 1, 1, 1}}, {1, {0, 0, 0, 1}}};
    g.transform = {5, 0, 0, 5, 10, 10};
    fill_path(p, rect_path(0, 0, 20, 20), g, FillRule::nonzero, {});
    EXPECT_GT(px(p, 10, 10)[0], 200);
    EXPECT_EQ(px(p, 0, 0), (Px{0, 0, 0, 255}));
    g.shape = GradientShape::sweep;
    fill_path(p, rect_path(0, 0, 20, 20), g, FillRule::nonzero, {});
    EXPECT_GT(px(p, 19, 11)[0], 230);  // just after angle 0
    EXPECT_LT(px(p, 19, 9)[0], 25);    // just before a full turn
}

TEST(Raster, PatternsFarFromTheOriginSampleExactly) {
    // Fixed-point sampling transforms saturate near 32768; ours work in double and wrap repeats.
    Pixmap tile(2, 1);
    tile.data = {255, 0, 0, 255, 0, 0, 255, 255};
    auto shared = std::make_shared<const Pixmap>(tile);
    for (double offset : {0.0, 40000.0, 1e9}) {
        Pixmap p(4, 1);
        PatternShader s{shared, geom::Affine::translate(-offset, 0), Spread::repeat, Sampling::nearest, 1};
        fill_path(p, rect_path(0, 0, 4, 1), s, FillRule::nonzero, {});
        EXPECT_EQ(px(p, 0, 0), (Px{255, 0, 0, 255})) << offset;
        EXPECT_EQ(px(p, 1, 0), (Px{0, 0, 255, 255})) << offset;
    }
}

TEST(Raster, PlusDarkerIsLinearBurn) {
    Pixmap dst(1, 1), src(1, 1);
    fill_pixmap(dst, {0.5f, 0.5f, 0.5f, 1});
    fill_pixmap(src, {0.5f, 0.5f, 0.5f, 1});
    // Grey 0.5 is stored as 128/255, a hair above a half: the burn leaves 1/255.
    Pixmap over_grey = dst;
    composite_plus_darker(over_grey, 0, 0, src, 1);
    EXPECT_EQ(px(over_grey, 0, 0), (Px{1, 1, 1, 255}));
    Pixmap darker(1, 1), darker_src(1, 1);
    darker.data = {127, 127, 127, 255};
    darker_src.data = {127, 127, 127, 255};
    composite_plus_darker(darker, 0, 0, darker_src, 1);
    EXPECT_EQ(px(darker, 0, 0), (Px{0, 0, 0, 255}));
    Pixmap over_clear(1, 1);
    composite_plus_darker(over_clear, 0, 0, src, 1);
    EXPECT_EQ(px(over_clear, 0, 0), px(src, 0, 0));
    Pixmap untouched = dst;
    composite_plus_darker(untouched, 0, 0, src, 0);
    composite_plus_darker(untouched, 0, 0, src, NAN);
    EXPECT_EQ(untouched, dst);
}

TEST(Raster, BlendModesGoThroughPixmanOperators) {
    struct Case {
        RasterBlend blend;
        Px expected;
    };
    // Grey 0.5 source onto opaque (0.8, 0.2, 1.0).
    for (const Case& c :
         {Case{RasterBlend::multiply, {102, 26, 128, 255}}, Case{RasterBlend::screen, {230, 153, 255, 255}},
          Case{RasterBlend::plus, {255, 179, 255, 255}}, Case{RasterBlend::darken, {128, 51, 128, 255}}}) {
        Pixmap dst(1, 1), src(1, 1);
        fill_pixmap(dst, {0.8f, 0.2f, 1, 1});
        fill_pixmap(src, {0.5f, 0.5f, 0.5f, 1});
        composite(dst, 0, 0, src, 1, c.blend);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(px(dst, 0, 0)[k], c.expected[k], 1) << int(c.blend) << " channel " << k;
    }
}

TEST(Raster, OpacityScalesACompositedLayer) {
    Pixmap dst(1, 1), src(1, 1);
    fill_pixmap(src, {1, 0, 0, 1});
    composite(dst, 0, 0, src, 0.5f, RasterBlend::source_over);
    EXPECT_EQ(px(dst, 0, 0), (Px{128, 0, 0, 128}));
    Pixmap none(1, 1);
    composite(none, 0, 0, src, NAN, RasterBlend::source_over);
    EXPECT_EQ(px(none, 0, 0), (Px{0, 0, 0, 0}));
}

}  // namespace
}  // namespace brendosta::render

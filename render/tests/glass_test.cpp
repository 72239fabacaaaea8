/*
 * Checks the glass effect from its parts up to the finished pixels. Parameter clamping, the
 * distance field and bilinear sampling are tested alone first, the field against two slower
 * computations of the same result. The effect tests then run glass_effect on a small rectangle
 * over a backdrop with a margin, switching off refraction, light or frost so that the remaining
 * part can be predicted pixel by pixel. Random input comes from fixed seeds, so a failure repeats.
 */
#include "render/glass.h"

#include <random>

#include <gtest/gtest.h>

#include "render/tests/fixtures.h"

namespace brendosta::render {
namespace {

using testing::Px;
using testing::px;

OutlinePath rect_outline(double x, double y, double w, double h) {
    geom::Path p;
    p.move_to({x, y});
    p.line_to({x + w, y});
    p.line_to({x + w, y + h});
    p.line_to({x, y + h});
    p.close();
    return {p, FillRule::nonzero};
}

TEST(GlassGeometry, DefaultsAndClamps) {
    model::Glass nan;
    // NaN in each of these fields has to give the default value, not spread into the geometry; the
    // expectations on a below spell those defaults out.
    nan.light_angle = nan.light_intensity = nan.refraction = nan.depth = NAN;
    nan.dispersion = nan.frost = nan.splay = NAN;
    const GlassGeometry a = glass_geometry(nan, 1);
    const GlassGeometry d = glass_geometry(model::Glass{}, 1);
    EXPECT_DOUBLE_EQ(a.theta, -0.7853981633974483);
    EXPECT_DOUBLE_EQ(a.intensity, 0.8);
    EXPECT_DOUBLE_EQ(a.refraction, 0.8);
    EXPECT_DOUBLE_EQ(a.depth_px, 20);
    EXPECT_DOUBLE_EQ(a.dispersion, 0.125);
    EXPECT_DOUBLE_EQ(a.frost, 2);
    EXPECT_DOUBLE_EQ(a.splay, 0);
    EXPECT_EQ(a.pad, d.pad);
    model::Glass g;
    const GlassGeometry at2 = glass_geometry(g, 2);
    EXPECT_DOUBLE_EQ(at2.depth_px, 40);
    EXPECT_EQ(at2.smoothing, 4);
    // Depth scales with the second argument, 20 becoming 40 at scale 2, but is capped in pixels:
    // 1000 x 2 = 2000 comes out as 1024. The padding follows the capped depth, 1024 + 32 + 4 =
    // 1060.
    g.depth = 1000;
    const GlassGeometry deep = glass_geometry(g, 2);
    EXPECT_DOUBLE_EQ(deep.depth_px, 1024);
    EXPECT_EQ(deep.smoothing, 8);
    EXPECT_EQ(deep.band, 1024u);
    EXPECT_EQ(deep.pad, 1024u + 32 + 4);
    g.light_intensity = 0;
    EXPECT_EQ(glass_geometry(g, 1).light_reach, 0);
}

TEST(DistanceField, MatchesABruteForceSearch) {
    Pixmap mask(23, 17);
    std::mt19937 rng(5);
    // The border stays transparent, so the search below always finds an uncovered pixel. About one
    // pixel in five gets a random alpha, which puts values on both sides of the 128 threshold,
    // inside the shape too.
    for (std::uint32_t y = 2; y < 15; ++y)
        for (std::uint32_t x = 3; x < 20; ++x)
            mask.pixel(x, y)[3] = rng() % 5 ? 255 : std::uint8_t(rng() % 256);
    const std::vector<float> d = distance_field(mask);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x) {
            if (mask.pixel(x, y)[3] < 128) {
                ASSERT_EQ(d[y * 23 + x], 0.0f);
                continue;
            }
            // Holds the squared distance between pixel centres; the root is taken once, after the
            // search.
            double best = 1e30;
            for (int v = 0; v < 17; ++v)
                for (int u = 0; u < 23; ++u)
                    if (mask.pixel(u, v)[3] < 128)
                        best = std::min(best, double((u - x) * (u - x) + (v - y) * (v - y)));
            // Half a pixel is taken off to measure to the edge of the uncovered pixel, not its
            // centre: a direct neighbour is at 1 - 0.5 = 0.5.
            ASSERT_NEAR(d[y * 23 + x], std::max(std::sqrt(best) - 0.5, 0.0), 1e-4) << x << "," << y;
        }
    EXPECT_EQ(distance_field(Pixmap(4, 4)), std::vector<float>(16, 0.0f));
}

// The two passes over the whole mask, one column at a time.
std::vector<float> plain_distance_field(const Pixmap& mask) {
    // The scratch buffers are as long as the longer side, so the column pass and the row pass can
    // share them.
    const std::uint32_t w = mask.width, h = mask.height, n = std::max(w, h);
    std::vector<float> f(std::size_t(w) * h), line(n), res(n);
    std::vector<std::int32_t> v(n);
    std::vector<double> z(n + 1);
    // Covered pixels start at a huge value, meaning no uncovered pixel found yet, and uncovered
    // ones at 0.
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            f[y * w + x] = mask.pixel(x, y)[3] >= 128 ? 1e20f : 0.0f;
    for (std::uint32_t x = 0; x < w; ++x) {
        for (std::uint32_t y = 0; y < h; ++y)
            line[y] = f[y * w + x];
        distance_transform_1d(line, h, res, v, z);
        for (std::uint32_t y = 0; y < h; ++y)
            f[y * w + x] = res[y];
    }
    // The row pass works on the squared distances left by the columns, so the root has to wait
    // until here. An uncovered pixel 3 columns and 4 rows away gives 9 + 16 = 25, then 5 - 0.5 =
    // 4.5.
    for (std::uint32_t y = 0; y < h; ++y) {
        std::copy(f.begin() + y * w, f.begin() + (y + 1) * w, line.begin());
        distance_transform_1d(line, w, res, v, z);
        for (std::uint32_t x = 0; x < w; ++x)
            f[y * w + x] = res[x] > 0 ? std::max(std::sqrt(res[x]) - 0.5f, 0.0f) : 0.0f;
    }
    return f;
}

// Masks wider than one strip of columns, with blobs whose rows start and end anywhere and gaps between.
TEST(DistanceField, WideMasksEqualTheTwoPlainPasses) {
    std::mt19937 rng(11);
    for (const auto& [w, h] : {std::pair{300u, 40u}, std::pair{257u, 9u}, std::pair{20u, 140u}}) {
        Pixmap mask(w, h);
        for (int blob = 0; blob < 6; ++blob) {
            // Blobs may overlap or start near the far edge, where the loops clip them. Widths run
            // from 1 to a third of the mask, so 1 to 100 for the 300-pixel one.
            const std::uint32_t x0 = rng() % w, y0 = rng() % h, bw = 1 + rng() % (w / 3), bh = 1 + rng() % h;
            for (std::uint32_t y = y0; y < std::min(h, y0 + bh); ++y)
                for (std::uint32_t x = x0; x < std::min(w, x0 + bw); ++x)
                    mask.pixel(x, y)[3] = std::uint8_t(rng() % 4 ? 255 : rng() % 256);
        }
        // The comparison is exact, with no tolerance, so even a change in rounding in either
        // version shows up here.
        EXPECT_EQ(distance_field(mask), plain_distance_field(mask)) << w << " x " << h;
    }
    // With no uncovered pixel there is nothing to measure from; both versions still have to agree
    // on the result.
    Pixmap full(130, 6);  // covered to every edge
    for (std::uint32_t y = 0; y < 6; ++y)
        for (std::uint32_t x = 0; x < 130; ++x)
            full.pixel(x, y)[3] = 255;
    EXPECT_EQ(distance_field(full), plain_distance_field(full));
}

// Pixel centres lie at half coordinates, so 0.5 reads the first pixel alone and 1.0 averages both,
// (200 + 100) / 2 = 150. Taps outside count as transparent: at 0.0 the result is (0 + 200) / 2 =
// 100.
TEST(SampleBilinear, CentresAndTransparentEdges) {
    Pixmap p(2, 1);
    p.pixel(0, 0)[3] = 200;
    p.pixel(1, 0)[3] = 100;
    EXPECT_FLOAT_EQ(sample_bilinear(p, 0.5, 0.5)[3], 200);
    EXPECT_FLOAT_EQ(sample_bilinear(p, 1.0, 0.5)[3], 150);
    EXPECT_FLOAT_EQ(sample_bilinear(p, 0.0, 0.5)[3], 100);  // half a tap outside
    EXPECT_FLOAT_EQ(sample_bilinear(p, 9.0, 0.5)[3], 0);
}

// A 40 x 30 target over a backdrop that reaches m pixels further on each side, hence the 12 added
// to both dimensions. Target pixel (x, y) lies over backdrop pixel (x + m, y + m), so changing m
// means changing the 12 as well.
struct GlassRun {
    Pixmap backdrop;
    std::uint32_t m = 6;
    GlassRun() : backdrop(40 + 12, 30 + 12) {
        std::mt19937 rng(11);
        for (std::size_t i = 0; i < backdrop.data.size(); i += 4) {
            const std::uint8_t a = std::uint8_t(rng() % 256);
            backdrop.data[i + 3] = a;
            // Colour never exceeds alpha, as premultiplied pixels require. The + 1 lets colour
            // equal alpha and avoids a modulo by zero when alpha is 0.
            for (int c = 0; c < 3; ++c)
                backdrop.data[i + c] = std::uint8_t(rng() % (a + 1u));
        }
    }
    std::optional<Pixmap> run(const model::Glass& g) const {
        return glass_effect(g, rect_outline(5, 5, 30, 20), backdrop, m, 40, 30, {}, 1);
    }
};

TEST(GlassEffect, NoRefractionNoLightNoFrostShowsTheBackdropInsideOnly) {
    const GlassRun r;
    model::Glass g;
    g.refraction = 0;
    g.light_intensity = 0;
    g.frost = 0;
    auto out = r.run(g);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->width, 40u);
    for (std::uint32_t y = 0; y < 30; ++y)
        for (std::uint32_t x = 0; x < 40; ++x) {
            // The outline starts at (5, 5) and measures 30 x 20 on whole pixels, so coverage is
            // all or nothing and the upper bounds 35 and 25 are outside.
            const bool inside = x >= 5 && x < 35 && y >= 5 && y < 25;
            const Px want = inside ? px(r.backdrop, x + r.m, y + r.m) : Px{0, 0, 0, 0};
            ASSERT_EQ(px(*out, x, y), want) << x << "," << y;
        }
    // With refraction, pixels near the edge sample elsewhere; the middle stays (farther than the depth).
    g.refraction = 1;
    // Pixel (6, 15) has its centre 1.5 from the left edge, within the depth of 4; (20, 15) is 9.5
    // from the nearest edge.
    g.depth = 4;
    auto bent = r.run(g);
    EXPECT_NE(px(*bent, 6, 15), px(r.backdrop, 6 + r.m, 15 + r.m));
    EXPECT_EQ(px(*bent, 20, 15), px(r.backdrop, 20 + r.m, 15 + r.m));
}

TEST(GlassEffect, HighlightFacesTheLight) {
    GlassRun r;
    // An empty backdrop leaves the light as the sole source of alpha in the output.
    std::fill(r.backdrop.data.begin(), r.backdrop.data.end(), std::uint8_t{0});
    model::Glass g;
    g.refraction = 0;
    g.frost = 0;
    g.light_angle = 0;
    g.light_intensity = 1;
    g.depth = 4;  // light reach ln(510) pixels
    auto out = r.run(g);
    ASSERT_TRUE(out);
    // Rows 5 and 24 are the first and last inside the shape, equally far from their edges, so they
    // differ only in how they face the light. The far side gets half the strength, and the left
    // edge, side on to the light, gets none.
    const int top = px(*out, 20, 5)[3], bottom = px(*out, 20, 24)[3], left = px(*out, 5, 15)[3];
    EXPECT_GT(top, 120);
    EXPECT_NEAR(bottom, top / 2, 3);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(px(*out, 20, 15)[3], 0);  // beyond the light's reach
    EXPECT_EQ(px(*out, 2, 2)[3], 0);    // outside the silhouette
    // A target of zero width yields no pixmap.
    EXPECT_FALSE(glass_effect(g, rect_outline(5, 5, 30, 20), r.backdrop, r.m, 0, 30, {}, 1));
}

}  // namespace
}  // namespace brendosta::render

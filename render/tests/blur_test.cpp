#include "render/blur.h"

#include <cmath>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "render/effect_scratch.h"
#include "render/layer_effects.h"

namespace brendosta::render {
namespace {

Pixmap random_pixmap(std::uint32_t w, std::uint32_t h, unsigned seed) {
    Pixmap p(w, h);
    std::mt19937 rng(seed);
    for (std::size_t i = 0; i < p.data.size(); i += 4) {
        const std::uint8_t a = std::uint8_t(rng() % 256);
        p.data[i + 3] = a;
        for (int c = 0; c < 3; ++c)
            p.data[i + c] = std::uint8_t(rng() % (a + 1u));
    }
    return p;
}

// The blur written out plainly: three box passes along every row, then along every column, each output
// the truncated mean over 2r + 1 taps with transparent pixels beyond the edges.
Pixmap reference_blur(const Pixmap& in, const std::array<std::uint32_t, 3>& sizes) {
    Pixmap p = in;
    const long long w = p.width, h = p.height;
    auto pass = [&](bool vertical, long long r) {
        const Pixmap src = p;
        for (long long y = 0; y < h; ++y)
            for (long long x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    unsigned long long sum = 0;
                    for (long long k = -r; k <= r; ++k) {
                        const long long sx = vertical ? x : x + k, sy = vertical ? y + k : y;
                        if (sx >= 0 && sx < w && sy >= 0 && sy < h) sum += src.pixel(sx, sy)[c];
                    }
                    p.pixel(x, y)[c] = std::uint8_t(sum / (2 * r + 1));
                }
    };
    for (bool vertical : {false, true})
        for (std::uint32_t s : sizes)
            pass(vertical, s < 2 ? 0 : (s - 1) / 2);
    return p;
}

TEST(GaussianBlur, BoxSizes) {
    EXPECT_FALSE(gaussian_box_sizes(0.3));
    EXPECT_FALSE(gaussian_box_sizes(NAN));
    EXPECT_FALSE(gaussian_box_sizes(-2));
    EXPECT_EQ(gaussian_box_sizes(0.31), (std::array<std::uint32_t, 3>{1, 1, 1}));
    EXPECT_EQ(gaussian_box_sizes(2), (std::array<std::uint32_t, 3>{3, 3, 5}));
    // Capped at a deviation of a million pixels.
    EXPECT_EQ(gaussian_box_sizes(5e6), gaussian_box_sizes(1e6));
}

TEST(GaussianBlur, SmallDeviationsLeaveThePixels) {
    const Pixmap in = random_pixmap(9, 7, 1);
    for (double sigma : {0.3, 0.31, 0.0, -1.0}) {
        Pixmap p = in;
        gaussian_blur(p, sigma);
        EXPECT_EQ(p, in) << sigma;
    }
}

TEST(GaussianBlur, MatchesThePlainBoxPassesBitForBit) {
    // Sizes that are not multiples of the column strip, and radii wider than the pixmap.
    struct Case {
        std::uint32_t w, h;
        double sigma;
    };
    for (const Case& c :
         {Case{37, 23, 2}, Case{5, 41, 3.7}, Case{50, 3, 9}, Case{17, 19, 40}, Case{1, 1, 5}}) {
        const Pixmap in = random_pixmap(c.w, c.h, c.w * 31 + c.h);
        Pixmap p = in;
        gaussian_blur(p, c.sigma);
        EXPECT_EQ(p, reference_blur(in, *gaussian_box_sizes(c.sigma)))
            << c.w << "x" << c.h << " σ " << c.sigma;
    }
}

// Blurred right within a window only (the drop shadow's shown part): the same bytes there as the whole
// blur, windows at the edges, inside, one pixel, and with radii wider than the window.
TEST(GaussianBlur, WithinAWindowGivesTheWholeBlursBytesThere) {
    struct Case {
        double sigma;
        std::uint32_t x0, y0, x1, y1;
    };
    const Pixmap in = random_pixmap(53, 41, 5);
    for (const Case& c : {Case{2, 0, 0, 53, 41}, Case{3.7, 10, 7, 30, 20}, Case{9, 0, 30, 17, 41},
                          Case{40, 52, 40, 53, 41}, Case{5, 20, 0, 21, 41}}) {
        Pixmap whole = in, part = in;
        gaussian_blur(whole, c.sigma);
        gaussian_blur_within(part, c.sigma, c.x0, c.y0, c.x1, c.y1);
        int differing = 0;
        for (std::uint32_t y = c.y0; y < c.y1; ++y)
            differing += std::memcmp(whole.pixel(c.x0, y), part.pixel(c.x0, y), (c.x1 - c.x0) * 4) != 0;
        EXPECT_EQ(differing, 0) << "σ " << c.sigma << " at " << c.x0 << "," << c.y0;
    }
}

TEST(GaussianBlur, WideBoxesDivideExactly) {
    // A row of 255s under a box wider than the row: every output is floor(255·taps / (2r + 1)).
    for (std::uint32_t r : {1u, 7u, 1000u, 999999u}) {
        const std::uint32_t w = 9;
        std::vector<std::uint8_t> src(w * 4, 255), dst(w * 4);
        box_blur_rows(src.data(), dst.data(), w, 1, r);
        for (std::uint32_t x = 0; x < w; ++x) {
            const unsigned long long taps =
                std::min<long long>(w - 1, (long long)x + r) - std::max<long long>(0, (long long)x - r) + 1;
            EXPECT_EQ(dst[x * 4], 255 * taps / (2ull * r + 1)) << r << " " << x;
        }
    }
}

TEST(GaussianBlur, CountsItsPixelsWithTheEffectWork) {
    const Pixmap in = random_pixmap(30, 20, 7);
    Pixmap want = in;
    gaussian_blur(want, 3);
    constexpr std::uint64_t kBytes = 30 * 20 * 4;
    for (std::uint64_t limit : {kBytes, kBytes - 1}) {
        PixelBudget budget;
        budget.work_limit = limit;
        Pixmap p = in;
        {
            const EffectBudgetScope scope(&budget);
            gaussian_blur(p, 3);
        }
        // Out of work, the pixels are left as they were: the pass they belong to is cut anyway.
        const bool fits = limit == kBytes;
        EXPECT_EQ(p, fits ? want : in) << limit;
        EXPECT_EQ(budget.work, fits ? kBytes : 0) << limit;
        EXPECT_EQ(budget.out_of_work, !fits) << limit;
    }
}

TEST(ProgressiveBlur, Levels) {
    const std::vector<double> l = progressive_levels(0, 10);
    const std::vector<double> want{0, 1, 1.468, 2.154, 3.162, 4.642, 6.813, 10};
    ASSERT_EQ(l.size(), want.size());
    for (std::size_t i = 0; i < l.size(); ++i)
        EXPECT_NEAR(l[i], want[i], 0.0005) << i;
    EXPECT_EQ(progressive_levels(10, 0), l);
    EXPECT_EQ(progressive_levels(0.2, 0.8), (std::vector<double>{0.2, 0.8}));
    // Radii far apart take six equal ratio steps.
    EXPECT_EQ(progressive_levels(1, 1000).size(), 7u);
}

TEST(ProgressiveBlur, NearlyEqualDeviationsOrOnePointBlurUniformly) {
    const Pixmap in = random_pixmap(24, 20, 7);
    Pixmap uniform = in;
    gaussian_blur(uniform, 3.04);
    Pixmap close = in;
    progressive_blur(close, 3.0, 3.04, {0, 0}, {0, 20});
    EXPECT_EQ(close, uniform);
    Pixmap same_point = in;
    progressive_blur(same_point, 0, 3.04, {5, 5}, {5, 5});
    EXPECT_EQ(same_point, uniform);
}

TEST(ProgressiveBlur, RunsFromSharpToBlurred) {
    // Vertical stripes: the start row keeps its contrast, the far end is blurred like a uniform blur.
    Pixmap in(40, 40);
    for (std::uint32_t y = 0; y < 40; ++y)
        for (std::uint32_t x = 0; x < 40; ++x)
            if ((x / 2) % 2 == 0) std::fill_n(in.pixel(x, y), 4, std::uint8_t{255});
    Pixmap p = in;
    progressive_blur(p, 0, 6, {0, 0}, {0, 40});
    EXPECT_GT(p.pixel(20, 0)[3], 230);
    EXPECT_LT(p.pixel(22, 0)[3], 25);
    EXPECT_NEAR(p.pixel(20, 30)[3], p.pixel(22, 30)[3], 3);
    EXPECT_NEAR(p.pixel(20, 30)[3], 128, 12);
}

TEST(LayerBlur, ProgressiveEffectMapsItsPointsThroughTheTransform) {
    const Pixmap in = random_pixmap(30, 30, 3);
    model::Blur b;
    b.blur_type = model::BlurType::progressive;
    b.start_radius = 0;
    b.radius = 8;
    b.start = {0.5, 0};
    b.end = {0.5, 1};
    Pixmap via_effect = in;
    blur_effect(via_effect, b, 10, 10, geom::Affine{3, 0, 0, 3, 0, 0}, 1);
    Pixmap direct = in;
    progressive_blur(direct, 0, 4, {15, 0}, {15, 30});
    EXPECT_EQ(via_effect, direct);
    // Non-finite points fall back to top-centre and bottom-centre.
    b.start = {NAN, NAN};
    b.end = {INFINITY, NAN};
    Pixmap fallback = in;
    blur_effect(fallback, b, 10, 10, geom::Affine{3, 0, 0, 3, 0, 0}, 1);
    EXPECT_EQ(fallback, direct);
}

}  // namespace
}  // namespace brendosta::render

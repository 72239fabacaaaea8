// The rasteriser facade beside the libraries it stands on, in turns inside one benchmark so both sides
// see the machine in the same state: an opaque 1080p fill against raw pixman OVER, and an anti-aliased
// circle at alpha 0.5 against AGG coverage composited by pixman directly, and the coverage of a tangle of
// long edges (cells summed in 64 bits) against AGG's own sweep. The ratio is a counter.

#include <agg_ellipse.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_scanline_p.h>
#include <agg_scanline_u.h>
#include <pixman.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "geom/shapes.h"
#include "render/outlines.h"
#include "render/raster.h"

namespace {

using namespace brendosta;
using Clock = std::chrono::steady_clock;

// Both sides of the fill and circle benchmarks draw into pixmaps of this size, so their times
// cover the same number of pixels.
constexpr std::uint32_t kW = 1920, kH = 1080;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The corners run once round the rectangle from the origin, so its winding is plus or minus one
// inside and the nonzero rule fills all of it.
render::RasterPath rect_path(double w, double h) {
    geom::Path p;
    p.move_to({0, 0});
    p.line_to({w, 0});
    p.line_to({w, h});
    p.line_to({0, h});
    p.close();
    return *render::to_raster_path(p);
}

// Paints the same colour the facade is given: 0x3333 / 0xffff is 0.2, 0x6666 is 0.4 and 0x9999 is
// 0.6, with full alpha.
void raw_pixman_fill(render::Pixmap& p) {
    // The image wraps the pixmap's own memory rather than a copy, so the pixmap must outlive it,
    // and the unref below frees only the image object.
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8b8g8r8, int(p.width), int(p.height),
                                 reinterpret_cast<std::uint32_t*>(p.data.data()), int(p.stride()));
    pixman_color_t c{0x3333, 0x6666, 0x9999, 0xffff};
    pixman_image_t* src = pixman_image_create_solid_fill(&c);
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, int(p.width),
                             int(p.height));
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

// Both pixmaps and the path are made before the loop, so allocation and path conversion stay out
// of the times. The colour is opaque, so painting over the last pass gives the same pixels again.
void BM_OpaqueFill1080p(benchmark::State& state) {
    render::Pixmap ours(kW, kH), raw(kW, kH);
    const render::RasterPath rect = rect_path(kW, kH);
    double t_ours = 0, t_raw = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        render::fill_path(ours, rect, render::SolidShader{{0.2f, 0.4f, 0.6f, 1}}, render::FillRule::nonzero,
                          {});
        const auto b = Clock::now();
        raw_pixman_fill(raw);
        const auto c = Clock::now();
        // The middle clock reading ends one side and starts the other, so each iteration adds one
        // sample to both sums.
        t_ours += seconds(a, b);
        t_raw += seconds(b, c);
        benchmark::DoNotOptimize(ours.data.data());
        benchmark::DoNotOptimize(raw.data.data());
    }
    state.counters["facade_ms"] = benchmark::Counter(t_ours * 1e3 / double(state.iterations()));
    state.counters["raw_pixman_ms"] = benchmark::Counter(t_raw * 1e3 / double(state.iterations()));
    // Both sums cover the same iterations, so the count cancels out; a value above 1 means the
    // facade took longer.
    state.counters["ratio"] = t_ours / t_raw;
}
BENCHMARK(BM_OpaqueFill1080p)->Unit(benchmark::kMillisecond);

// The circle spans x 560 to 1360 and y 140 to 940, wholly inside the 1080p target, so no edge is
// clipped.
constexpr double kCx = 960, kCy = 540, kR = 400;

void raw_agg_circle(render::Pixmap& p, std::vector<std::uint8_t>& mask) {
    // AGG coverage of the circle into an A8 mask, then one pixman composite through it.
    agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl> ras;
    ras.clip_box(0, 0, p.width, p.height);
    agg::ellipse e(kCx, kCy, kR, kR, 256);
    ras.add_path(e);
    agg::scanline_u8 sl;
    // The mask covers just the circle's box with a pixel or more to spare: x0 = 559, y0 = 139 and
    // w = h = 803, so columns 559 to 1361 fit and the span writes below stay in range.
    const int x0 = int(kCx - kR) - 1, y0 = int(kCy - kR) - 1, w = int(2 * kR) + 3, h = int(2 * kR) + 3;
    // Pixman needs row strides that are a multiple of four bytes; 803 rounds up to 804.
    const int stride = (w + 3) & ~3;
    // Clears the coverage of the previous pass, as the sweep writes only pixels inside spans. The
    // vector keeps its capacity, so later passes do not allocate.
    mask.assign(std::size_t(stride) * h, 0);
    if (ras.rewind_scanlines()) {
        sl.reset(ras.min_x(), ras.max_x());
        while (ras.sweep_scanline(sl)) {
            const int y = sl.y() - y0;
            auto span = sl.begin();
            // This scanline type stores one cover byte per pixel and its span lengths are
            // positive, so a plain copy loop is enough, unlike the packed spans in
            // raw_agg_coverage.
            for (unsigned n = sl.num_spans(); n > 0; --n, ++span)
                for (int i = 0; i < span->len; ++i)
                    mask[std::size_t(y) * stride + (span->x - x0 + i)] = span->covers[i];
        }
    }
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8b8g8r8, int(p.width), int(p.height),
                                 reinterpret_cast<std::uint32_t*>(p.data.data()), int(p.stride()));
    pixman_image_t* m =
        pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<std::uint32_t*>(mask.data()), stride);
    // Pixman takes premultiplied colour, so red at half alpha has red equal to alpha: 0x8080 /
    // 0xffff is about 0.502, or 128 of 255.
    pixman_color_t c{0x8080, 0, 0, 0x8080};
    pixman_image_t* src = pixman_image_create_solid_fill(&c);
    // Source and mask are read from their own origin, while x0 and y0 put the mask back at its
    // place in the target.
    pixman_image_composite32(PIXMAN_OP_OVER, src, m, dst, 0, 0, 0, 0, x0, y0, w, h);
    pixman_image_unref(src);
    pixman_image_unref(m);
    pixman_image_unref(dst);
}

// Neither target is cleared between passes, so the half-transparent red builds up towards opaque
// on both sides alike, and the blending work per pass stays comparable.
void BM_AntiAliasedCircleHalfAlpha(benchmark::State& state) {
    render::Pixmap ours(kW, kH), raw(kW, kH);
    geom::Path circle = geom::ellipse_arc_path(2 * kR, 2 * kR, 0, 2 * M_PI, 0);
    const render::RasterPath rp = *render::to_raster_path(circle);
    // Moves the path by (560, 140), which takes a centre at (400, 400) to (960, 540), where the
    // AGG circle is drawn.
    const geom::Affine place = geom::Affine::translate(kCx - kR, kCy - kR);
    std::vector<std::uint8_t> mask;
    double t_ours = 0, t_raw = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        render::fill_path(ours, rp, render::SolidShader{{1, 0, 0, 0.5f}}, render::FillRule::nonzero, place);
        const auto b = Clock::now();
        raw_agg_circle(raw, mask);
        const auto c = Clock::now();
        t_ours += seconds(a, b);
        t_raw += seconds(b, c);
        benchmark::DoNotOptimize(ours.data.data());
        benchmark::DoNotOptimize(raw.data.data());
    }
    state.counters["facade_ms"] = benchmark::Counter(t_ours * 1e3 / double(state.iterations()));
    state.counters["raw_agg_pixman_ms"] = benchmark::Counter(t_raw * 1e3 / double(state.iterations()));
    state.counters["ratio"] = t_ours / t_raw;
}
BENCHMARK(BM_AntiAliasedCircleHalfAlpha)->Unit(benchmark::kMillisecond);

// Times the facade alone, with no peer and no counters. The last stop has alpha 0.5, so the fill
// has to blend with what the pixmap already holds.
void BM_LinearGradient1080p(benchmark::State& state) {
    render::Pixmap p(kW, kH);
    const render::RasterPath rect = rect_path(kW, kH);
    render::GradientShader g;
    g.stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 0.5f}}};
    g.transform = {double(kW), 0, 0, double(kH), 0, 0};
    for (auto _ : state) {
        render::fill_path(p, rect, g, render::FillRule::nonzero, {});
        benchmark::DoNotOptimize(p.data.data());
    }
}
BENCHMARK(BM_LinearGradient1080p)->Unit(benchmark::kMillisecond);

// 1200 pseudo-random corners over 1000²: under a million cells (no redo in strips), so the sweep and its
// sums dominate.
std::vector<geom::Point> tangle_points() {
    std::vector<geom::Point> pts;
    std::uint32_t seed = 7;
    // A linear congruential generator whose unsigned arithmetic wraps modulo 2^32. The top 24 bits
    // are scaled to 0 up to but not including 1000, and the fixed seed gives every run the same
    // tangle.
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return 1000.0 * double(seed >> 8) / double(1u << 24);
    };
    // Braced initialisers are evaluated left to right, so x takes the first draw and y the second
    // on every compiler.
    for (int i = 0; i < 1200; ++i)
        pts.push_back({next(), next()});
    return pts;
}

// Fills the mask with AGG's coverage and returns the number of pixels its spans cover, which gives
// the caller a result to keep alive.
std::uint64_t raw_agg_coverage(const std::vector<geom::Point>& pts, std::vector<std::uint8_t>& mask) {
    // The argument caps the blocks of cells AGG may allocate; cells beyond the cap would be
    // dropped, so it has to suit the tangle.
    agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl> ras(1024);
    ras.clip_box(0, 0, 1000, 1000);
    ras.move_to_d(pts[0].x, pts[0].y);
    for (std::size_t i = 1; i < pts.size(); ++i)
        ras.line_to_d(pts[i].x, pts[i].y);
    ras.close_polygon();
    mask.assign(1000 * 1000, 0);
    std::uint64_t sum = 0;
    agg::scanline_p8 sl;
    // With no cells there is nothing to sweep, and the mask is already all zero.
    if (!ras.rewind_scanlines()) return 0;
    sl.reset(0, 1000);
    while (ras.sweep_scanline(sl)) {
        auto span = sl.begin();
        for (unsigned n = sl.num_spans(); n > 0; --n, ++span) {
            std::uint8_t* row = mask.data() + std::size_t(sl.y()) * 1000 + span->x;
            // Packed scanlines mark a run of equal coverage with a negative length and a single
            // cover byte: a length of -40 means 40 pixels of *covers. A positive length has one
            // byte per pixel.
            if (span->len < 0)
                std::memset(row, *span->covers, std::size_t(-span->len));
            else
                std::memcpy(row, span->covers, std::size_t(span->len));
            sum += std::size_t(std::abs(span->len));
        }
    }
    return sum;
}

// Both sides get the same points as one closed polygon. The path is converted once outside the
// loop, while the AGG side feeds its points to a new rasteriser inside its timed part.
void BM_TangledEdgesCoverage(benchmark::State& state) {
    const auto pts = tangle_points();
    geom::Path p;
    p.move_to(pts[0]);
    for (std::size_t i = 1; i < pts.size(); ++i)
        p.line_to(pts[i]);
    p.close();
    const render::RasterPath rp = *render::to_raster_path(p);
    std::vector<std::uint8_t> raw;
    double t_ours = 0, t_raw = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        // The facade returns a mask object on each pass, so making it is part of its time; the AGG
        // side refills one vector.
        const render::Mask ours = render::path_coverage(1000, 1000, rp, render::FillRule::nonzero, {});
        const auto b = Clock::now();
        benchmark::DoNotOptimize(raw_agg_coverage(pts, raw));
        const auto c = Clock::now();
        t_ours += seconds(a, b);
        t_raw += seconds(b, c);
        benchmark::DoNotOptimize(ours.data.data());
        benchmark::DoNotOptimize(raw.data());
    }
    state.counters["facade_ms"] = benchmark::Counter(t_ours * 1e3 / double(state.iterations()));
    state.counters["raw_agg_ms"] = benchmark::Counter(t_raw * 1e3 / double(state.iterations()));
    state.counters["ratio"] = t_ours / t_raw;
}
BENCHMARK(BM_TangledEdgesCoverage)->Unit(benchmark::kMillisecond);

}  // namespace

// Effects: the box-pass blur on 2048 x 2048 at deviations 2 and 200 beside a plain separable Gaussian
// convolution at deviation 20 (kernel to 3σ) written here; 50 drop shadows at deviation 8 on a 1080p page;
// a card's shadow seen zoomed in, its blur far wider than the view; and the glass distance field at 1024²
// and 4096².

#include <cmath>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>

#include "geom/shapes.h"
#include "model/document.h"
#include "model/tree.h"
#include "render/blur.h"
#include "render/glass.h"
#include "render/outlines.h"
#include "render/raster.h"
#include "render/render.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

using namespace brendosta;
using render::Pixmap;

Pixmap noise_pixmap(std::uint32_t side) {
    Pixmap p(side, side);
    std::uint32_t s = 99;
    for (std::size_t i = 0; i < p.data.size(); i += 4) {
        s = s * 1664525u + 1013904223u;
        const std::uint8_t a = std::uint8_t(s >> 24);
        p.data[i + 3] = a;
        p.data[i] = p.data[i + 1] = p.data[i + 2] = std::uint8_t((s >> 16) % (a + 1u));
    }
    return p;
}

void BM_BoxBlur2048(benchmark::State& state) {
    Pixmap p = noise_pixmap(2048);
    const double sigma = double(state.range(0));
    for (auto _ : state) {
        render::gaussian_blur(p, sigma);  // the cost does not depend on the content
        benchmark::DoNotOptimize(p.data.data());
    }
    state.SetItemsProcessed(state.iterations() * 2048 * 2048);
}
BENCHMARK(BM_BoxBlur2048)->Arg(2)->Arg(200)->Unit(benchmark::kMillisecond);

// The plain way: a sampled Gaussian kernel to 3σ, one row pass and one column pass, in floats.
void plain_gaussian(Pixmap& p, double sigma) {
    const int r = int(std::ceil(3 * sigma));
    std::vector<float> k(2 * r + 1);
    float total = 0;
    for (int i = -r; i <= r; ++i)
        total += k[i + r] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
    for (float& v : k)
        v /= total;
    const int w = int(p.width), h = int(p.height);
    std::vector<float> tmp(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                float acc = 0;
                for (int i = -r; i <= r; ++i) {
                    const int sx = x + i;
                    if (sx >= 0 && sx < w) acc += k[i + r] * p.data[(std::size_t(y) * w + sx) * 4 + c];
                }
                tmp[(std::size_t(y) * w + x) * 4 + c] = acc;
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                float acc = 0;
                for (int i = -r; i <= r; ++i) {
                    const int sy = y + i;
                    if (sy >= 0 && sy < h) acc += k[i + r] * tmp[(std::size_t(sy) * w + x) * 4 + c];
                }
                p.data[(std::size_t(y) * w + x) * 4 + c] = std::uint8_t(std::lround(std::min(acc, 255.0f)));
            }
}

void BM_PlainGaussian2048Sigma20(benchmark::State& state) {
    Pixmap p = noise_pixmap(2048);
    for (auto _ : state) {
        plain_gaussian(p, 20);
        benchmark::DoNotOptimize(p.data.data());
    }
    state.SetItemsProcessed(state.iterations() * 2048 * 2048);
}
BENCHMARK(BM_PlainGaussian2048Sigma20)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FiftyDropShadows1080p(benchmark::State& state) {
    model::Document doc = model::new_document("bench");
    const model::NodeId page = model::add_page(doc, "Page");
    {
        model::Page pg;
        pg.background = {1, 1, 1, 1};
        model::node_mut(doc, page)->kind = pg;
    }
    for (int i = 0; i < 50; ++i) {
        const double x = 40 + (i % 10) * 185, y = 60 + (i / 10) * 200;
        const model::NodeId id = *model::add_new_node(doc, page, model::Rectangle{}, "card", x, y, 140, 120);
        model::Node* n = model::node_mut(doc, id);
        model::Paint fill;
        fill.kind = model::SolidPaint{{0.95f, 0.95f, 1, 1}};
        n->fills = {fill};
        n->strokes.clear();
        n->corners.radii = {12, 12, 12, 12};
        model::DropShadow s;
        s.offset = {0, 6};
        s.radius = 16;  // deviation 8
        s.color = {0, 0, 0, 0.3f};
        n->effects = {model::Effect{s}};
    }
    const render::RenderView view{0, 0, 1, 1920, 1080};
    for (auto _ : state) {
        Pixmap p = render::render_page(doc, page, view, {});
        benchmark::DoNotOptimize(p.data.data());
    }
}
BENCHMARK(BM_FiftyDropShadows1080p)->Unit(benchmark::kMillisecond);

// A card's drop shadow zoomed in 64 times (deviation 128) in a 256 × 192 view: only the part shown and
// the blur's reach around it are worked out.
void BM_ZoomedInDropShadow(benchmark::State& state) {
    model::Document doc = model::new_document("bench");
    const model::NodeId page = model::add_page(doc, "Page");
    const model::NodeId id = *model::add_new_node(doc, page, model::Frame{}, "card", 0, 0, 320, 200);
    model::Node* n = model::node_mut(doc, id);
    model::Paint fill;
    fill.kind = model::SolidPaint{{1, 1, 1, 1}};
    n->fills = {fill};
    model::DropShadow s;
    s.offset = {0, 4};
    s.radius = 4;
    s.color = {0, 0, 0, 0.25f};
    n->effects = {model::Effect{s}};
    const render::RenderView view{8, 4, 64, 256, 192};
    for (auto _ : state) {
        Pixmap p = render::render_page(doc, page, view, {});
        benchmark::DoNotOptimize(p.data.data());
    }
}
BENCHMARK(BM_ZoomedInDropShadow)->Unit(benchmark::kMillisecond);

void BM_GlassDistanceField(benchmark::State& state) {
    const auto side = std::uint32_t(state.range(0));
    // A rounded rectangle filling most of the mask, as a large glass panel gives.
    Pixmap mask(side, side);
    geom::Path shape =
        geom::rounded_rect_path(side * 0.9, side * 0.8, {side * 0.1, side * 0.1, side * 0.1, side * 0.1}, 0);
    if (auto rp = render::to_raster_path(shape))
        render::fill_path(mask, *rp, render::SolidShader{{1, 1, 1, 1}}, render::FillRule::nonzero,
                          geom::Affine::translate(side * 0.05, side * 0.1));
    for (auto _ : state) {
        auto d = render::distance_field(mask);
        benchmark::DoNotOptimize(d.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(side) * side);
}
BENCHMARK(BM_GlassDistanceField)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace

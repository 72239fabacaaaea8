// The canvas at its two extremes. Retained frames of a 10,000-layer page at 1080p against a full render
// of it: a 5-pixel pan and a colour edit of one layer. Level of detail: 100,000 tiny rectangles at scale
// 0.05 drawn with it and without.

#include <algorithm>
#include <cmath>
#include <memory>

#include <benchmark/benchmark.h>

#include "model/document.h"
#include "model/tree.h"
#include "render/render.h"
#include "render/retained_canvas.h"

// GCC 12 at -O2 reports the error variant inside tl::expected as maybe uninitialised where it is
// returned; it is always constructed first (a known false positive of that compiler).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

using namespace brendosta;

struct PageDoc {
    model::Document doc = model::new_document("bench");
    model::NodeId page = 0;
    std::vector<model::NodeId> layers;
};

model::Paint solid(float r, float g, float b) {
    model::Paint p;
    p.kind = model::SolidPaint{{r, g, b, 1}};
    return p;
}

// `count` rectangles of w_min..w_max units scattered over a width x height area from (ox, oy).
void add_scattered_rects(PageDoc& d, int count, double width, double height, double w_min, double w_max,
                         double ox = 0, double oy = 0) {
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    for (int i = 0; i < count; ++i) {
        const double rw = w_min + (w_max - w_min) * next(), rh = w_min + (w_max - w_min) * next();
        const model::NodeId id =
            *model::add_new_node(d.doc, d.page, model::Rectangle{}, "r", ox + next() * (width - rw),
                                 oy + next() * (height - rh), rw, rh);
        model::Node* n = model::node_mut(d.doc, id);
        n->fills = {solid(float(next()), float(next()), float(next()))};
        n->strokes.clear();
        n->opacity = 0.8f;
        n->corners.radii = {4, 4, 4, 4};
        d.layers.push_back(id);
    }
}

PageDoc scattered_rects(int count, double width, double height, double w_min, double w_max) {
    PageDoc d;
    d.page = model::add_page(d.doc, "Page");
    model::Page page;
    page.background = {1, 1, 1, 1};
    model::node_mut(d.doc, d.page)->kind = page;
    add_scattered_rects(d, count, width, height, w_min, w_max);
    return d;
}

const render::RenderView kView{0, 0, 1, 1920, 1080};

void BM_CanvasFullRender10k(benchmark::State& state) {
    const PageDoc d = scattered_rects(10000, 1920, 1080, 20, 140);
    const render::RenderView snapped = render::snapped_view(kView);
    for (auto _ : state)
        benchmark::DoNotOptimize(render::render_scene(d.doc, d.page, snapped, {}));
}
BENCHMARK(BM_CanvasFullRender10k)->Unit(benchmark::kMillisecond);

void BM_CanvasRetainedPan5(benchmark::State& state) {
    const PageDoc d = scattered_rects(10000, 1920, 1080, 20, 140);
    const auto snap = std::make_shared<const model::Document>(d.doc);
    render::RetainedFrame frame;
    render::render_canvas_retained(frame, snap, d.page, kView, {});
    double x = 0;
    for (auto _ : state) {
        x = x == 0 ? 5 : 0;
        auto r = render::render_canvas_retained(frame, snap, d.page, {x, 0, 1, 1920, 1080}, {});
        if (!r || r->kind != render::RetainedKind::partial) state.SkipWithError("not a partial repaint");
    }
}
BENCHMARK(BM_CanvasRetainedPan5)->Unit(benchmark::kMillisecond);

void BM_CanvasRetainedColourEdit(benchmark::State& state) {
    PageDoc d = scattered_rects(10000, 1920, 1080, 20, 140);
    const auto before = std::make_shared<const model::Document>(d.doc);
    model::node_mut(d.doc, d.layers[5000])->fills = {solid(1, 0, 0)};
    const auto after = std::make_shared<const model::Document>(d.doc);
    render::RetainedFrame frame;
    render::render_canvas_retained(frame, before, d.page, kView, {});
    bool edited = false;
    for (auto _ : state) {
        edited = !edited;
        auto r = render::render_canvas_retained(frame, edited ? after : before, d.page, kView, {});
        if (!r || r->kind != render::RetainedKind::partial) state.SkipWithError("not a partial repaint");
    }
}
BENCHMARK(BM_CanvasRetainedColourEdit)->Unit(benchmark::kMillisecond);

// Arg: level of detail off (0) or on (1).
void BM_TinyRects100kAtScale005(benchmark::State& state) {
    const PageDoc d = scattered_rects(100000, 38400, 21600, 10, 30);
    render::RenderOptions options;
    options.lod = state.range(0) != 0;
    const render::RenderView view{0, 0, 0.05, 1920, 1080};
    for (auto _ : state)
        benchmark::DoNotOptimize(render::render_page(d.doc, d.page, view, options));
}
BENCHMARK(BM_TinyRects100kAtScale005)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A zoom step on one snapshot: the sharp image at 100 % (then at 105 %, and back) of a page whose 1,000
// layers in view are the same at every size; Arg: the page's layers in all, the rest far out of view.
void BM_CanvasZoomSharp(benchmark::State& state) {
    PageDoc d = scattered_rects(1000, 1920, 1080, 20, 140);
    add_scattered_rects(d, int(state.range(0)) - 1000, 40000, 40000, 20, 140, 100000, 100000);
    const auto snap = std::make_shared<const model::Document>(d.doc);
    render::RetainedFrame frame;
    render::render_canvas_retained(frame, snap, d.page, kView, {});
    bool in = false;
    for (auto _ : state) {
        in = !in;
        auto r = render::render_canvas_retained(frame, snap, d.page, {0, 0, in ? 1.05 : 1.0, 1920, 1080}, {});
        if (!r || r->kind != render::RetainedKind::full) state.SkipWithError("not a full render");
    }
}
BENCHMARK(BM_CanvasZoomSharp)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A page of `count` 10-unit squares on a square grid of 20-unit pitch, as the editor's fixtures lay out.
PageDoc grid_of_squares(int count) {
    PageDoc d;
    d.page = model::add_page(d.doc, "Page");
    model::Page page;
    page.background = {1, 1, 1, 1};
    model::node_mut(d.doc, d.page)->kind = page;
    const int per_row = std::max(1, int(std::sqrt(double(count))));
    std::uint32_t seed = 7;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < count; ++i) {
        const model::NodeId id = *model::add_new_node(d.doc, d.page, model::Rectangle{}, "r",
                                                      (i % per_row) * 20.0, (i / per_row) * 20.0, 10, 10);
        model::Node* n = model::node_mut(d.doc, id);
        n->fills = {solid(next(), next(), next())};
        n->strokes.clear();
        d.layers.push_back(id);
    }
    return d;
}

// The refined image of one zoom step (by 1.25, then back) of a page fitted into a 1440 x 900 canvas with
// level of detail, as the canvas asks for it; Arg: the page's squares. The ratio of the 100 k page to the
// 1 k page is the one the canvas feels.
void BM_CanvasZoomStepFitted(benchmark::State& state) {
    const int count = int(state.range(0));
    const PageDoc d = grid_of_squares(count);
    const double side = std::max(1, int(std::sqrt(double(count)))) * 20.0;
    const double rows = std::ceil(double(count) / std::max(1, int(std::sqrt(double(count))))) * 20.0;
    const double fit = std::min({(1440.0 - 128) / side, (900.0 - 128) / rows, 1.0});
    const auto snap = std::make_shared<const model::Document>(d.doc);
    render::RenderOptions options;
    options.lod = true;
    auto view = [&](double zoom) {
        // Centred on the page, as a zoom about the middle of the canvas keeps it.
        return render::RenderView{side / 2 - 720 / zoom, rows / 2 - 450 / zoom, zoom, 1440, 900};
    };
    render::RetainedFrame frame;
    render::render_canvas_retained(frame, snap, d.page, view(fit), options);
    bool in = false;
    for (auto _ : state) {
        in = !in;
        auto r = render::render_canvas_retained(frame, snap, d.page, view(in ? fit * 1.25 : fit), options);
        if (!r || r->kind != render::RetainedKind::full) state.SkipWithError("not a full render");
    }
    state.counters["scale"] = fit;
}
BENCHMARK(BM_CanvasZoomStepFitted)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The first preview of a zoom-out step on the fitted 100 k page: a quarter-scale pass of the wider view
// through a frame of its own, after the refined frame drew the page at the fitted scale. Arg: the preview
// frame starts empty (0) or from what the refined frame knows of the snapshot (1).
void BM_CanvasFirstPreviewZoomOut(benchmark::State& state) {
    const int count = 100000;
    const PageDoc d = grid_of_squares(count);
    const double side = std::sqrt(double(count)) * 20.0;
    const double fit = std::min((1440.0 - 128) / side, (900.0 - 128) / side);
    const auto snap = std::make_shared<const model::Document>(d.doc);
    render::RenderOptions options;
    options.lod = true;
    auto view = [&](double zoom, double scale, std::uint32_t w, std::uint32_t h) {
        return render::RenderView{side / 2 - 720 / zoom, side / 2 - 450 / zoom, scale, w, h};
    };
    render::RetainedFrame refined;
    render::render_canvas_retained(refined, snap, d.page, view(fit, fit, 1440, 900), options);
    const double out = fit / 1.25;
    for (auto _ : state) {
        render::RetainedFrame preview =
            state.range(0) != 0 ? render::sharing_snapshot(refined) : render::RetainedFrame{};
        auto r = render::render_canvas_retained(preview, snap, d.page, view(out, out / 4, 360, 225), options);
        if (!r) state.SkipWithError("no preview");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CanvasFirstPreviewZoomOut)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Whole pages through the entry points: 10,000 rounded rectangles at alpha 0.8 on a 1080p page, a 4K view
// drawn in bands on 1, 2, 4 and 8 threads (the speed-up is the counter), and the heap peak of a 16384 x
// 16384 page.

#include <chrono>

#include <benchmark/benchmark.h>

#include "bench/heap_counter.h"
#include "model/document.h"
#include "model/tree.h"
#include "render/render.h"

// GCC 12 at -O2 reports the error variant inside tl::expected as maybe uninitialised where it is
// returned; it is always constructed first (a known false positive of that compiler).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

using namespace brendosta;

model::Page page_with(model::Color background) {
    model::Page p;
    p.background = background;
    return p;
}

// The page id is only meaningful together with this document; it stays 0 until rounded_rects adds
// the page.
struct PageDoc {
    model::Document doc = model::new_document("bench");
    model::NodeId page = 0;
};

// The area must be at least 140 by 100, the upper bounds of a rectangle's size, or the positions
// could turn negative.
PageDoc rounded_rects(int count, double w, double h) {
    PageDoc d;
    d.page = model::add_page(d.doc, "Page");
    model::node_mut(d.doc, d.page)->kind = page_with({1, 1, 1, 1});
    // A fixed seed repeats the same number sequence on every run, so timings are compared on like
    // scenes.
    std::uint32_t seed = 12345;
    auto next = [&] {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The top 24 bits
        // divided by 2^24 give a value from 0 up to but not including 1: 0x800000 gives 0.5.
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    for (int i = 0; i < count; ++i) {
        // Widths run from 20 to 140 and heights from 20 to 100. They are drawn first because the
        // position below is scaled by the room left, which keeps each rectangle inside the area.
        const double rw = 20 + 120 * next(), rh = 20 + 80 * next();
        const model::NodeId id = *model::add_new_node(d.doc, d.page, model::Rectangle{}, "r",
                                                      next() * (w - rw), next() * (h - rh), rw, rh);
        model::Node* n = model::node_mut(d.doc, id);
        model::Paint p;
        p.kind = model::SolidPaint{{float(next()), float(next()), float(next()), 1}};
        n->fills = {p};
        n->strokes.clear();
        // The transparency sits on the node; the paint itself has alpha 1.
        n->opacity = 0.8f;
        n->corners.radii = {8, 8, 8, 8};
    }
    return d;
}

void BM_RenderPage10kRoundedRects(benchmark::State& state) {
    const PageDoc d = rounded_rects(10000, 1920, 1080);
    // The view's size equals the area the rectangles are spread over, so none falls outside it.
    const render::RenderView view{0, 0, 1, 1920, 1080};
    for (auto _ : state) {
        render::Pixmap p = render::render_page(d.doc, d.page, view, {});
        benchmark::DoNotOptimize(p.data.data());
    }
}
BENCHMARK(BM_RenderPage10kRoundedRects)->Unit(benchmark::kMillisecond);

void BM_RenderScene4K(benchmark::State& state) {
    const PageDoc d = rounded_rects(20000, 3840, 2160);
    const render::RenderView view{0, 0, 1, 3840, 2160};
    const auto threads = std::size_t(state.range(0));
    // Both pools are created before the loop, so starting threads isn't timed.
    base::ThreadPool pool("bench-render", threads);
    base::ThreadPool single("bench-single", 1);
    using Clock = std::chrono::steady_clock;
    double t_one = 0, t_many = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        // Each round draws the scene twice, so the benchmark's own time covers both drawings. The
        // comparison is in the counters.
        render::Pixmap p1 = render::render_scene(d.doc, d.page, view, {}, single);
        const auto b = Clock::now();
        render::Pixmap pn = render::render_scene(d.doc, d.page, view, {}, pool);
        const auto c = Clock::now();
        t_one += std::chrono::duration<double>(b - a).count();
        t_many += std::chrono::duration<double>(c - b).count();
        benchmark::DoNotOptimize(p1.data.data());
        benchmark::DoNotOptimize(pn.data.data());
    }
    // A ratio of totals over all rounds: 4 s on one thread against 1 s on eight gives 4, and 0.5
    // per worker. With argument 1 both pools have one thread, so expect about 1.
    state.counters["speedup"] = t_one / t_many;
    state.counters["speedup_per_worker"] = t_one / t_many / double(threads);
}
BENCHMARK(BM_RenderScene4K)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_RenderPage16kPeakMemory(benchmark::State& state) {
    const PageDoc d = rounded_rects(2000, 16384, 16384);
    const render::RenderView view{0, 0, 1, 16384, 16384};
    long long peak = 0;
    for (auto _ : state) {
        // The peak is reset after the document is built, and the bytes already live are subtracted
        // below, so the document doesn't count.
        bench_heap::reset_peak();
        const long long before = bench_heap::live.load();
        render::Pixmap p = render::render_page(d.doc, d.page, view, {});
        benchmark::DoNotOptimize(p.data.data());
        // The returned pixmap is included: at 4 bytes a pixel, 16384 x 16384 alone takes 1024 MiB.
        peak = std::max(peak, bench_heap::peak.load() - before);
    }
    state.counters["peak_MiB"] = double(peak) / (1 << 20);
}
// One round is enough, since the result sought is the memory counter and not an average time.
BENCHMARK(BM_RenderPage16kPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// A pencil stroke replayed as pointer events: press, n drags along a wave, release (which thins, fits and
// creates the layer). The time per event should not grow with the stroke; the counter reports it at 100
// and 1000 points.

#include <cmath>

#include <benchmark/benchmark.h>

#include "engine/cmd/tool/canvas_events.h"
#include "engine/session.h"
#include "model/document.h"
#include "model/tree.h"

namespace {

using namespace brendosta;
using namespace brendosta::engine;

engine::CanvasPointerEvent event_at(CanvasPointerEventKind kind, double x, double y) {
    CanvasPointerEvent e;
    e.kind = kind;
    e.x = e.screen_x = x;
    e.y = e.screen_y = y;
    e.pressure = 0.5f;
    return e;
}

void BM_PencilStroke(benchmark::State& state) {
    const auto points = static_cast<std::size_t>(state.range(0));
    model::Document doc = model::new_document("Bench");
    const NodeId page = model::add_page(doc, "Page 1");
    for (int i = 0; i < 50; ++i)
        (void)model::add_new_node(doc, page, model::Rectangle{}, "r", i * 30.0, 0, 20, 20);
    for (auto _ : state) {
        state.PauseTiming();
        Session s = session_with_document(doc);
        s.tabs[0].page = page;
        set_tool(s, Tool::pencil);
        state.ResumeTiming();
        (void)handle_canvas_event(s, event_at(CanvasPointerEventKind::Press, 0, 500));
        for (std::size_t i = 1; i <= points; ++i) {
            const double x = static_cast<double>(i);
            (void)handle_canvas_event(s,
                                      event_at(CanvasPointerEventKind::Drag, x, 500 + 40 * std::sin(x / 25)));
        }
        (void)handle_canvas_event(
            s, event_at(CanvasPointerEventKind::Release, static_cast<double>(points), 500));
        benchmark::DoNotOptimize(s.tabs[0].document);
    }
    state.counters["per_event"] =
        benchmark::Counter(static_cast<double>(state.iterations() * (points + 2)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PencilStroke)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

// A pencil stroke replayed as pointer events: press, n drags along a wave, release (which thins, fits and
// creates the layer). The time per event should not grow with the stroke; the counter reports it at 100
// and 1000 points. A drag of one small rectangle on a page of 1 k and of 100 k: what the engine does per
// move (snapping, the drop target under the pointer, the edit) should cost the moved layer, not the page.

#include <algorithm>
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

// Rectangles of 10 on a square grid with a pitch of 20, as the editor timing scripts make them.
model::Document rectangle_page(std::size_t count) {
    model::Document doc = model::new_document("Bench");
    const NodeId page = model::add_page(doc, "Page 1");
    const auto per_row = static_cast<std::size_t>(std::max(1.0, std::sqrt(static_cast<double>(count))));
    for (std::size_t i = 0; i < count; ++i)
        (void)model::add_new_node(doc, page, model::Rectangle{}, "Rectangle", double(i % per_row * 20),
                                  double(i / per_row * 20), 10, 10);
    return doc;
}

void BM_MoveDrag(benchmark::State& state) {
    constexpr std::size_t kMoves = 60;
    const model::Document doc = rectangle_page(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Session s = session_with_document(doc);
        s.tabs[0].page = doc.pages[0];
        state.ResumeTiming();
        (void)handle_canvas_event(s, event_at(CanvasPointerEventKind::Press, 5, 5));
        for (std::size_t i = 1; i <= kMoves; ++i) {
            const double d = static_cast<double>(i);
            (void)handle_canvas_event(s, event_at(CanvasPointerEventKind::Drag, 5 + d, 5 + d / 2));
        }
        (void)handle_canvas_event(s, event_at(CanvasPointerEventKind::Release, 5 + kMoves, 5 + kMoves / 2.0));
        benchmark::DoNotOptimize(s.tabs[0].document);
        state.PauseTiming();
        s = Session{};
        state.ResumeTiming();
    }
    state.counters["per_event"] =
        benchmark::Counter(static_cast<double>(state.iterations() * (kMoves + 2)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MoveDrag)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The moves of that drag alone, the press (which indexes the page for snapping once) untimed: each move
// should cost the same on 1 k and on 100 k.
void BM_MoveDragMoves(benchmark::State& state) {
    constexpr std::size_t kMoves = 60;
    const model::Document doc = rectangle_page(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Session s = session_with_document(doc);
        s.tabs[0].page = doc.pages[0];
        (void)handle_canvas_event(s, event_at(CanvasPointerEventKind::Press, 5, 5));
        state.ResumeTiming();
        for (std::size_t i = 1; i <= kMoves; ++i) {
            const double d = static_cast<double>(i);
            (void)handle_canvas_event(s, event_at(CanvasPointerEventKind::Drag, 5 + d, 5 + d / 2));
        }
        benchmark::DoNotOptimize(s.tabs[0].document);
        state.PauseTiming();
        s = Session{};
        state.ResumeTiming();
    }
    state.counters["per_move"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kMoves),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MoveDragMoves)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

// The edit module's structural commands on large documents: the time of one duplicate or delete and the
// bytes each undo step keeps alive. Copy-on-write keeps both proportional to the subtree, not the document.

#include <benchmark/benchmark.h>

#include "bench/heap_counter.h"
#include "engine/dispatcher.h"
#include "engine/session.h"
#include "model/document.h"
#include "model/tree.h"

namespace {

using namespace brendosta;
using namespace brendosta::engine;

// The session holds the built document in its first tab; `frame` is the id that both benchmarks
// pass to their command.
struct BigDocument {
    Session session;
    NodeId frame = 0;
};

// A frame of `in_frame` rectangles beside `others` top-level rectangles.
BigDocument big_document(std::size_t in_frame, std::size_t others) {
    model::Document doc = model::new_document("Bench");
    NodeId page = model::add_page(doc, "Page 1");
    NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "Frame", 0, 0, 2000, 2000);
    // Rows of 100, 20 apart: i = 250 lands at x = 1000, y = 40.
    for (std::size_t i = 0; i < in_frame; ++i)
        (void)model::add_new_node(doc, frame, model::Rectangle{}, "r", static_cast<double>(i % 100) * 20,
                                  static_cast<double>(i / 100) * 20, 10, 10);
    // These start at x = 3000, clear of the frame's right edge at 2000, in rows of 300.
    for (std::size_t i = 0; i < others; ++i)
        (void)model::add_new_node(doc, page, model::Rectangle{}, "o", 3000 + static_cast<double>(i % 300) * 20,
                                  static_cast<double>(i / 300) * 20, 10, 10);
    // Building the tree is not an edit to be measured, so the session receives the document with
    // an empty `touched`.
    doc.touched.clear();
    BigDocument out{session_with_document(std::move(doc)), frame};
    out.session.tabs[0].page = page;
    return out;
}

void BM_DuplicateFrame(benchmark::State& state) {
    BigDocument d = big_document(static_cast<std::size_t>(state.range(0)), 0);
    const json::Json params{{"ids", json::Json::array({d.frame})}};
    long long bytes = 0;
    std::size_t steps = 0;
    for (auto _ : state) {
        // The difference in live heap counts what the command leaves allocated, including its
        // result `r`, which is still in scope; temporaries freed before it returns cancel out.
        const long long before = bench_heap::live.load();
        auto r = execute_command(d.session, "edit.duplicate", params);
        bytes += bench_heap::live.load() - before;
        ++steps;
        benchmark::DoNotOptimize(r);
        // Undoing off the clock keeps copies from piling up, so each iteration duplicates the same
        // frame in the same document.
        state.PauseTiming();
        (void)execute_command(d.session, "edit.undo", json::Json::object());
        // Redo entries are released here, outside both the timing and the next heap difference.
        d.session.tabs[0].history.redo.clear();
        state.ResumeTiming();
    }
    state.counters["bytes_per_step"] = static_cast<double>(bytes) / static_cast<double>(steps);
}
BENCHMARK(BM_DuplicateFrame)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DeleteFrame(benchmark::State& state) {
    // An argument of 100000 gives 10000 rectangles in the frame and 90000 beside it; one below
    // 10000 would wrap around in the unsigned subtraction.
    BigDocument d = big_document(10000, static_cast<std::size_t>(state.range(0)) - 10000);
    const json::Json params{{"ids", json::Json::array({d.frame})}};
    long long bytes = 0;
    std::size_t steps = 0;
    for (auto _ : state) {
        const long long before = bench_heap::live.load();
        auto r = execute_command(d.session, "edit.delete", params);
        bytes += bench_heap::live.load() - before;
        ++steps;
        benchmark::DoNotOptimize(r);
        // `params` names the same frame every time, so the deletion has to be undone before the
        // next iteration.
        state.PauseTiming();
        (void)execute_command(d.session, "edit.undo", json::Json::object());
        d.session.tabs[0].history.redo.clear();
        state.ResumeTiming();
    }
    state.counters["bytes_per_step"] = static_cast<double>(bytes) / static_cast<double>(steps);
}
BENCHMARK(BM_DeleteFrame)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

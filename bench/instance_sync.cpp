// Instances following their main: a fill edit of one main layer reaching every copy (replayed onto the
// copies, no rebuild), the deletion of a main layer (every instance rebuilt), and a command that changes
// nothing. The replay should cost what it writes (one record per copy), not what the document holds.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/heap_counter.h"
#include "engine/components/instance_links.h"
#include "engine/sync.h"
#include "model/component_index.h"
#include "model/document.h"
#include "model/tree.h"

namespace {

using namespace brendosta;
using model::Document;
using model::NodeId;

// A main component of 20 layers (itself, a frame and 18 rectangles) and `count` instances of it.
struct Cards {
    Document doc = model::new_document("Bench");
    NodeId main = 0, rect = 0;

    explicit Cards(std::size_t count) {
        NodeId page = model::add_page(doc, "Page 1");
        main = *model::add_new_node(doc, page, model::Component{}, "Card", 0, 0, 400, 100);
        NodeId body = *model::add_new_node(doc, main, model::Frame{}, "Body", 0, 0, 400, 100);
        for (int i = 0; i < 18; ++i) {
            NodeId r = *model::add_new_node(doc, body, model::Rectangle{}, "r", i * 20.0, 0, 15, 15);
            if (i == 9) rect = r;
        }
        for (std::size_t k = 0; k < count; ++k)
            (void)engine::create_instance(doc, main, page, 0, 200.0 + static_cast<double>(k) * 120);
        doc.touched.clear();
        model::refresh_component_index(doc);
    }
};

void sync_after(benchmark::State& state, const std::function<void(Document&, const Cards&)>& edit) {
    Cards f(static_cast<std::size_t>(state.range(0)));
    const Document base = f.doc;
    std::size_t touched = 0;
    long long bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<Document>(base);
        edit(*doc, f);
        const long long at = bench_heap::allocated.load();
        state.ResumeTiming();
        engine::sync_document_after_edit(*doc, base);
        state.PauseTiming();
        bytes = bench_heap::allocated.load() - at;
        touched = model::diff_node_ids(*doc, base, 1u << 30)->size();
        benchmark::DoNotOptimize(*doc);
        // The edited copy would live on in the history: dropping it is not part of the edit.
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["layers"] = static_cast<double>(base.nodes.size());
    state.counters["touched"] = static_cast<double>(touched);
    state.counters["MB_new"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void BM_MainFillEdit(benchmark::State& state) {
    sync_after(state, [](Document& d, const Cards& f) {
        model::node_mut(d, f.rect)->fills = {model::Paint{model::SolidPaint{model::make_color(0, 0, 1, 1)}}};
    });
}
BENCHMARK(BM_MainFillEdit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DeleteMainLayer(benchmark::State& state) {
    sync_after(state, [](Document& d, const Cards& f) { (void)model::delete_node(d, f.rect); });
}
BENCHMARK(BM_DeleteMainLayer)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NothingChanged(benchmark::State& state) {
    sync_after(state, [](Document&, const Cards&) {});
}
BENCHMARK(BM_NothingChanged)->Arg(10000)->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace

// node.set through the whole command path (dispatcher, synchronisation, undo): one property of one layer
// should cost the same at any document size, and each undo step should keep only the changed records;
// opacity on many selected layers should grow linearly with their number.

#include <benchmark/benchmark.h>

#include "bench/heap_counter.h"
#include "engine/dispatcher.h"
#include "engine/session.h"
#include "model/document.h"
#include "model/tree.h"

namespace {

using namespace brendosta;
using namespace brendosta::engine;

// Holds a session together with the ids of its rectangles, so that a benchmark can name or select
// layers without searching the document. flat_document() builds it before timing starts; the loops
// then send node.set through execute_command on that one session, so its state carries over from
// step to step. Opacity alternates between two values, so that each command differs from the one
// before.
struct FlatDocument {
    Session session;
    std::vector<NodeId> layers;
};

// `count` rectangles in frames of 1000, so that no child list is huge.
FlatDocument flat_document(std::size_t count) {
    model::Document doc = model::new_document("Bench");
    NodeId page = model::add_page(doc, "Page 1");
    std::vector<NodeId> layers;
    layers.reserve(count);
    NodeId frame = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 1000 == 0)
            frame = *model::add_new_node(doc, page, model::Frame{}, "Frame",
                                         static_cast<double>(i / 1000) * 2100, 0, 2000, 2000);
        // Forty columns 50 apart fit the frame, as the last ends at 39 * 50 + 40 = 1990. Layer
        // 1234 goes into the second frame at x = 1700, y = 250.
        layers.push_back(*model::add_new_node(doc, frame, model::Rectangle{}, "r",
                                              static_cast<double>(i % 40) * 50,
                                              static_cast<double>((i % 1000) / 40) * 50, 40, 40));
    }
    // Leaves no entries from the building in touched when the document moves into the session.
    doc.touched.clear();
    FlatDocument out{session_with_document(std::move(doc)), std::move(layers)};
    out.session.tabs[0].page = page;
    return out;
}

void BM_NodeSetOneLayer(benchmark::State& state) {
    FlatDocument d = flat_document(static_cast<std::size_t>(state.range(0)));
    const NodeId target = d.layers[d.layers.size() / 2];
    long long bytes = 0;
    std::size_t steps = 0;
    for (auto _ : state) {
        const json::Json params{{"ids", json::Json::array({target})},
                                {"opacity", steps % 2 == 0 ? 0.5 : 0.75}};
        // Read after params is built, so its memory is not counted; r is still alive at the second
        // reading, so what it holds is.
        const long long before = bench_heap::live.load();
        auto r = execute_command(d.session, "node.set", params);
        bytes += bench_heap::live.load() - before;
        ++steps;
        benchmark::DoNotOptimize(r);
    }
    state.counters["bytes_per_step"] = static_cast<double>(bytes) / static_cast<double>(steps);
}
BENCHMARK(BM_NodeSetOneLayer)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);

void BM_NodeSetSelectedOpacity(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    FlatDocument d = flat_document(count);
    d.session.tabs[0].selection = d.layers;
    std::size_t steps = 0;
    for (auto _ : state) {
        // No ids are given: the selection set above names the layers.
        const json::Json params{{"opacity", steps % 2 == 0 ? 0.5 : 0.75}};
        auto r = execute_command(d.session, "node.set", params);
        ++steps;
        benchmark::DoNotOptimize(r);
    }
    // The inverted rate is time per layer: 1,000 layers over 10 steps in 0.02 s give 2
    // microseconds.
    state.counters["per_layer"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(steps),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NodeSetSelectedOpacity)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

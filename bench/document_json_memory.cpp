// Peak heap of reading a whole document.json (generated documents of 1e3, 1e4 and 1e5 layers), against
// the text's size and the finished document's own size. Kept apart from bench_document_json so that the
// heap counter does not slow the speed figures.

#include <cstddef>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/fixtures.h"
#include "bench/heap_counter.h"
#include "model/json/document_codec.h"
#include "model/tree.h"

namespace {

using namespace brendosta;

void BM_DocumentReadPeakHeap(benchmark::State& state) {
    std::string text;
    long long document_bytes = 0;
    {
        const long long before = bench_heap::live.load();
        model::Document doc = bench::generated_document(static_cast<std::size_t>(state.range(0)));
        document_bytes = bench_heap::live.load() - before;
        text = model::json::write_document_text(doc);
    }
    long long peak = 0;
    for (auto _ : state) {
        const long long base = bench_heap::live.load();
        bench_heap::reset_peak();
        auto doc = model::json::read_document_text(text);
        if (!doc) state.SkipWithError(doc.error().to_string().c_str());
        peak = bench_heap::peak.load() - base;
        benchmark::DoNotOptimize(doc);
    }
    const double text_bytes = static_cast<double>(text.size());
    state.counters["text_MB"] = text_bytes / 1e6;
    state.counters["document_MB"] = static_cast<double>(document_bytes) / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    // The goal: peak below 3 x text + the document's own size.
    state.counters["peak_over_budget"] =
        static_cast<double>(peak) / (3 * text_bytes + static_cast<double>(document_bytes));
}

BENCHMARK(BM_DocumentReadPeakHeap)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The heap of a document of n plain rectangles on one page, per layer, and its parts: the layer's record
// (with its shared count), its fill list, its place in the page's child list, and the rest (the node map's
// leaves and branches, the document's own parts).
void BM_PlainRectanglesHeap(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    long long heap = 0;
    double record = 0, fills = 0, children = 0;
    for (auto _ : state) {
        const long long before = bench_heap::live.load();
        model::Document doc = model::new_document("Bench");
        const model::NodeId page = model::add_page(doc, "Page 1");
        for (std::size_t i = 0; i < n; ++i)
            (void)model::add_new_node(doc, page, model::Rectangle{}, "r", static_cast<double>(i % 100) * 20,
                                      static_cast<double>(i / 100) * 20, 10, 10);
        doc.touched.clear();
        heap = bench_heap::live.load() - before;
        record = fills = 0;
        for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it) {
            const model::Node& node = it.value();
            record += static_cast<double>(bench_heap::block_size(sizeof(model::Node) + 16, nullptr));
            if (node.fills.capacity() > 0)
                fills += static_cast<double>(
                    bench_heap::block_size(node.fills.capacity() * sizeof(model::Paint), nullptr));
        }
        const std::size_t kids = model::node_by_id(doc, page)->children.size();
        const std::size_t chunks = (kids + model::ChildList::kChunk - 1) / model::ChildList::kChunk;
        children =
            static_cast<double>(chunks * (bench_heap::block_size(model::ChildList::kChunk * 8, nullptr) +
                                          bench_heap::block_size(16 + 24, nullptr) + 8 + 16));
        benchmark::DoNotOptimize(doc);
    }
    const double layers = static_cast<double>(n);
    state.counters["document_heap_bytes"] = static_cast<double>(heap);
    state.counters["per_layer"] = static_cast<double>(heap) / layers;
    state.counters["record_per_layer"] = record / layers;
    state.counters["fills_per_layer"] = fills / layers;
    state.counters["children_per_layer"] = children / layers;
    state.counters["map_and_rest_per_layer"] =
        (static_cast<double>(heap) - record - fills - children) / layers;
}
BENCHMARK(BM_PlainRectanglesHeap)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

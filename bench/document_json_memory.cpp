// Peak heap of reading a whole document.json (generated documents of 1e3, 1e4 and 1e5 layers), against
// the text's size and the finished document's own size. Kept apart from bench_document_json so that the
// heap counter does not slow the speed figures.

#include <cstddef>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/fixtures.h"
#include "bench/heap_counter.h"
#include "model/json/document_codec.h"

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

}  // namespace

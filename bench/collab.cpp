// Position keys for long sibling lists, and the wire form of change batches.
#include <benchmark/benchmark.h>

#include "collab/change_ops.h"
#include "collab/position_keys.h"
#include "json/value.h"

namespace {

using namespace brendosta;
using namespace brendosta::collab;

void BM_KeysBetweenOpen(benchmark::State& state) {
    for (auto _ : state) {
        auto keys = keys_between(std::nullopt, std::nullopt, static_cast<std::size_t>(state.range(0)));
        benchmark::DoNotOptimize(keys);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_KeysBetweenOpen)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_KeysBetweenBounds(benchmark::State& state) {
    for (auto _ : state) {
        auto keys = keys_between("a0", "a1", static_cast<std::size_t>(state.range(0)));
        benchmark::DoNotOptimize(keys);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_KeysBetweenBounds)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

ChangeBatch set_batch(std::size_t n) {
    ChangeBatch batch;
    for (std::size_t i = 0; i < n; ++i)
        batch.push_back(SetOp{i + 1, NodeProp::Width, json::json_f64(static_cast<double>(i) + 0.5)});
    return batch;
}

void BM_BatchWireRoundTrip(benchmark::State& state) {
    const ChangeBatch batch = set_batch(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string wire = encode_batch(batch);
        bytes += wire.size();
        benchmark::DoNotOptimize(decode_batch(wire));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_BatchWireRoundTrip)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

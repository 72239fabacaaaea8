// The synthetic document of `perf` built on the model against opening the same document from its
// native file: building must cost no more than opening what it builds.

#include <string>

#include <benchmark/benchmark.h>

#include "engine/synthetic_ds/sample_document.h"
#include "format/native_archive.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

using namespace brendosta;

namespace {

void BM_BuildSyntheticDocument(benchmark::State& state) {
    const auto n = static_cast<std::uint64_t>(state.range(0));
    for (auto _ : state) {
        auto built = synthetic_ds::build_synthetic_document(n);
        benchmark::DoNotOptimize(built);
    }
}
BENCHMARK(BM_BuildSyntheticDocument)->Arg(10000)->Unit(benchmark::kMillisecond);

// The peer: reading the same document back from its archive bytes.
void BM_LoadSyntheticDocument(benchmark::State& state) {
    const auto n = static_cast<std::uint64_t>(state.range(0));
    const std::string bytes =
        *format::write_native_document(synthetic_ds::build_synthetic_document(n)->document, std::nullopt);
    for (auto _ : state) {
        auto loaded = format::read_native_document(bytes);
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_LoadSyntheticDocument)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

// The synthetic documents of `perf` built on the model against opening the same documents from their
// native files: building must cost no more than opening what it builds.

#include <string>

#include <benchmark/benchmark.h>

#include "engine/synthetic_ds/design_documents.h"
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

const synthetic_ds::SyntheticOptions kDesignSystem{160, 3, 4, 3, 2};

// The design system in use, with both of its whole-document refreshes.
void BM_BuildDesignSystemInUse(benchmark::State& state) {
    const auto n = static_cast<std::uint64_t>(state.range(0));
    for (auto _ : state) {
        auto built = synthetic_ds::build_design_system_in_use_document(kDesignSystem, n);
        benchmark::DoNotOptimize(built);
    }
}
BENCHMARK(BM_BuildDesignSystemInUse)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_LoadDesignSystemInUse(benchmark::State& state) {
    const auto n = static_cast<std::uint64_t>(state.range(0));
    const std::string bytes = *format::write_native_document(
        synthetic_ds::build_design_system_in_use_document(kDesignSystem, n)->document, std::nullopt);
    for (auto _ : state) {
        auto loaded = format::read_native_document(bytes);
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_LoadDesignSystemInUse)->Arg(2000)->Unit(benchmark::kMillisecond);

// The floor of any build: the final records written into a new node map one by one, each a copy of its
// record (its boxed parts shared), and freed again.
void write_records(benchmark::State& state, const model::Document& doc) {
    for (auto _ : state) {
        model::NodeMap nodes;
        for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it)
            nodes.insert_or_assign(it.key(), std::make_shared<const model::Node>(it.value()));
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["layers"] = static_cast<double>(doc.nodes.size());
}

void BM_WriteSyntheticDocumentRecords(benchmark::State& state) {
    write_records(
        state, synthetic_ds::build_synthetic_document(static_cast<std::uint64_t>(state.range(0)))->document);
}
BENCHMARK(BM_WriteSyntheticDocumentRecords)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_WriteDesignSystemInUseRecords(benchmark::State& state) {
    write_records(state, synthetic_ds::build_design_system_in_use_document(
                             kDesignSystem, static_cast<std::uint64_t>(state.range(0)))
                             ->document);
}
BENCHMARK(BM_WriteDesignSystemInUseRecords)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

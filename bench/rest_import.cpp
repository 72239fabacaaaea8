// REST API file JSON import beside nlohmann::json::parse of the same text, in one run (argument:
// thousands of layers; 100k layers make about 100 MB). `read` is our deep-nesting reader alone,
// `import` the whole road (detection, read, mapping, finishing), `map` the mapping of a tree read
// once, `parse` the peer. The finishing pass is measured on files whose layers are nearly all
// instances of a few components nested in one another, with the walk before it (`FinishingInstances`)
// and alone (`FinishingPass`: the walk runs outside the timing).

#include <map>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "bench/rest_fixture.h"
#include "format/rest/import_core.h"
#include "format/rest/rest_file.h"
#include "format/rest/rest_layers.h"
#include "json/deep_value.h"

using namespace brendosta;

namespace {

const std::string& text_for(std::size_t layers, bool instances) {
    static std::map<std::pair<std::size_t, bool>, std::string> cache;
    auto& s = cache[{layers, instances}];
    if (s.empty()) s = bench::rest_text(layers, instances);
    return s;
}

void BM_RestImport(benchmark::State& state) {
    const std::string& text = text_for(static_cast<std::size_t>(state.range(0)) * 1000, false);
    for (auto _ : state) {
        auto r = format::rest::detect_rest_json(text, nullptr, {});
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_RestRead(benchmark::State& state) {
    const std::string& text = text_for(static_cast<std::size_t>(state.range(0)) * 1000, false);
    for (auto _ : state) {
        auto v = brendosta::json::json_value_from_deep_text(text, format::rest::kRestJsonNesting);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_RestMap(benchmark::State& state) {
    const std::string& text = text_for(static_cast<std::size_t>(state.range(0)) * 1000, false);
    const auto tree = brendosta::json::json_value_from_deep_text(text, format::rest::kRestJsonNesting);
    for (auto _ : state) {
        auto r = format::rest::import_rest_api_json(*tree, nullptr, {});
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_NlohmannParse(benchmark::State& state) {
    const std::string& text = text_for(static_cast<std::size_t>(state.range(0)) * 1000, false);
    for (auto _ : state) {
        auto v = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Mostly instances: each frame after the first is an instance of the one before, so the nesting
// check sees one long chain of candidates.
void BM_RestFinishingInstances(benchmark::State& state) {
    const std::string& text = text_for(static_cast<std::size_t>(state.range(0)) * 1000, true);
    const auto tree = brendosta::json::json_value_from_deep_text(text, format::rest::kRestJsonNesting);
    for (auto _ : state) {
        auto r = format::rest::import_rest_api_json(*tree, nullptr, {});
        benchmark::DoNotOptimize(r);
    }
}

// Candidates only: ten components, each holding an instance of the one before, and instances of them
// (without their layers, so 100k of them stay within the layer budget).
std::string candidates_text(std::size_t instances) {
    std::string out =
        R"({"name": "Bench", "document": {"type": "DOCUMENT", "children": [{"type": "CANVAS", "name": "Page", "children": [)";
    for (std::size_t c = 0; c < 10; ++c) {
        out += fmt::format(
            R"({{"id": "C{}", "type": "COMPONENT", "name": "Component {}", "relativeTransform": [[1, 0, 0], [0, 1, 0]], "size": {{"x": 100, "y": 40}}, "children": [)"
            R"({{"id": "C{}:r", "type": "RECTANGLE", "name": "Face", "relativeTransform": [[1, 0, 0], [0, 1, 0]], "size": {{"x": 100, "y": 40}}}})",
            c, c, c);
        if (c > 0)
            out += fmt::format(
                R"(, {{"id": "C{}:i", "type": "INSTANCE", "componentId": "C{}", "relativeTransform": [[1, 0, 0], [0, 1, 0]], "size": {{"x": 100, "y": 40}}}})",
                c, c - 1);
        out += "]},";
    }
    for (std::size_t i = 0; i < instances; ++i) {
        if (i > 0) out += ",";
        out += fmt::format(
            R"({{"id": "I{}", "type": "INSTANCE", "componentId": "C{}", "name": "Copy {}", "relativeTransform": [[1, 0, {}], [0, 1, 0]], "size": {{"x": 100, "y": 40}}}})",
            i, i % 10, i, i * 110);
    }
    out += "]}]}}";
    return out;
}

// The finishing pass alone over the file of `text`, the walk before it outside the timing.
void run_finishing_pass(benchmark::State& state, const std::string& text) {
    const auto tree = brendosta::json::json_value_from_deep_text(text, format::rest::kRestJsonNesting);
    std::size_t instances = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto walked =
            format::rest::walk_rest_file(*tree, nullptr, {}, {}, format::rest::kRestLayerBudget, false);
        if (!walked) {
            state.SkipWithError("the walk failed");
            break;
        }
        instances = walked->instances.size();
        state.ResumeTiming();
        format::rest::map_rest_components(*walked);
        state.PauseTiming();
        walked = {};
        state.ResumeTiming();
    }
    state.counters["candidates"] = static_cast<double>(instances);
}

void BM_RestFinishingPass(benchmark::State& state) {
    run_finishing_pass(state, text_for(static_cast<std::size_t>(state.range(0)) * 1000, true));
}

void BM_RestFinishingCandidates(benchmark::State& state) {
    static std::map<std::int64_t, std::string> cache;
    std::string& text = cache[state.range(0)];
    if (text.empty()) text = candidates_text(static_cast<std::size_t>(state.range(0)) * 1000);
    run_finishing_pass(state, text);
}

}  // namespace

BENCHMARK(BM_NlohmannParse)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestRead)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestMap)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestImport)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestFinishingInstances)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestFinishingPass)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestFinishingCandidates)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// Whole document.json text on generated documents of 1e3, 1e4 and 1e5 layers (text, paints, effects,
// auto layout, vector networks): reading text into a Document and writing a Document as text, in bytes
// per second, beside nlohmann's parse and simdjson's DOM parse of the same bytes. Peak memory of reading
// is measured by bench_document_json_memory.

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench/fixtures.h"
#include "model/json/document_codec.h"

#ifdef PELTO_HAVE_SIMDJSON
#include <simdjson.h>
#endif

namespace {

using namespace brendosta;

struct Fixture {
    model::Document doc;
    std::string text;
};

const Fixture& fixture(std::size_t layers) {
    static std::map<std::size_t, Fixture> cache;
    auto it = cache.find(layers);
    if (it == cache.end()) {
        Fixture f;
        f.doc = bench::generated_document(layers);
        f.text = model::json::write_document_text(f.doc);
        it = cache.emplace(layers, std::move(f)).first;
    }
    return it->second;
}

// Like simdjson's DOM parse below, whose tree lives on in its reused parser, the timed region is the
// reading alone: the document read is freed with the clock stopped. BM_DocumentReadAndFree times both.
void BM_DocumentRead(benchmark::State& state) {
    const auto& f = fixture(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::optional<decltype(model::json::read_document_text(f.text))> doc;
        doc.emplace(model::json::read_document_text(f.text));
        if (!*doc) state.SkipWithError((*doc).error().to_string().c_str());
        benchmark::DoNotOptimize(doc);
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.text.size()));
    state.counters["MB"] = static_cast<double>(f.text.size()) / 1e6;
}

void BM_DocumentReadAndFree(benchmark::State& state) {
    const auto& f = fixture(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto doc = model::json::read_document_text(f.text);
        if (!doc) state.SkipWithError(doc.error().to_string().c_str());
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.text.size()));
}

void BM_DocumentWrite(benchmark::State& state) {
    const auto& f = fixture(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string text = model::json::write_document_text(f.doc);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.text.size()));
}

void BM_NlohmannParse(benchmark::State& state) {
    const auto& f = fixture(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto v = nlohmann::json::parse(f.text);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.text.size()));
}

#ifdef PELTO_HAVE_SIMDJSON
void BM_SimdjsonDomParse(benchmark::State& state) {
    const auto& f = fixture(static_cast<std::size_t>(state.range(0)));
    const simdjson::padded_string padded(f.text);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element doc;
        if (parser.parse(padded).get(doc)) state.SkipWithError("simdjson failed");
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.text.size()));
}

// The two readers taking turns on the same bytes, so that both see the machine in the same state: the
// time is ours (the document freed off the clock), `ratio` is ours over simdjson's.
void BM_DocumentReadBesideSimdjson(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto& f = fixture(static_cast<std::size_t>(state.range(0)));
    const simdjson::padded_string padded(f.text);
    simdjson::dom::parser parser;
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::optional<decltype(model::json::read_document_text(f.text))> doc;
        doc.emplace(model::json::read_document_text(f.text));
        const auto t1 = Clock::now();
        if (!*doc) state.SkipWithError((*doc).error().to_string().c_str());
        doc.reset();
        const auto t2 = Clock::now();
        simdjson::dom::element tree;
        if (parser.parse(padded).get(tree)) state.SkipWithError("simdjson failed");
        benchmark::DoNotOptimize(tree);
        const auto t3 = Clock::now();
        const double a = std::chrono::duration<double>(t1 - t0).count();
        ours += a;
        theirs += std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(a);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.text.size()));
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
#endif

#define SIZES Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_DocumentRead)->SIZES;
BENCHMARK(BM_DocumentReadAndFree)->SIZES;
BENCHMARK(BM_NlohmannParse)->SIZES;
#ifdef PELTO_HAVE_SIMDJSON
BENCHMARK(BM_SimdjsonDomParse)->SIZES;
BENCHMARK(BM_DocumentReadBesideSimdjson)->SIZES->UseManualTime();
#endif
BENCHMARK(BM_DocumentWrite)->SIZES;

}  // namespace

// Saving and opening a native file of 100,000 layers, phase by phase: the archive write (serialise and
// deflate), the inflate of document.json, the parse into a Document, and the build around it (tree
// check, images, versions, branches). Each reports its time and the peak heap it needs beyond what was
// held before it started.

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/heap_counter.h"
#include "format/document_json.h"
#include "format/native_archive.h"
#include "json/indent.h"
#include "model/document.h"
#include "model/tree.h"

// GCC 12 at -O2 reports the error variant inside tl::expected as maybe uninitialised where it is
// returned; it is always constructed first (a known false positive of that compiler).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

using namespace brendosta;

namespace {

const model::Document& large_document() {
    static const model::Document doc = [] {
        model::Document d = model::new_document("Large");
        const model::NodeId page = model::add_page(d, "Page 1");
        d.current_page = page;
        model::NodeId frame = page;
        for (int i = 0; i < 100000; ++i) {
            const model::NodeId id = model::take_new_id(d);
            // Frames of 100 rectangles each, so the tree has depth as well as breadth.
            const bool is_frame = i % 101 == 0;
            model::Node n =
                is_frame ? model::new_node(id, model::Frame{}, "Frame " + std::to_string(i), 400, 300)
                         : model::new_node(id, model::Rectangle{}, "Rect " + std::to_string(i), 10, 20);
            n.transform = geom::Affine::translate(i % 317, i % 211);
            (void)model::insert_node(d, std::move(n), is_frame ? page : frame);
            if (is_frame) frame = id;
        }
        return d;
    }();
    return doc;
}

const std::string& saved_file() {
    static const std::string bytes = *format::write_native_document(large_document(), std::nullopt);
    return bytes;
}

const std::string& document_text() {
    static const std::string text = [] {
        auto zip = format::ZipReader::open(saved_file());
        return *format::read_archive_entry(*zip, "document.json", 4 * format::kGiB);
    }();
    return text;
}

template <class Fn>
void measure(benchmark::State& state, Fn&& fn) {
    long long peak = 0;
    for (auto _ : state) {
        const long long base = bench_heap::live.load();
        bench_heap::reset_peak();
        fn();
        peak = std::max(peak, bench_heap::peak.load() - base);
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["file_MB"] = static_cast<double>(saved_file().size()) / 1e6;
    state.counters["json_MB"] = static_cast<double>(document_text().size()) / 1e6;
}

void BM_Save_Zip(benchmark::State& state) {
    const model::Document& doc = large_document();
    measure(state, [&] {
        auto bytes = format::write_native_document(doc, std::nullopt);
        benchmark::DoNotOptimize(bytes);
    });
}

void BM_Open_Inflate(benchmark::State& state) {
    const std::string& file = saved_file();
    measure(state, [&] {
        auto zip = format::ZipReader::open(file);
        auto text = format::read_archive_entry(*zip, "document.json", 4 * format::kGiB);
        benchmark::DoNotOptimize(text);
    });
}

void BM_Open_Parse(benchmark::State& state) {
    const std::string& text = document_text();
    measure(state, [&] {
        auto header = format::read_document_json_header(text);
        auto doc = format::parse_document_body(text);
        benchmark::DoNotOptimize(header);
        benchmark::DoNotOptimize(doc);
    });
}

// The whole reading of document.json as opening does it (header with the body, one pass) beside the
// header pass followed by the body pass; both check the text and the tree.
void BM_Open_ReadOnePass(benchmark::State& state) {
    const std::string& text = document_text();
    measure(state, [&] {
        auto parsed = format::parse_document_json(text);
        benchmark::DoNotOptimize(parsed);
    });
}

void BM_Open_ReadInPasses(benchmark::State& state) {
    const std::string& text = document_text();
    measure(state, [&] {
        auto parsed = format::parse_document_json_in_passes(text);
        benchmark::DoNotOptimize(parsed);
    });
}

// pelto -> json: the indented text written directly beside the compact text indented afterwards. The
// peak heap is against the output's size (out_MB).
template <class Fn>
void measure_text(benchmark::State& state, Fn&& fn) {
    std::size_t out = 0;
    long long peak = 0;
    for (auto _ : state) {
        const long long base = bench_heap::live.load();
        bench_heap::reset_peak();
        out = fn();
        peak = std::max(peak, bench_heap::peak.load() - base);
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["out_MB"] = static_cast<double>(out) / 1e6;
    state.counters["peak_over_out"] = static_cast<double>(peak) / static_cast<double>(out);
}

void BM_IndentedJson_Direct(benchmark::State& state) {
    const model::Document& doc = large_document();
    measure_text(state, [&] {
        std::string text = format::document_json_indented_text(doc);
        benchmark::DoNotOptimize(text);
        return text.size();
    });
}

void BM_IndentedJson_Reindented(benchmark::State& state) {
    const model::Document& doc = large_document();
    measure_text(state, [&] {
        auto text = json::indent_json_text(format::document_json_text(doc), "  ", json::MemberOrder::by_key);
        benchmark::DoNotOptimize(text);
        return text ? text->size() : 0;
    });
}

void BM_Open_Build(benchmark::State& state) {
    const model::Document& doc = large_document();
    measure(state, [&] {
        auto problems = model::check_tree(doc);
        benchmark::DoNotOptimize(problems);
    });
}

void BM_Open_Whole(benchmark::State& state) {
    const std::string& file = saved_file();
    measure(state, [&] {
        auto loaded = format::read_native_document(file);
        benchmark::DoNotOptimize(loaded);
    });
}

}  // namespace

BENCHMARK(BM_Save_Zip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open_Inflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open_ReadOnePass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open_ReadInPasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndentedJson_Direct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndentedJson_Reindented)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open_Build)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open_Whole)->Unit(benchmark::kMillisecond);

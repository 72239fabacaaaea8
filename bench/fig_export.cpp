// The .fig export beside saving the same document as .pelto (argument: layers), and instances beside
// the same layers as plain frames (argument: instances of a 50-layer component). Counters: output
// bytes, the heap's peak during one run beyond what the document holds, and what the document holds.

#include <benchmark/benchmark.h>

#include "bench/fixtures.h"
#include "bench/heap_counter.h"
#include "format/fig/export/fig_export.h"
#include "format/native_archive.h"
#include "model/tree.h"

using namespace brendosta;
using brendosta::bench::generated_document;

namespace {

struct Generated {
    model::Document doc;
    long long heap = 0;  // bytes the document holds
};

// Builds each size once and keeps it for the whole process, so BM_FigExport and BM_PeltoSave
// measure the very same document. The returned reference stays valid while later sizes are added,
// because std::map does not move its elements on insertion.
const Generated& document_of(std::size_t layers) {
    static std::map<std::size_t, Generated> cache;
    auto it = cache.find(layers);
    if (it == cache.end()) {
        // The live counter is read on both sides of the generation alone. The map's own node is
        // allocated after the second reading, so it does not count as part of the document.
        const long long before = bench_heap::live.load();
        model::Document doc = generated_document(layers);
        const long long heap = bench_heap::live.load() - before;
        it = cache.emplace(layers, Generated{std::move(doc), heap}).first;
    }
    return it->second;
}

// `count` copies of a 50-layer card: instances of one component, or plain frames.
model::Document cards(std::size_t count, bool instances) {
    model::Document doc = model::new_document("Cards");
    const model::NodeId page = model::add_page(doc, "Page");
    // The component and its 49 parts make up the 50 layers. It is built in both modes, so the two
    // documents differ only in their copies.
    const model::NodeId main = *model::add_new_node(doc, page, model::Component{}, "Card", 0, 0, 200, 100);
    std::vector<model::NodeId> parts;
    for (int i = 0; i < 49; ++i) {
        // Seven columns and seven rows: the last part, i = 48, sits in column 6 and row 6, at x =
        // 168 and y = 84. Its far corner is at 192, 94, still inside the 200 by 100 card.
        const model::NodeId p =
            *model::add_new_node(doc, main, model::Rectangle{}, "Part " + std::to_string(i), (i % 7) * 28.0,
                                 (i / 7) * 14.0, 24, 10);
        model::node_mut(doc, p)->fills = {model::paint_solid({0.1f * (i % 10), 0.5f, 0.7f, 1})};
        parts.push_back(p);
    }
    // Copies are laid out a hundred to a row, starting below the main component. Copy 250 lands at
    // x = 50 * 220 = 11000 and y = 200 + 2 * 120 = 440.
    for (std::size_t c = 0; c < count; ++c) {
        model::NodeKind kind = model::Frame{};
        if (instances) kind = model::Instance{main, {}};
        const model::NodeId copy = *model::add_new_node(doc, page, kind, "Card " + std::to_string(c),
                                                        (c % 100) * 220.0, 200 + (c / 100) * 120.0, 200, 100);
        for (int i = 0; i < 49; ++i) {
            const model::Node& part = *doc.nodes.find(parts[static_cast<std::size_t>(i)]);
            const model::NodeId p =
                *model::add_new_node(doc, copy, model::Rectangle{}, part.name, part.transform.e,
                                     part.transform.f, part.width, part.height);
            model::Node& n = *model::node_mut(doc, p);
            n.fills = part.fills;
            // A layer of an instance names the part it stands for. In a plain frame the link stays
            // unset, though name, place, size and fills are the same.
            if (instances) n.source = part.id;
        }
    }
    return doc;
}

// Both counters are overwritten in each run, so they report the last one. A failed export or save
// reports zero bytes.
void measure(benchmark::State& state, const model::Document& doc, bool fig) {
    std::size_t bytes = 0;
    long long peak = 0;
    for (auto _ : state) {
        // Taken before the run so that the document and everything else already live is subtracted
        // from the peak.
        const long long before = bench_heap::live.load();
        bench_heap::reset_peak();
        if (fig) {
            auto out = format::fig::export_fig_file(doc, std::nullopt);
            if (!out) state.SkipWithError(format::load_error_text(out.error()).c_str());
            bytes = out ? out->bytes.size() : 0;
        } else {
            auto out = format::write_native_document(doc, std::nullopt);
            if (!out) state.SkipWithError(format::load_error_text(out.error()).c_str());
            bytes = out ? out->size() : 0;
        }
        // The output is already freed here, but the high-water mark still includes it.
        peak = bench_heap::peak.load() - before;
    }
    state.counters["output_bytes"] = static_cast<double>(bytes);
    state.counters["peak_heap_bytes"] = static_cast<double>(peak);
}

void BM_FigExport(benchmark::State& state) {
    const Generated& g = document_of(static_cast<std::size_t>(state.range(0)));
    measure(state, g.doc, true);
    state.counters["document_heap_bytes"] = static_cast<double>(g.heap);
}
void BM_PeltoSave(benchmark::State& state) {
    const Generated& g = document_of(static_cast<std::size_t>(state.range(0)));
    measure(state, g.doc, false);
    state.counters["document_heap_bytes"] = static_cast<double>(g.heap);
}
// The document is built before the loop, so only the export is timed.
void BM_FigExportInstances(benchmark::State& state) {
    const model::Document doc = cards(static_cast<std::size_t>(state.range(0)), true);
    measure(state, doc, true);
}
void BM_FigExportPlainFrames(benchmark::State& state) {
    const model::Document doc = cards(static_cast<std::size_t>(state.range(0)), false);
    measure(state, doc, true);
}

}  // namespace

BENCHMARK(BM_FigExport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeltoSave)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// With 50 layers a copy, 1,000 copies come to 50,000 layers and 10,000 to 500,000, beside the main
// component's own 50. The plain-frame benchmark takes the same arguments so that the results pair
// up.
BENCHMARK(BM_FigExportInstances)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FigExportPlainFrames)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

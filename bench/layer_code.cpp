// Generated code of a 2,000-layer component (HTML with its stylesheet, SwiftUI) beside the model's node
// JSON writer over the same layers, and the px to rem rewrite of 10 MB of CSS beside one copying scan.

#include <cstddef>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/dev/code_languages.h"
#include "engine/dev/layer_code.h"
#include "json/writer.h"
#include "model/json/node_codec.h"
#include "model/tree.h"

namespace {

using namespace brendosta;

struct Fixture {
    model::Document doc = model::new_document("D");
    model::NodeId component = 0;
    std::string css;
    Fixture() {
        const model::NodeId page = model::add_page(doc, "P");
        // The height is that of the cards together: 200 × 40 = 8000, so the last card starts at
        // 7960 and ends on the edge. The result is dereferenced unchecked, which relies on the
        // page made just above.
        component = *model::add_new_node(doc, page, model::Component{}, "Card list", 0, 0, 400, 8000);
        model::node_mut(doc, component)->layout = model::AutoLayout{};
        // 1 + 200 × (1 + 1 + 8) = 2,001 layers.
        for (int i = 0; i < 200; ++i) {
            const auto card =
                *model::add_new_node(doc, component, model::Frame{}, "Card", 0, i * 40.0, 400, 40);
            model::node_mut(doc, card)->layout = model::AutoLayout{};
            model::node_mut(doc, card)->corners.radii = {8, 8, 8, 8};
            model::TextData t;
            t.characters = "Item " + std::to_string(i);
            (void)model::add_new_node(doc, card, model::Text(std::move(t)), "Title", 0, 0, 100, 20);
            for (int k = 0; k < 8; ++k)
                (void)model::add_new_node(doc, card, model::Rectangle{}, "Dot", k * 12.0, 0, 10, 10);
        }
        // `px` stands here in a plain length, inside a border and inside a quoted string, so the
        // rewrite meets different contexts. At 16 px to the rem, 32px is 2rem.
        const std::string block =
            "/* card */\nwidth: 32px;\nborder: 1px solid #FF0000;\nfont-family: \"A 4px\";\n";
        // `<<` binds tighter than `<`, so the limit is 10,485,760 bytes. Blocks of 73 bytes are
        // added whole, which ends the text 33 bytes above it.
        while (css.size() < 10u << 20)
            css += block;
    }
};

// Built on first use and kept; every benchmark here takes it before its loop, so the building is
// not timed.
const Fixture& fixture() {
    static const Fixture f;
    return f;
}

void BM_LayerCodeHtml(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::layer_code(f.doc, f.component, engine::CodeLanguage::Html));
}
BENCHMARK(BM_LayerCodeHtml)->Unit(benchmark::kMillisecond);

void BM_LayerCodeSwiftUI(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::layer_code(f.doc, f.component, engine::CodeLanguage::SwiftUI));
}
BENCHMARK(BM_LayerCodeSwiftUI)->Unit(benchmark::kMillisecond);

// The peer: each layer of the same subtree through the document's node writer.
void BM_NodeJsonWriter(benchmark::State& state) {
    const auto& f = fixture();
    // The ids are gathered before timing, so the peer is charged for lookup and writing but not
    // for walking the tree.
    const auto ids = model::node_and_descendants(f.doc, f.component);
    for (auto _ : state) {
        // A new string in each iteration, so its growth is timed too.
        std::string out;
        json::JsonWriter w(out);
        for (model::NodeId id : ids)
            model::json::serialize_node(w, *f.doc.nodes.find(id));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_NodeJsonWriter)->Unit(benchmark::kMillisecond);

void BM_PxToRem(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::code_px_to_rem(f.css, 16));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.css.size()));
}
BENCHMARK(BM_PxToRem)->Unit(benchmark::kMillisecond);

// The peer: one pass copying every byte into a new string, looking at each.
void BM_CopyingScan(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state) {
        std::string out;
        out.reserve(f.css.size());
        // The stylesheet has no tab, so the output equals the input; the comparison makes the loop
        // look at each byte.
        for (char c : f.css)
            out += c == '\t' ? ' ' : c;
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.css.size()));
}
BENCHMARK(BM_CopyingScan)->Unit(benchmark::kMillisecond);

}  // namespace

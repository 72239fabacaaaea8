// A colour variable changed on a page of 100,000 layers, 1,000 of which use fill styles whose colour is
// bound to it: the `variable.set` command with its synchronisation (the styles' values refreshed, then
// written into their users). Beside it the floor: the same 1,000 layers bound to the variable directly and
// `apply_bound_variables` over them alone. The target is at most twice the floor.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "engine/dispatcher.h"
#include "engine/session.h"
#include "engine/sync/style_apply.h"
#include "engine/sync/variable_apply.h"
#include "model/document.h"
#include "model/tree.h"

namespace {

using namespace brendosta;
using namespace brendosta::engine;

constexpr std::size_t kLayers = 100'000;
constexpr std::size_t kFrames = 100;
constexpr std::size_t kBoundEvery = 100;  // one layer in a hundred: 1,000 of them
constexpr std::size_t kStyles = 10;
constexpr const char* kTheme = "VariableCollectionId:1";
constexpr const char* kLight = "VariableCollectionId:1/mode1";
constexpr const char* kInk = "VariableID:1";
constexpr const char* kFillColor = "fills/0/color";

model::Paint solid(model::Color c) {
    model::Paint p;
    p.kind = model::SolidPaint{c};
    return p;
}

struct Fixture {
    model::Document doc;
    std::vector<NodeId> bound;  // ascending
};

// With `through_styles` the bound layers use one of ten fill styles bound to `ink`; else each layer binds
// its own first fill to `ink`. Values are written in before the measure starts.
Fixture make_fixture(bool through_styles) {
    Fixture f{model::new_document("Bench"), {}};
    model::Document& doc = f.doc;
    const NodeId page = model::add_page(doc, "Page 1");
    doc.current_page = page;
    doc.variables.collections.push_back(model::Collection{kTheme, "Theme", {{kLight, "Light"}}, {}});
    model::Variable ink;
    ink.id = kInk;
    ink.name = "ink";
    ink.collection = kTheme;
    ink.resolved_type = model::VariableType::color;
    ink.values = {{kLight, model::ColorValue{{1, 0, 0, 1}}}};
    doc.variables.variables.push_back(ink);
    std::vector<std::string> style_ids;
    for (std::size_t i = 0; i < kStyles; ++i) {
        style_ids.push_back(fmt::format("S:{}", i + 1));
        doc.styles.push_back(model::Style{style_ids.back(),
                                          fmt::format("Ink/Fill {}", i),
                                          "",
                                          model::StylePaint{{solid({0, 1, 0, 1})}},
                                          {{kFillColor, kInk}}});
    }
    std::vector<NodeId> frames;
    for (std::size_t i = 0; i < kFrames; ++i)
        frames.push_back(*model::add_new_node(doc, page, model::Frame{}, "Frame", 0, 0, 2000, 2000));
    for (std::size_t i = 0; i < kLayers - kFrames; ++i) {
        const NodeId id = *model::add_new_node(doc, frames[i % kFrames], model::Rectangle{}, "r",
                                               static_cast<double>(i % 100) * 20,
                                               static_cast<double>(i / 100) * 20, 10, 10);
        model::Node* n = model::node_mut(doc, id);
        n->fills = {solid({0, 1, 0, 1})};
        if (i % kBoundEvery != 0) continue;
        f.bound.push_back(id);
        if (through_styles)
            n->styles->fill = style_ids[(i / kBoundEvery) % kStyles];
        else
            n->bound->insert_or_assign(kFillColor, kInk);
    }
    std::sort(f.bound.begin(), f.bound.end());
    document_resource_scan(doc);
    apply_bound_variables_to_all(doc);
    reapply_styles(doc, style_ids);
    doc.touched.clear();
    return f;
}

model::Color ink_color(bool blue) {
    return blue ? model::Color{0, 0, 1, 1} : model::Color{1, 0, 0, 1};
}

// The first fill's colour of a layer, to check that the measured work was done.
std::optional<model::Color> first_fill(const model::Document& doc, NodeId id) {
    const model::NodeRecord n = model::node_by_id(doc, id);
    if (!n || n->fills.empty()) return std::nullopt;
    const auto* s = model::paint_if<model::SolidPaint>(&n->fills[0].kind);
    if (!s) return std::nullopt;
    return s->color;
}

void BM_VariableSetThroughBoundStyles(benchmark::State& state) {
    Fixture f = make_fixture(true);
    const std::vector<NodeId> bound = f.bound;
    Session s = session_with_document(std::move(f.doc));
    s.tabs[0].page = *s.tabs[0].document->current_page;
    bool blue = false;
    for (auto _ : state) {
        blue = !blue;
        auto r = execute_command(s, "variable.set",
                                 json::Json{{"variable", "ink"}, {"value", blue ? "#0000FF" : "#FF0000"}});
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        if (!r) return state.SkipWithError(r.error().text().c_str());
        if (first_fill(*s.tabs[0].document, bound.back()) != ink_color(blue))
            return state.SkipWithError("a layer using a bound style kept its old colour");
        s.tabs[0].history.undo.clear();
        s.tabs[0].history.redo.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VariableSetThroughBoundStyles)->Unit(benchmark::kMillisecond);

void BM_ApplyBoundVariablesOverThem(benchmark::State& state) {
    Fixture f = make_fixture(false);
    model::Document& doc = f.doc;
    // An earlier snapshot shares the records, as the undo history does, so each write copies one.
    model::Document kept = doc;
    bool blue = false;
    for (auto _ : state) {
        blue = !blue;
        doc.variables.variables.mutate(kInk)->values[kLight] = model::ColorValue{ink_color(blue)};
        apply_bound_variables(doc, std::span<const NodeId>(f.bound));
        state.PauseTiming();
        if (first_fill(doc, f.bound.back()) != ink_color(blue))
            return state.SkipWithError("a bound layer kept its old colour");
        doc.touched.clear();
        kept = doc;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ApplyBoundVariablesOverThem)->Unit(benchmark::kMillisecond);

}  // namespace

// Styles and variables on a page of 100 000 layers, each measured beside a full recomputation in the same
// run: a mode chosen on the page (30 000 layers bound), the same mode again, a colour variable used by every
// layer set, a style folder of 200 styles renamed, and the synchronisation after a command that changed
// nothing. The incremental paths touch only what changed; the full ones write every binding and style.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "engine/dispatcher.h"
#include "engine/session.h"
#include "engine/sync.h"
#include "engine/sync/style_apply.h"
#include "engine/sync/variable_apply.h"
#include "model/document.h"
#include "model/tree.h"

namespace {

using namespace brendosta;
using namespace brendosta::engine;

constexpr std::size_t kLayers = 100000;
constexpr std::size_t kStyles = 200;
constexpr const char* kTheme = "VariableCollectionId:1";
constexpr const char* kLight = "VariableCollectionId:1/mode1";
constexpr const char* kDark = "VariableCollectionId:1/mode2";

struct Bench {
    Session session;
    NodeId page = 0;
};

model::Paint solid(model::Color c) {
    model::Paint p;
    p.kind = model::SolidPaint{c};
    return p;
}

// `bound` of the layers have their opacity bound to a number variable; every layer's first fill is bound
// to the colour variable `ink` when `ink_everywhere`, and each layer uses one of the 200 fill styles.
Bench make_bench(std::size_t bound, bool ink_everywhere) {
    model::Document doc = model::new_document("Bench");
    NodeId page = model::add_page(doc, "Page 1");
    doc.variables.collections.push_back(
        model::Collection{kTheme, "Theme", {{kLight, "Light"}, {kDark, "Dark"}}, {}});
    model::Variable ink;
    ink.id = "VariableID:1";
    ink.name = "ink";
    ink.collection = kTheme;
    ink.resolved_type = model::VariableType::color;
    ink.values = {{kLight, model::ColorValue{{1, 0, 0, 1}}}, {kDark, model::ColorValue{{0, 0, 1, 1}}}};
    doc.variables.variables.push_back(ink);
    model::Variable level = ink;
    level.id = "VariableID:2";
    level.name = "level";
    level.resolved_type = model::VariableType::number;
    level.values = {{kLight, model::NumberValue{50}}, {kDark, model::NumberValue{80}}};
    doc.variables.variables.push_back(level);
    for (std::size_t i = 0; i < kStyles; ++i)
        doc.styles.push_back(model::Style{fmt::format("S:{}", i + 1),
                                          fmt::format("Brand/Blog/Style {}", i),
                                          "",
                                          model::StylePaint{{solid({0, 1, 0, 1})}},
                                          {}});
    std::vector<NodeId> frames;
    for (std::size_t f = 0; f < 100; ++f)
        frames.push_back(*model::add_new_node(doc, page, model::Frame{}, "Frame", 0, 0, 2000, 2000));
    for (std::size_t i = 0; i < kLayers - frames.size(); ++i) {
        NodeId id = *model::add_new_node(doc, frames[i % frames.size()], model::Rectangle{}, "r",
                                         static_cast<double>(i % 100) * 20, static_cast<double>(i / 100) * 20,
                                         10, 10);
        model::Node* n = model::node_mut(doc, id);
        n->fills = {solid({0, 1, 0, 1})};
        n->styles->fill = fmt::format("S:{}", i % kStyles + 1);
        if (i < bound) n->bound->insert_or_assign("opacity", "VariableID:2");
        if (ink_everywhere) {
            n->styles->fill.reset();
            n->bound->insert_or_assign("fills/0/color", "VariableID:1");
        }
    }
    apply_bound_variables_to_all(doc);
    doc.touched.clear();
    Bench b{session_with_document(std::move(doc)), page};
    b.session.tabs[0].page = page;
    return b;
}

void trim_history(Session& s) {
    s.tabs[0].history.undo.clear();
    s.tabs[0].history.redo.clear();
}

// Everything written again: every binding of every layer, every style into its users.
void full_recompute(model::Document& doc) {
    apply_bound_variables_to_all(doc);
    std::vector<std::string> ids;
    for (const model::Style& st : doc.styles)
        ids.push_back(st.id);
    for (const std::string& id : ids)
        reapply_style(doc, id);
    doc.touched.clear();
}

void BM_SetMode(benchmark::State& state) {
    Bench b = make_bench(30000, false);
    bool dark = false;
    for (auto _ : state) {
        dark = !dark;
        auto r = execute_command(b.session, "variable.setMode",
                                 json::Json{{"ids", json::Json::array({b.page})},
                                            {"collection", "Theme"},
                                            {"mode", dark ? "Dark" : "Light"}});
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        trim_history(b.session);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SetMode)->Unit(benchmark::kMillisecond);

void BM_SetMode_FullRecompute(benchmark::State& state) {
    Bench b = make_bench(30000, false);
    model::Document doc = *b.session.tabs[0].document;
    bool dark = false;
    for (auto _ : state) {
        dark = !dark;
        model::node_mut(doc, b.page)->var_modes = model::ChosenModes{{kTheme, dark ? kDark : kLight}};
        full_recompute(doc);
    }
}
BENCHMARK(BM_SetMode_FullRecompute)->Unit(benchmark::kMillisecond);

void BM_SetModeSameAgain(benchmark::State& state) {
    Bench b = make_bench(30000, false);
    const json::Json params{{"ids", json::Json::array({b.page})}, {"collection", "Theme"}, {"mode", "Dark"}};
    (void)execute_command(b.session, "variable.setMode", params);
    const Snapshot before = b.session.tabs[0].document;
    for (auto _ : state) {
        auto r = execute_command(b.session, "variable.setMode", params);
        benchmark::DoNotOptimize(r);
    }
    state.counters["unchanged"] = b.session.tabs[0].document == before ? 1 : 0;
}
BENCHMARK(BM_SetModeSameAgain)->Unit(benchmark::kMillisecond);

void BM_SetModeSameAgain_FullRecompute(benchmark::State& state) {
    Bench b = make_bench(30000, false);
    model::Document doc = *b.session.tabs[0].document;
    model::node_mut(doc, b.page)->var_modes = model::ChosenModes{{kTheme, kDark}};
    full_recompute(doc);
    for (auto _ : state)
        full_recompute(doc);
}
BENCHMARK(BM_SetModeSameAgain_FullRecompute)->Unit(benchmark::kMillisecond);

void BM_VariableSet(benchmark::State& state) {
    Bench b = make_bench(0, true);
    bool blue = false;
    for (auto _ : state) {
        blue = !blue;
        auto r = execute_command(b.session, "variable.set",
                                 json::Json{{"variable", "ink"}, {"value", blue ? "#0000FF" : "#FF0000"}});
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        trim_history(b.session);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VariableSet)->Unit(benchmark::kMillisecond);

void BM_VariableSet_FullRecompute(benchmark::State& state) {
    Bench b = make_bench(0, true);
    model::Document doc = *b.session.tabs[0].document;
    bool blue = false;
    for (auto _ : state) {
        blue = !blue;
        doc.variables.variables.mutate("VariableID:1")->values[kLight] =
            model::ColorValue{blue ? model::Color{0, 0, 1, 1} : model::Color{1, 0, 0, 1}};
        full_recompute(doc);
    }
}
BENCHMARK(BM_VariableSet_FullRecompute)->Unit(benchmark::kMillisecond);

// The floor under `BM_VariableSet`: the same 1e5 layers' fill colours written one record at a time while
// an earlier snapshot shares them (as the undo history does), with no binding, scope or synchronisation.
void BM_VariableSet_RecordWritesOnly(benchmark::State& state) {
    Bench b = make_bench(0, true);
    model::Document doc = *b.session.tabs[0].document;
    std::vector<NodeId> ids;
    for (const auto& [id, rec] : doc.nodes)
        if (!rec.bound->empty()) ids.push_back(id);
    model::Document kept = doc;
    bool blue = false;
    for (auto _ : state) {
        blue = !blue;
        const model::Color c = blue ? model::Color{0, 0, 1, 1} : model::Color{1, 0, 0, 1};
        for (NodeId id : ids)
            doc.nodes.mutate(id)->fills[0].kind = model::SolidPaint{c};
        state.PauseTiming();
        kept = doc;  // the records of the round before go; the next round copies these again
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VariableSet_RecordWritesOnly)->Unit(benchmark::kMillisecond);

void BM_RenameFolder(benchmark::State& state) {
    Bench b = make_bench(0, false);
    bool news = false;
    for (auto _ : state) {
        news = !news;
        auto r = execute_command(b.session, "style.renameFolder",
                                 json::Json{{"folder", news ? "Brand/Blog" : "Brand/News"},
                                            {"name", news ? "Brand/News" : "Brand/Blog"}});
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        trim_history(b.session);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RenameFolder)->Unit(benchmark::kMillisecond);

// The same renames with each style written into its users by a walk of its own.
void BM_RenameFolder_FullRecompute(benchmark::State& state) {
    Bench b = make_bench(0, false);
    model::Document doc = *b.session.tabs[0].document;
    bool news = false;
    for (auto _ : state) {
        news = !news;
        std::vector<std::string> ids;
        doc.styles.update_each([&](model::Style& st) {
            st.name = (news ? "Brand/News/" : "Brand/Blog/") + st.name.substr(11);
            ids.push_back(st.id);
            return true;
        });
        for (const std::string& id : ids)
            reapply_style(doc, id);
        doc.touched.clear();
    }
}
BENCHMARK(BM_RenameFolder_FullRecompute)->Unit(benchmark::kMillisecond);

// The synchronisation after a command that changed nothing it looks at (a layer renamed by the command
// would be one touched layer; here nothing is touched and variables and styles are as before).
void BM_NoOpSync(benchmark::State& state) {
    Bench b = make_bench(30000, false);
    model::Document doc = *b.session.tabs[0].document;
    const model::Document previous = doc;
    for (auto _ : state) {
        sync_document_after_edit(doc, previous);
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_NoOpSync)->Unit(benchmark::kMicrosecond);

// One renamed layer: the step looks at that layer only.
void BM_OneLayerSync(benchmark::State& state) {
    Bench b = make_bench(30000, false);
    model::Document doc = *b.session.tabs[0].document;
    const model::Document previous = doc;
    const NodeId some = *model::node_by_id(doc, b.page)->children.begin();
    for (auto _ : state) {
        model::node_mut(doc, some)->name = "renamed";
        sync_document_after_edit(doc, previous);
    }
}
BENCHMARK(BM_OneLayerSync)->Unit(benchmark::kMicrosecond);

void BM_NoOpSync_FullRecompute(benchmark::State& state) {
    Bench b = make_bench(30000, false);
    model::Document doc = *b.session.tabs[0].document;
    for (auto _ : state)
        full_recompute(doc);
}
BENCHMARK(BM_NoOpSync_FullRecompute)->Unit(benchmark::kMillisecond);

}  // namespace

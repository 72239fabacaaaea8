// Dispatch overhead of the engine's single command entry, and the memory undo steps keep alive.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/heap_counter.h"
#include "engine/dispatcher.h"
#include "engine/registry.h"
#include "engine/session.h"
#include "engine/sync.h"
#include "model/component_index.h"
#include "model/document.h"
#include "model/tree.h"

namespace {

using namespace brendosta;
using namespace brendosta::engine;

CommandResult noop_query(Session&, const json::Json&) {
    return json::Json{{"ok", true}};
}

CommandResult set_one_width(Session& s, const json::Json& p) {
    auto doc = document_mut(s);
    if (!doc) return fail(doc.error());
    model::Node* n = model::node_mut(**doc, p["id"].get<NodeId>());
    if (!n) return fail(NoSuchNode{p["id"].get<NodeId>()});
    n->width = p["w"].get<double>();
    return json::Json{{"ok", true}};
}

const CommandRegistry& bench_registry() {
    static const CommandRegistry r({{"bench.query", "Query", "{}", noop_query, false},
                                    {"bench.setWidth", "Set width", "{id, w}", set_one_width, true}});
    return r;
}

Session session_with_nodes(std::size_t n) {
    model::Document doc = model::new_document("Bench");
    NodeId page = model::add_page(doc, "Page 1");
    for (std::size_t i = 0; i < n; ++i)
        (void)model::add_new_node(doc, page, model::Rectangle{}, "r", static_cast<double>(i % 100) * 20,
                                  static_cast<double>(i / 100) * 20, 10, 10);
    doc.touched.clear();
    // Opening the tab indexes every layer's component links, so the edits below do not.
    Session s = session_with_document(std::move(doc));
    s.registry = &bench_registry();
    return s;
}

NodeId some_child(const Session& s) {
    const auto& doc = *s.tabs[0].document;
    const auto& kids = model::node_by_id(doc, s.tabs[0].page)->children;
    return kids[kids.size() / 2];
}

void BM_DispatchQuery(benchmark::State& state) {
    Session s = session_with_nodes(static_cast<std::size_t>(state.range(0)));
    const json::Json params = json::Json::object();
    for (auto _ : state) {
        auto r = execute_command(s, "bench.query", params);
        benchmark::DoNotOptimize(r);
        if (s.journal.size() > 4000) s.journal.clear();
    }
}
BENCHMARK(BM_DispatchQuery)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void width_edit(Session& s, json::Json& params, json::Json& width, double& w) {
    w += 1;
    width = w;
    auto r = execute_command(s, "bench.setWidth", params);
    benchmark::DoNotOptimize(r);
    if (s.journal.size() > 4000) s.journal.clear();
}

// Kept apart from the set-up, so that an instruction count can be limited to the timed edits.
[[gnu::noinline]] void timed_width_edits(benchmark::State& state, Session& s, json::Json& params,
                                         json::Json& width, double& w) {
    for (auto _ : state)
        width_edit(s, params, width, w);
}

// One width edit of layer `id` through the dispatcher per iteration, with the bytes every edit asks the
// heap for (all of them, not only what the undo step keeps). The parameters are made once: the loop
// writes the new width into them, as a caller holding its parameters would, and the dispatcher copies
// them for the journal and the repeat memory.
void run_width_edits(benchmark::State& state, Session& s, NodeId id) {
    double w = 10;
    s.journal.reserve(4001);
    json::Json params{{"id", id}, {"w", w}};
    json::Json& width = params["w"];
    // The steady state: the first edit's one-time work done and the history full, so that every timed
    // edit also drops the oldest step.
    const std::size_t warm = std::max<std::size_t>(s.tabs[0].history.limit, 1) + 1;
    for (std::size_t i = 0; i < warm; ++i)
        width_edit(s, params, width, w);
    const long long before = bench_heap::allocated.load();
    timed_width_edits(state, s, params, width, w);
    state.counters["bytes_per_edit"] =
        static_cast<double>(bench_heap::allocated.load() - before) / static_cast<double>(state.iterations());
    state.counters["levels"] = s.tabs[0].document->nodes.height();
}

void BM_DispatchOneNodeChange(benchmark::State& state) {
    Session s = session_with_nodes(static_cast<std::size_t>(state.range(0)));
    run_width_edits(state, s, some_child(s));
}
BENCHMARK(BM_DispatchOneNodeChange)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

// Bytes the 1000 undo steps of one-node edits keep alive beyond the document itself.
void BM_UndoHistoryMemory(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Session s = session_with_nodes(static_cast<std::size_t>(state.range(0)));
        NodeId id = some_child(s);
        s.journal.reserve(2000);
        long long before = bench_heap::live.load();
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i)
            (void)execute_command(s, "bench.setWidth", json::Json{{"id", id}, {"w", i}});
        state.PauseTiming();
        s.journal.clear();
        s.journal.shrink_to_fit();
        long long held = bench_heap::live.load() - before;
        state.counters["bytes_per_step"] = static_cast<double>(held) / 1000.0;
        state.counters["undo_steps"] = static_cast<double>(s.tabs[0].history.undo.size());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoHistoryMemory)->Arg(1000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// A tab opened on a document of n layers and its first edit: what a session pays before its edits run
// at the steady speed above.
void BM_OpenTabAndFirstEdit(benchmark::State& state) {
    model::Document doc = model::new_document("Bench");
    NodeId page = model::add_page(doc, "Page 1");
    for (std::size_t i = 0; i < static_cast<std::size_t>(state.range(0)); ++i)
        (void)model::add_new_node(doc, page, model::Rectangle{}, "r", static_cast<double>(i % 100) * 20,
                                  static_cast<double>(i / 100) * 20, 10, 10);
    doc.touched.clear();
    const NodeId id = model::node_by_id(doc, page)->children[static_cast<std::size_t>(state.range(0)) / 2];
    const json::Json params{{"id", id}, {"w", 11.0}};
    const long long before = bench_heap::allocated.load();
    for (auto _ : state) {
        Session s = session_with_document(doc);
        s.registry = &bench_registry();
        auto r = execute_command(s, "bench.setWidth", params);
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        s = Session{};
        state.ResumeTiming();
    }
    state.counters["bytes"] =
        static_cast<double>(bench_heap::allocated.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OpenTabAndFirstEdit)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same edit at 1e5 layers with the undo limit at 1, the default 1000 and 4000: once the history is
// full every step drops its oldest entry, which should cost the same at any limit.
void BM_DispatchOneNodeChangeUndoLimit(benchmark::State& state) {
    Session s = session_with_nodes(100000);
    s.tabs[0].history.limit = static_cast<std::size_t>(state.range(0));
    run_width_edits(state, s, some_child(s));
}
BENCHMARK(BM_DispatchOneNodeChangeUndoLimit)->Arg(1)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// n layers with a colour binding each (100 colour variables in two modes), every third one also using one
// of 20 fill styles whose colour is bound in turn; one layer's width edited per step. The sync visits only
// the edited layer, so the time stays flat in n.
Session session_with_bindings(std::size_t n) {
    model::Document doc = model::new_document("Bench");
    NodeId page = model::add_page(doc, "Page 1");
    model::Collection c;
    c.id = "VariableCollectionId:1";
    c.name = "Theme";
    c.modes = {{"VariableCollectionId:1/mode1", "Light"}, {"VariableCollectionId:1/mode2", "Dark"}};
    doc.variables.collections.push_back(c);
    for (int i = 0; i < 100; ++i) {
        model::Variable v;
        v.id = "VariableID:" + std::to_string(i + 1);
        v.name = "colour " + std::to_string(i);
        v.collection = c.id;
        const float x = static_cast<float>(i) / 100;
        v.values = {{c.modes[0].id, model::ColorValue{{x, 0, 0, 1}}},
                    {c.modes[1].id, model::ColorValue{{0, x, 0, 1}}}};
        doc.variables.variables.push_back(v);
    }
    for (int i = 0; i < 20; ++i) {
        model::Style st;
        st.id = "S:" + std::to_string(i + 1);
        st.name = "Fill " + std::to_string(i);
        model::Paint p;
        p.kind = model::SolidPaint{};
        st.kind = model::StylePaint{{p}};
        st.bound = {{"fills/0/color", "VariableID:" + std::to_string(i + 1)}};
        doc.styles.push_back(st);
    }
    for (std::size_t i = 0; i < n; ++i) {
        auto id = model::add_new_node(doc, page, model::Rectangle{}, "r", static_cast<double>(i % 100) * 20,
                                      static_cast<double>(i / 100) * 20, 10, 10);
        model::Node* node = model::node_mut(doc, *id);
        node->bound->emplace("strokes/0/color", "VariableID:" + std::to_string(i % 100 + 1));
        if (i % 3 == 0) node->styles->fill = "S:" + std::to_string(i % 20 + 1);
    }
    // Settle every layer once, as the first sync of a changed document does.
    model::Document previous = doc;
    previous.variables = {};
    sync_document_after_edit(doc, previous);
    doc.touched.clear();
    Session s = session_with_document(std::move(doc));
    s.registry = &bench_registry();
    return s;
}

void BM_DispatchOneNodeChangeWithBindings(benchmark::State& state) {
    Session s = session_with_bindings(static_cast<std::size_t>(state.range(0)));
    const auto& kids = model::node_by_id(*s.tabs[0].document, s.tabs[0].page)->children;
    run_width_edits(state, s, kids[kids.size() / 2 + 1]);  // one with a style and a binding
}
BENCHMARK(BM_DispatchOneNodeChangeWithBindings)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

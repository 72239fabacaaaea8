// Dispatch overhead of the engine's single command entry, and the memory undo steps keep alive.

#include <benchmark/benchmark.h>

#include "bench/heap_counter.h"
#include "engine/dispatcher.h"
#include "engine/registry.h"
#include "engine/session.h"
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
BENCHMARK(BM_DispatchQuery)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_DispatchOneNodeChange(benchmark::State& state) {
    Session s = session_with_nodes(static_cast<std::size_t>(state.range(0)));
    NodeId id = some_child(s);
    double w = 10;
    for (auto _ : state) {
        w += 1;
        auto r = execute_command(s, "bench.setWidth", json::Json{{"id", id}, {"w", w}});
        benchmark::DoNotOptimize(r);
        if (s.journal.size() > 4000) s.journal.clear();
    }
}
BENCHMARK(BM_DispatchOneNodeChange)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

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

}  // namespace

// Component commands on large layers: re-linking a pasted copy of a 10,000-layer instance to its main
// (which should stay well under 50 ms), `component.create` on a frame of n layers, which should
// grow linearly with n (it converts the frame in place; the synchronisation after it finds no instance),
// and `instance.create` of a component with 20,000 direct children beside `edit.duplicate` of the same
// component: making the instance should cost at most twice the copy.

#include <benchmark/benchmark.h>

#include "engine/components/instance_links.h"
#include "engine/dispatcher.h"
#include "engine/session.h"
#include "model/component_index.h"
#include "model/document.h"
#include "model/tree.h"

namespace {

using namespace brendosta;
using model::Document;
using model::NodeId;

// A frame of `count` layers: rows of 100 rectangles inside nested frames.
NodeId add_frame_of(Document& doc, NodeId parent, std::size_t count, model::NodeKind kind) {
    NodeId root = *model::add_new_node(doc, parent, std::move(kind), "Big", 0, 0, 4000, 4000);
    NodeId row = root;
    for (std::size_t i = 1; i < count; ++i) {
        if (i % 100 == 1) {
            row = *model::add_new_node(doc, root, model::Frame{}, "Row", 0, static_cast<double>(i / 100) * 12,
                                       4000, 10);
            continue;
        }
        (void)model::add_new_node(doc, row, model::Rectangle{}, "r", static_cast<double>(i % 100) * 12, 0, 10,
                                  10);
    }
    return root;
}

void BM_RelinkPastedInstance(benchmark::State& state) {
    Document doc = model::new_document("Bench");
    const NodeId page = model::add_page(doc, "Page 1");
    const NodeId main = add_frame_of(doc, page, static_cast<std::size_t>(state.range(0)), model::Component{});
    const NodeId inst = *engine::create_instance(doc, main, page, 5000, 0);
    model::refresh_component_index(doc);
    for (auto _ : state) {
        state.PauseTiming();
        Document copy = doc;
        const NodeId pasted = *model::copy_subtree_into(copy, inst, page);
        state.ResumeTiming();
        engine::relink_instance(copy, pasted);
        benchmark::DoNotOptimize(copy);
    }
    state.counters["layers"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RelinkPastedInstance)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CreateComponentFromFrame(benchmark::State& state) {
    Document doc = model::new_document("Bench");
    const NodeId page = model::add_page(doc, "Page 1");
    const NodeId frame = add_frame_of(doc, page, static_cast<std::size_t>(state.range(0)), model::Frame{});
    doc.touched.clear();
    const json::Json params{{"ids", json::Json::array({frame})}};
    for (auto _ : state) {
        state.PauseTiming();
        engine::Session s = engine::session_with_document(doc);
        s.tabs[0].page = page;
        state.ResumeTiming();
        auto r = engine::execute_command(s, "component.create", params);
        benchmark::DoNotOptimize(r);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CreateComponentFromFrame)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Complexity(benchmark::oN);

// A component of `count` rectangles, all its direct children.
Document wide_component(std::size_t count, NodeId& main) {
    Document doc = model::new_document("Bench");
    const NodeId page = model::add_page(doc, "Page 1");
    main = *model::add_new_node(doc, page, model::Component{}, "Wide", 0, 0, 4000, 4000);
    for (std::size_t i = 0; i < count; ++i)
        (void)model::add_new_node(doc, main, model::Rectangle{}, "r", static_cast<double>(i % 200) * 12,
                                  static_cast<double>(i / 200) * 12, 10, 10);
    doc.touched.clear();
    return doc;
}

void run_on_wide_component(benchmark::State& state, std::string_view command, bool as_ids) {
    NodeId main = 0;
    const Document doc = wide_component(static_cast<std::size_t>(state.range(0)), main);
    const json::Json params = as_ids ? json::Json{{"ids", json::Json::array({main})}}
                                     : json::Json{{"component", main}, {"x", 5000}, {"y", 0}};
    for (auto _ : state) {
        state.PauseTiming();
        engine::Session s = engine::session_with_document(doc);
        s.tabs[0].page = doc.pages[0];
        state.ResumeTiming();
        auto r = engine::execute_command(s, command, params);
        if (!r) state.SkipWithError(r.error().text().c_str());
        benchmark::DoNotOptimize(r);
    }
    state.counters["layers"] = static_cast<double>(state.range(0));
}

void BM_InstanceCreateWide(benchmark::State& state) {
    run_on_wide_component(state, "instance.create", false);
}
BENCHMARK(BM_InstanceCreateWide)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DuplicateComponentWide(benchmark::State& state) {
    run_on_wide_component(state, "edit.duplicate", true);
}
BENCHMARK(BM_DuplicateComponentWide)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

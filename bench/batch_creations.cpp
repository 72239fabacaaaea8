// One `command.batch` of n `node.create` steps, into a document holding a component (with an instance of
// it) and into the same document without them. Creations touch no component, so the two should cost
// about the same (the goal: at most 1.5 times); with a component the index of who copies whom must
// follow the batch's edits rather than be built again after each step.

#include <benchmark/benchmark.h>

#include "engine/components/instance_links.h"
#include "engine/dispatcher.h"
#include "engine/session.h"
#include "model/document.h"
#include "model/tree.h"

namespace {

using namespace brendosta;

engine::Session session_of(bool with_component) {
    model::Document doc = model::new_document("Bench");
    const model::NodeId page = model::add_page(doc, "Page 1");
    (void)model::add_new_node(doc, page, model::Frame{}, "Frame", 0, 0, 400, 400);
    if (with_component) {
        const model::NodeId main =
            *model::add_new_node(doc, page, model::Component{}, "Button", 500, 0, 100, 40);
        (void)model::add_new_node(doc, main, model::Rectangle{}, "Back", 0, 0, 100, 40);
        (void)engine::create_instance(doc, main, page, 700, 0);
    }
    doc.touched.clear();
    engine::Session s = engine::session_with_document(std::move(doc));
    s.tabs[0].page = page;
    return s;
}

json::Json creations(std::size_t n) {
    json::Json steps = json::Json::array();
    for (std::size_t i = 0; i < n; ++i)
        steps.push_back(json::Json{{"command", "node.create"},
                                   {"params",
                                    {{"type", "rectangle"},
                                     {"x", static_cast<double>(i % 300) * 20},
                                     {"y", static_cast<double>(i / 300) * 20}}}});
    return json::Json{{"label", "Bench"}, {"commands", std::move(steps)}};
}

void run_creations(benchmark::State& state, bool with_component) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const json::Json params = creations(n);
    for (auto _ : state) {
        state.PauseTiming();
        engine::Session s = session_of(with_component);
        state.ResumeTiming();
        auto r = engine::execute_command(s, "command.batch", params);
        if (!r) {
            state.SkipWithError(r.error().text().c_str());
            return;
        }
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        r = {};
        s = {};
        state.ResumeTiming();
    }
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * n), benchmark::Counter::kIsRate);
}

void BM_BatchCreationsNoComponent(benchmark::State& state) {
    run_creations(state, false);
}
void BM_BatchCreationsWithComponent(benchmark::State& state) {
    run_creations(state, true);
}

BENCHMARK(BM_BatchCreationsNoComponent)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BatchCreationsWithComponent)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Grouping and ungrouping many layers at once through the dispatcher: the cost should grow with the
// number of layers moved, not with its square.

#include <benchmark/benchmark.h>

#include "engine/dispatcher.h"
#include "engine/session.h"
#include "model/document.h"
#include "model/tree.h"

namespace {

using namespace brendosta;
using namespace brendosta::engine;

struct Loose {
    Session session;
    json::Json ids = json::Json::array();
};

// Layer i sits in column i % 100 and row i / 100, 20 units apart: layer 250 lands at (1000, 40),
// so the 10-unit boxes never overlap.
Loose loose_layers(std::size_t n) {
    model::Document doc = model::new_document("Bench");
    NodeId page = model::add_page(doc, "Page 1");
    Loose out;
    for (std::size_t i = 0; i < n; ++i)
        out.ids.push_back(*model::add_new_node(doc, page, model::Rectangle{}, "r",
                                               static_cast<double>(i % 100) * 20,
                                               static_cast<double>(i / 100) * 20, 10, 10));
    // Drops the marks left by building the page, so the first timed command does not start with
    // them.
    doc.touched.clear();
    out.session = session_with_document(std::move(doc));
    out.session.tabs[0].page = page;
    return out;
}

void BM_GroupThenUngroup(benchmark::State& state) {
    Loose d = loose_layers(static_cast<std::size_t>(state.range(0)));
    // Built once: ungrouping keeps the layers and their ids, so the same list serves every round.
    const json::Json params{{"ids", d.ids}};
    for (auto _ : state) {
        auto grouped = execute_command(d.session, "object.group", params);
        if (!grouped) state.SkipWithError("group failed");
        // The group's id comes from the result just returned, so these parameters are built inside
        // the timed part.
        auto ungrouped = execute_command(d.session, "object.ungroup",
                                         json::Json{{"ids", json::Json::array({(*grouped)["id"]})}});
        if (!ungrouped) state.SkipWithError("ungroup failed");
        benchmark::DoNotOptimize(ungrouped);
        state.PauseTiming();
        // Cleared untimed, or undo entries would pile up from round to round.
        d.session.tabs[0].history.undo.clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
// From 1000 to 10000 layers, linear cost grows 10 times, quadratic 100 times; Complexity() fits
// the curve.
BENCHMARK(BM_GroupThenUngroup)->Arg(1000)->Arg(4000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

// The shape builder over 64 overlapping shapes in an 8 × 8 grid: the first analysis, which splits every
// fill into regions (goal: 300 ms), and the hover of a later frame, which finds the cached analysis and
// the region under the pointer (goal: 0.1 ms).

#include <vector>

#include <benchmark/benchmark.h>

#include "engine/session.h"
#include "engine/vector/shape_builder.h"
#include "model/document.h"
#include "model/tree.h"

namespace {

using namespace brendosta;
using namespace brendosta::engine;

struct Grid {
    Session s;
    std::vector<NodeId> ids;
};

Grid grid_session() {
    model::Document doc = model::new_document("Bench");
    const NodeId page = model::add_page(doc, "Page 1");
    std::vector<NodeId> ids;
    for (int i = 0; i < 64; ++i) {
        const double x = (i % 8) * 30.0, y = (i / 8) * 30.0;
        model::NodeKind kind = i % 2 ? model::NodeKind(model::Ellipse{0, 6.283185307179586, 0})
                                     : model::NodeKind(model::Rectangle{});
        ids.push_back(*model::add_new_node(doc, page, std::move(kind), "s", x, y, 45, 45));
    }
    Grid g{session_with_document(std::move(doc)), std::move(ids)};
    g.s.tabs[0].page = page;
    return g;
}

void BM_ShapeBuilderAnalysis(benchmark::State& state) {
    Grid g = grid_session();
    for (auto _ : state) {
        g.s.tools.shape_builder.reset();
        auto a = shape_builder_regions(g.s, g.ids);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_ShapeBuilderAnalysis)->Unit(benchmark::kMillisecond);

void BM_ShapeBuilderCachedHover(benchmark::State& state) {
    Grid g = grid_session();
    (void)shape_builder_regions(g.s, g.ids);
    double x = 0;
    for (auto _ : state) {
        auto a = shape_builder_regions(g.s, g.ids);
        x = x > 270 ? 0 : x + 7.3;
        benchmark::DoNotOptimize(shape_builder_region_at((*a)->regions, x, 100));
    }
}
BENCHMARK(BM_ShapeBuilderCachedHover)->Unit(benchmark::kMicrosecond);

}  // namespace

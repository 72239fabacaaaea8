// The spacing analysis of a selection of 2,000 boxes in a shuffled row (both axes, as the spacing handles
// ask for it; whole, and with the page bounds already read) beside its floor: two sorts of 2,000 doubles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/canvas/spacing_analysis.h"
#include "model/document.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace {

using namespace brendosta;

constexpr int kBoxes = 2000;

struct Row {
    model::Document doc = model::new_document("Row");
    std::vector<model::NodeId> ids;
    Row() {
        const model::NodeId page = model::add_page(doc, "Page");
        doc.current_page = page;
        for (int i = 0; i < kBoxes; ++i)
            ids.push_back(
                *model::add_new_node(doc, page, model::Rectangle{}, "r", i * 30.0, (i % 7) * 3.0, 20, 20));
        std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
    }
};

void BM_SpacingAnalysis2000(benchmark::State& state) {
    const Row row;
    for (auto _ : state) {
        auto spacing = engine::selection_spacing_analysis(row.doc, row.ids);
        benchmark::DoNotOptimize(spacing);
    }
}
BENCHMARK(BM_SpacingAnalysis2000);

// The same boxes' analysis along both axes, their page bounds already read.
void BM_AxisAnalysisBothAxes2000(benchmark::State& state) {
    const Row row;
    std::vector<engine::BoundsRecord> records;
    for (model::NodeId id : row.ids)
        records.push_back({id, *model::node_page_bounds(row.doc, id)});
    for (auto _ : state) {
        auto x = engine::axis_spacing_analysis(records, engine::SpacingAxis::x);
        auto y = engine::axis_spacing_analysis(records, engine::SpacingAxis::y);
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
    }
}
BENCHMARK(BM_AxisAnalysisBothAxes2000);

void BM_TwoSortsFloor(benchmark::State& state) {
    std::vector<double> xs, ys;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> any(0, 60000);
    for (int i = 0; i < kBoxes; ++i) {
        xs.push_back(any(random));
        ys.push_back(any(random));
    }
    for (auto _ : state) {
        std::vector<double> a = xs, b = ys;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_TwoSortsFloor);

}  // namespace

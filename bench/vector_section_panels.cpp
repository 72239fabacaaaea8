// The scale panel's selection box for 1e4 selected layers beside the plain union of their page boxes,
// and the shared exports, note and status of 1e4 selected sections and the status area's model beside one
// plain pass over the same fields.

#include <vector>

#include <benchmark/benchmark.h>

#include "model/document.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "ui/panels/section/section_status.h"
#include "ui/panels/vector/scale_panel.h"

namespace brendosta {
namespace {

constexpr std::size_t kLayers = 10000;

struct Layers {
    model::Document doc = model::new_document("Bench");
    std::vector<model::NodeId> ids;
};

Layers sections() {
    Layers l;
    const model::NodeId page = model::add_page(l.doc, "Page 1");
    model::ExportSetting png;
    for (std::size_t i = 0; i < kLayers; ++i) {
        const double x = static_cast<double>(i % 100) * 120, y = static_cast<double>(i / 100) * 120;
        const model::NodeId id = *model::add_new_node(l.doc, page, model::Section{}, "S", x, y, 100, 100);
        model::Node* n = model::node_mut(l.doc, id);
        n->extras->exports = {png, png};
        n->extras->dev_note = "Spacing of the header";
        n->dev_status = model::DevStatus::readyForDev;
        l.ids.push_back(id);
    }
    return l;
}

void BM_ScalePanelBox_1e4(benchmark::State& state) {
    const Layers l = sections();
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::scale_selection_box(l.doc, l.ids));
}
BENCHMARK(BM_ScalePanelBox_1e4)->Unit(benchmark::kMillisecond);

void BM_SelectionBoundsAlone_1e4(benchmark::State& state) {
    const Layers l = sections();
    for (auto _ : state)
        benchmark::DoNotOptimize(model::nodes_page_bounds(l.doc, l.ids));
}
BENCHMARK(BM_SelectionBoundsAlone_1e4)->Unit(benchmark::kMillisecond);

// The status area's model: the shared status and note of the selection.
void BM_SectionStatusModel_1e4(benchmark::State& state) {
    const Layers l = sections();
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::section_status_model(l.doc, l.ids));
}
BENCHMARK(BM_SectionStatusModel_1e4)->Unit(benchmark::kMillisecond);

// The three shared values the section panels show.
void BM_SharedSectionValues_1e4(benchmark::State& state) {
    const Layers l = sections();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui::common_exports(l.doc, l.ids));
        benchmark::DoNotOptimize(ui::common_dev_note(l.doc, l.ids));
        benchmark::DoNotOptimize(ui::common_dev_status(l.doc, l.ids));
    }
}
BENCHMARK(BM_SharedSectionValues_1e4)->Unit(benchmark::kMillisecond);

// One walk comparing every layer's exports, note and status with the first's.
void BM_PlainPassOverTheSameFields_1e4(benchmark::State& state) {
    const Layers l = sections();
    for (auto _ : state) {
        const model::Node* first = l.doc.nodes.find(l.ids.front());
        bool same = true;
        for (model::NodeId id : l.ids) {
            const model::Node* n = l.doc.nodes.find(id);
            same = same && n->exports() == first->exports() && n->dev_note() == first->dev_note() &&
                   n->dev_status == first->dev_status && n->dev_changed == first->dev_changed;
        }
        benchmark::DoNotOptimize(same);
    }
}
BENCHMARK(BM_PlainPassOverTheSameFields_1e4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brendosta

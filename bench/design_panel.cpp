// The Design tab for one selected rectangle of a 1e4-layer document, beside the 60 stock ImGui drag
// fields of the editor-frames probe in a window of the same size; and the common-list test of the Fill
// section for 100 selected layers with 20 fills each, beside a plain equality scan of the same lists.
// Run under xvfb-run.

#include <imgui.h>

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/fixtures.h"
#include "engine/session.h"
#include "ui/panels/design/design_panel.h"
#include "ui/panels/design/design_values.h"
#include "ui/state/app_state.h"
#include "ui/testing/gl_frame.h"

namespace brendosta {
namespace {

constexpr int kWindowWidth = 1440, kWindowHeight = 900;

ui::AppState app_with_rectangle(std::size_t layers) {
    engine::Session session;
    session.tabs.push_back(engine::new_tab_from_document(bench::generated_document(layers)));
    engine::DocumentTab& tab = session.tabs.back();
    for (const auto& [id, node] : tab.document->nodes)
        if (std::holds_alternative<model::Rectangle>(node.kind)) {
            tab.selection = {id};
            break;
        }
    return ui::app_state_new(std::move(session), ui::PlatformServices{});
}

void BM_DesignPanel_OneRectangleOf1e4(benchmark::State& state) {
    ui::AppState app = app_with_rectangle(10000);
    if (app.session.tabs[0].selection.empty()) return state.SkipWithError("no rectangle in the document");
    auto window = ui::testing::GlFrame::open(kWindowWidth, kWindowHeight);
    if (!window) return state.SkipWithError("no display or GL 3.3: run under xvfb-run");
    const auto draw = [&](ui_support::Ui& ui) { ui::draw_design_panel(app, ui, {1200, 0, 1440, 900}); };
    window->frame(1, draw, false);  // the glyphs enter the atlas once
    for (auto _ : state)
        window->frame(1, draw, false);
    state.counters["vertices"] = static_cast<double>(window->last_vertices());
}
BENCHMARK(BM_DesignPanel_OneRectangleOf1e4)->Unit(benchmark::kMillisecond);

// The editor-frames probe: 60 stock DragFloats.
void BM_DesignPanel_StockDragFloatsProbe(benchmark::State& state) {
    auto window = ui::testing::GlFrame::open(kWindowWidth, kWindowHeight);
    if (!window) return state.SkipWithError("no display or GL 3.3: run under xvfb-run");
    std::vector<float> values(60);
    for (int i = 0; i < 60; ++i)
        values[i] = 120.5f + static_cast<float>(i);
    const auto draw = [&values] {
        for (int i = 0; i < 60; ++i) {
            ImGui::SetCursorScreenPos(
                ImVec2(static_cast<float>(i % 6) * 120, static_cast<float>(i / 6) * 32));
            ImGui::PushID(i);
            ImGui::SetNextItemWidth(100);
            ImGui::DragFloat("W", &values[i], 1.0f, 0, 0, "%.2f");
            ImGui::PopID();
        }
    };
    window->stock_frame(1, draw);
    for (auto _ : state)
        window->stock_frame(1, draw);
}
BENCHMARK(BM_DesignPanel_StockDragFloatsProbe)->Unit(benchmark::kMillisecond);

// 100 layers with the same 20 fills, as separate copies (no shared storage to short-cut the test).
struct PaintLists {
    model::Document doc;
    std::vector<model::NodeId> ids;
};

PaintLists paint_lists() {
    PaintLists out;
    model::Node page = model::new_node(1, model::Page{}, "Page", 0, 0);
    for (model::NodeId id = 2; id < 102; ++id) {
        model::Node n = model::new_node(id, model::Rectangle{}, "R", 10, 10);
        n.parent = 1;
        for (int k = 0; k < 20; ++k)
            n.fills.push_back(bench::fixture_detail::solid(static_cast<float>(k) / 20, 0.5f, 0.25f));
        page.children.push_back(id);
        out.doc.nodes.insert_or_assign(id, std::make_shared<model::Node>(std::move(n)));
        out.ids.push_back(id);
    }
    out.doc.nodes.insert_or_assign(1, std::make_shared<model::Node>(std::move(page)));
    out.doc.pages = {1};
    return out;
}

void BM_CommonPaints_100LayersOf20(benchmark::State& state) {
    const PaintLists p = paint_lists();
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::common_paints(p.doc, p.ids, true));
}
BENCHMARK(BM_CommonPaints_100LayersOf20)->Unit(benchmark::kMicrosecond);

// The peer: the same lists gathered up front and compared with the first by the model's equality.
void BM_PlainPaintEqualityScan(benchmark::State& state) {
    const PaintLists p = paint_lists();
    std::vector<const std::vector<model::Paint>*> lists;
    for (model::NodeId id : p.ids)
        lists.push_back(&p.doc.nodes.find(id)->fills);
    for (auto _ : state) {
        bool equal = true;
        for (std::size_t i = 1; i < lists.size(); ++i)
            equal = equal && *lists[i] == *lists[0];
        benchmark::DoNotOptimize(equal);
    }
}
BENCHMARK(BM_PlainPaintEqualityScan)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brendosta

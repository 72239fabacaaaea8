// The component section of a component set with 50 properties (3 variant properties from 200 variants'
// names and 47 booleans), beside the Design tab of one rectangle; each reports the rows it drew (its
// height in 32-point rows) per second, so their costs per row compare. Run under xvfb-run. The GL pair
// includes the software renderer's drawing; the headless pair measures the panels' own work alone (the
// frame's shapes recorded, nothing rasterised). Last, the local components list a frame asks for in a
// document of 1e4 layers: kept while the layers are unchanged (any command that edits nothing, such as a
// selection, used to walk them again), beside the walk itself.

#include <imgui.h>

#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/fixtures.h"
#include "engine/session.h"
#include "model/tree.h"
#include "ui/panels/components/instance_actions_draw.h"
#include "ui/panels/components/property_editor.h"
#include "ui/panels/design/design_panel.h"
#include "ui/state/app_state.h"
#include "ui/testing/gl_frame.h"
#include "ui/testing/headless_ui.h"

namespace brendosta {
namespace {

constexpr int kWindowWidth = 1440, kWindowHeight = 2400;
constexpr float kPanelLeft = 1200;

ui::AppState app_with_set(model::NodeId& set) {
    model::Document d = model::new_document("Bench");
    const model::NodeId page = model::add_page(d, "Page 1");
    set = *model::add_new_node(d, page, model::ComponentSet{}, "Button", 0, 0, 2400, 600);
    model::NodeId first = 0;
    for (int i = 0; i < 200; ++i) {
        const std::string name = "Size=S" + std::to_string(i % 5) + ", State=T" + std::to_string(i % 4) +
                                 ", Tone=U" + std::to_string(i % 10);
        const model::NodeId v = *model::add_new_node(d, set, model::Component{}, name, (i % 20) * 120.0,
                                                     (i / 20) * 60.0, 100, 40);
        if (first == 0) first = v;
    }
    auto& props = std::get<model::Component>(model::node_mut(d, first)->kind).props;
    for (int k = 0; k < 47; ++k)
        props.emplace("Flag " + std::to_string(k), model::PropBoolean{true});
    engine::Session session;
    session.tabs.push_back(engine::new_tab_from_document(std::move(d)));
    session.tabs.back().selection = {set};
    return ui::app_state_new(std::move(session), ui::PlatformServices{});
}

ui::AppState app_with_rectangle() {
    engine::Session session;
    session.tabs.push_back(engine::new_tab_from_document(bench::generated_document(1000)));
    engine::DocumentTab& tab = session.tabs.back();
    for (const auto& [id, node] : tab.document->nodes)
        if (std::holds_alternative<model::Rectangle>(node.kind)) {
            tab.selection = {id};
            break;
        }
    return ui::app_state_new(std::move(session), ui::PlatformServices{});
}

void BM_ComponentSection_Set50Properties200Variants(benchmark::State& state) {
    model::NodeId set = 0;
    ui::AppState app = app_with_set(set);
    auto window = ui::testing::GlFrame::open(kWindowWidth, kWindowHeight);
    if (!window) return state.SkipWithError("no display or GL 3.3: run under xvfb-run");
    const std::vector<model::NodeId> ids = {set};
    float height = 0;
    const auto draw = [&](ui_support::Ui& ui) {
        ImGui::SetCursorScreenPos(ImVec2(kPanelLeft, 0));
        ui::component_section(app, ui, *app.session.tabs[0].document, ids);
        height = ui.layout_cursor().y;
    };
    window->frame(1, draw, false);
    for (auto _ : state)
        window->frame(1, draw, false);
    state.counters["rows"] = benchmark::Counter(height / 32, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ComponentSection_Set50Properties200Variants)->Unit(benchmark::kMillisecond);

void BM_DesignPanel_OneRectangleRows(benchmark::State& state) {
    ui::AppState app = app_with_rectangle();
    auto window = ui::testing::GlFrame::open(kWindowWidth, kWindowHeight);
    if (!window) return state.SkipWithError("no display or GL 3.3: run under xvfb-run");
    float height = 0;
    const auto draw = [&](ui_support::Ui& ui) {
        ui::draw_design_panel(app, ui, {kPanelLeft, 0, 1440, static_cast<float>(kWindowHeight)});
        height = ui.layout_cursor().y;
    };
    window->frame(1, draw, false);
    for (auto _ : state)
        window->frame(1, draw, false);
    state.counters["rows"] = benchmark::Counter(height / 32, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DesignPanel_OneRectangleRows)->Unit(benchmark::kMillisecond);

// Frames of `draw` with nothing rasterised; `rows` counts the 32-point rows it laid out a second.
void headless_rows(benchmark::State& state, const std::function<void(ui_support::Ui&)>& draw) {
    ui::testing::HeadlessUi h(kWindowWidth, kWindowHeight);
    float height = 0;
    const auto frame = [&](ui_support::Ui& ui) {
        draw(ui);
        height = ui.layout_cursor().y;
    };
    h.frame(frame);
    for (auto _ : state)
        h.frame(frame);
    state.counters["rows"] = benchmark::Counter(height / 32, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ComponentSection_Set50Properties200Variants_Headless(benchmark::State& state) {
    model::NodeId set = 0;
    ui::AppState app = app_with_set(set);
    const std::vector<model::NodeId> ids = {set};
    headless_rows(state, [&](ui_support::Ui& ui) {
        ImGui::SetCursorScreenPos(ImVec2(kPanelLeft, 0));
        ui::component_section(app, ui, *app.session.tabs[0].document, ids);
    });
}
BENCHMARK(BM_ComponentSection_Set50Properties200Variants_Headless)->Unit(benchmark::kMillisecond);

void BM_DesignPanel_OneRectangleRows_Headless(benchmark::State& state) {
    ui::AppState app = app_with_rectangle();
    headless_rows(state, [&](ui_support::Ui& ui) {
        ui::draw_design_panel(app, ui, {kPanelLeft, 0, 1440, static_cast<float>(kWindowHeight)});
    });
}
BENCHMARK(BM_DesignPanel_OneRectangleRows_Headless)->Unit(benchmark::kMillisecond);

model::Document document_with_components(std::size_t layers) {
    model::Document d = bench::generated_document(layers);
    const model::NodeId page = d.pages.front();
    for (int i = 0; i < 20; ++i)
        (void)*model::add_new_node(d, page, model::Component{}, "Icon " + std::to_string(i), i * 40.0, -100,
                                   24, 24);
    return d;
}

void BM_LocalComponentsKept_1e4Layers(benchmark::State& state) {
    const model::Document d = document_with_components(10000);
    ui_support::WidgetMemory memory;
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::local_components_cached(memory, d));
}
BENCHMARK(BM_LocalComponentsKept_1e4Layers)->Unit(benchmark::kMicrosecond);

void BM_LocalComponentsWalk_1e4Layers(benchmark::State& state) {
    const model::Document d = document_with_components(10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::local_components(d));
}
BENCHMARK(BM_LocalComponentsWalk_1e4Layers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brendosta

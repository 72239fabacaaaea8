// The right panel's top bar over the Inspect tab with nothing selected, beside stock ImGui buttons and
// texts standing for the same controls; and the bar over the Inspect tab of one rectangle of a 1e4-layer
// document with the access tree built (and published for the AT-SPI side as the bridge does at the end
// of a frame) and without it.
// Headless: the frame's shapes are recorded and nothing is rasterised, so the pairs measure the widgets'
// own work.

#include <imgui.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/fixtures.h"
#include "engine/session.h"
#include "ui/a11y/access_tree.h"
#include "ui/a11y/atspi_bridge.h"
#include "ui/panels/design/right_panel.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"

namespace brendosta {
namespace {

constexpr int kWidth = 1440, kHeight = 900;
constexpr float kPanelX = 1200;

void frames(benchmark::State& state, ui::testing::HeadlessUi& h,
            const std::function<void(ui_support::Ui&)>& draw) {
    h.frame(draw);  // the galleys are cached once
    for (auto _ : state)
        h.frame(draw);
    state.counters["shapes"] = static_cast<double>(h.painter.shapes().size());
}

void BM_TopBarInspect_NothingSelected(benchmark::State& state) {
    engine::Session session;
    session.tabs.push_back(engine::new_tab_from_document(bench::generated_document(100)));
    session.tabs.back().selection.clear();
    ui::AppState app = ui::app_state_new(std::move(session), ui::PlatformServices{});
    app.right_tab = ui::RightTab::inspect;
    ui::testing::HeadlessUi h(kWidth, kHeight);
    const auto draw = [&](ui_support::Ui& ui) {
        ImGui::SetCursorScreenPos(ImVec2(kPanelX, 0));
        ImGui::BeginChild("right", ImVec2(kWidth - kPanelX, kHeight), false, ImGuiWindowFlags_NoBackground);
        ui::right_panel_top_bar(app, ui, {});
        ImGui::EndChild();
    };
    frames(state, h, draw);
}
BENCHMARK(BM_TopBarInspect_NothingSelected)->Unit(benchmark::kMicrosecond);

// The probe: the bar's nine controls (people, play, its menu, present, share, two tabs, zoom and its
// menu) as buttons, then the tab's header, two hints, the ready-for-dev list and the annotation rows.
void BM_TopBarInspect_StockProbe(benchmark::State& state) {
    ui::testing::HeadlessUi h(kWidth, kHeight);
    const std::vector<std::string> bar = {"Y",      ">",         "v",    "Present", "Share",
                                          "Design", "Prototype", "100%", "v"};
    const std::vector<std::string> rows = {"Development", "Interaction", "Accessibility", "Content"};
    const auto draw = [&](ui_support::Ui&) {
        ImGui::SetCursorScreenPos(ImVec2(kPanelX, 0));
        ImGui::BeginChild("right", ImVec2(kWidth - kPanelX, kHeight), false, ImGuiWindowFlags_NoBackground);
        for (std::size_t i = 0; i < bar.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            if (i != 0 && i != 5) ImGui::SameLine();
            ImGui::Button(bar[i].c_str());
            ImGui::PopID();
        }
        ImGui::TextUnformatted("Inspect");
        ImGui::TextWrapped("Select a layer to see its properties and code");
        ImGui::TextWrapped("Hover other layers to measure the distance");
        ImGui::Selectable("Ready for dev", false, 0, ImVec2(0, 32));
        ImGui::TextWrapped("Nothing here yet. Set a frame's status to list it.");
        ImGui::Selectable("Annotations", false, 0, ImVec2(0, 32));
        for (const std::string& r : rows)
            ImGui::Button(r.c_str(), ImVec2(-1, 26));
        ImGui::EndChild();
    };
    frames(state, h, draw);
}
BENCHMARK(BM_TopBarInspect_StockProbe)->Unit(benchmark::kMicrosecond);

// Arg 1: the access tree is built and published at the frame's end; 0: not built.
void BM_TopBarInspect1e4_AccessTree(benchmark::State& state) {
    engine::Session session;
    session.tabs.push_back(engine::new_tab_from_document(bench::generated_document(10000)));
    engine::DocumentTab& tab = session.tabs.back();
    for (const auto& [id, node] : tab.document->nodes)
        if (std::holds_alternative<model::Rectangle>(node.kind)) {
            tab.selection = {id};
            break;
        }
    if (tab.selection.empty()) return state.SkipWithError("no rectangle in the document");
    ui::AppState app = ui::app_state_new(std::move(session), ui::PlatformServices{});
    app.right_tab = ui::RightTab::inspect;
    ui::testing::HeadlessUi h(kWidth, kHeight);
    const bool built = state.range(0) != 0;
    ui::set_access_tree_active(h.memory, built);
    std::size_t nodes = 0;
    std::size_t publishes = 0;    // frames that made a new snapshot: in a steady run, the first ones only
    ui::WindowAccessTrees trees;  // as the bridge keeps them from frame to frame
    std::shared_ptr<const platform::AtspiTree> published;
    const auto draw = [&](ui_support::Ui& ui) {
        ui::start_access_frame(ui.memory());
        ImGui::SetCursorScreenPos(ImVec2(kPanelX, 0));
        ImGui::BeginChild("right", ImVec2(kWidth - kPanelX, kHeight), false, ImGuiWindowFlags_NoBackground);
        ui::right_panel_top_bar(app, ui, {});
        ImGui::EndChild();
        if (built && trees.frame_end(app, ui.memory(), "Bench", 1)) {
            published = trees.published();
            nodes = published->nodes.size();
            ++publishes;
        }
        benchmark::DoNotOptimize(published);
    };
    frames(state, h, draw);
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["publishes"] = static_cast<double>(publishes);
}
BENCHMARK(BM_TopBarInspect1e4_AccessTree)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brendosta

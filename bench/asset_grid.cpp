// The assets view's tile grid of a 5,000-component library scrolled a row a frame, with its thumbnail
// pass (all painted tiles holding thumbnails), beside a stock ImGui probe that lists the same number of
// visible rows through `ImGuiListClipper` with two selectables a row. And the thumbnail pass's check of
// 600 thumbnails after an edit of the active document, which compares shared records only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <imgui.h>

#include "model/tree.h"
#include "ui/panels/assets/asset_draw.h"
#include "ui/panels/assets/asset_thumbnails.h"
#include "ui/testing/headless_ui.h"

namespace {

using namespace brendosta;

constexpr float kW = 300;           // the panel's width: tiles of 130 points, rows 160 apart
constexpr float kListHeight = 800;  // the scrolled list's visible height
constexpr std::size_t kComponents = 5000;

ui::AssetFolder library_folder() {
    ui::AssetFolder f{"L/", "", {}};
    for (std::size_t i = 0; i < kComponents; ++i) {
        const std::string name = "Component " + std::to_string(i);
        f.components.push_back({name, name, static_cast<model::NodeId>(i + 1), false, false});
    }
    return f;
}

// Renders and uploads nothing real: every thumbnail is a made-up texture, so the frames measure the
// grid and the pass only.
ui::ThumbnailPass fake_pass() {
    return ui::ThumbnailPass([](std::function<void()> task) { task(); },
                             [](const model::Document&, model::NodeId, float) {
                                 return std::optional<ui::ThumbnailPixels>(ui::ThumbnailPixels{64, 64, {}});
                             },
                             [](const ui::ThumbnailPixels& p) {
                                 return std::optional<ui::ThumbnailTexture>(
                                     ui::ThumbnailTexture{reinterpret_cast<void*>(1), p.width, p.height, {}});
                             });
}

void BM_AssetGridScrolled_5000Components(benchmark::State& state) {
    const ui::AssetFolder folder = library_folder();
    const std::vector<ui::AssetFolder> folders{folder};
    const auto doc = std::make_shared<const model::Document>(model::new_document("Library"));
    const ui::ThumbnailSources sources{{std::string("L"), doc}};
    ui::ThumbnailPass pass = fake_pass();
    const std::set<std::string, std::less<>> collapsed;
    ui::testing::HeadlessUi h(kW, kListHeight);
    const float pitch = ui::asset_row_pitch(kW);
    const float rows = static_cast<float>(ui::asset_grid_rows(kComponents));
    float scroll = 0;
    std::size_t painted_rows = 0;
    const auto frame = [&] {
        h.frame([&](ui_support::Ui& ui) {
            std::vector<ui::ThumbnailKey> requests;
            std::optional<ui::AssetTileAction> action;
            ImGui::SetCursorScreenPos(ImVec2(0, -scroll));
            ui.painter().push_clip({0, 0, kW, kListHeight});
            ui::asset_component_grid(ui, {0, 0, kW, kListHeight}, kW, std::string("L"), folders, false,
                                     collapsed, requests, action, &pass);
            ui.painter().pop_clip();
            pass.frame(sources, requests, 256, h.now);
            const auto shown =
                ui::asset_visible_rows(0, kListHeight, -scroll, pitch, ui::asset_grid_rows(kComponents));
            painted_rows = shown.second - shown.first;
        });
        scroll += pitch;
        if (scroll > (rows - 6) * pitch) scroll = 0;
    };
    // Every row's thumbnails made once before measuring: the steady scrolled frame.
    for (std::size_t i = 0; i < 2 * static_cast<std::size_t>(rows); ++i)
        frame();
    for (auto _ : state)
        frame();
    state.counters["rows"] = static_cast<double>(painted_rows);
}
BENCHMARK(BM_AssetGridScrolled_5000Components)->Unit(benchmark::kMicrosecond);

// The same visible rows in stock ImGui: a clipped list of 2,500 rows, each with two 130-point selectables
// and their names, scrolled a row a frame.
void BM_AssetGridScrolled_StockClipperProbe(benchmark::State& state) {
    ui::testing::HeadlessUi h(kW, kListHeight);
    const int rows = static_cast<int>(ui::asset_grid_rows(kComponents));
    const float pitch = ui::asset_row_pitch(kW);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kComponents; ++i)
        names.push_back("Component " + std::to_string(i));
    int first = 0;
    int shown_rows = 0;
    const auto frame = [&] {
        shown_rows = 0;
        h.frame([&](ui_support::Ui&) {
            ImGui::BeginChild("probe", ImVec2(kW, kListHeight));
            ImGui::SetScrollY(static_cast<float>(first) * pitch);
            ImGuiListClipper clipper;
            clipper.Begin(rows, pitch);
            while (clipper.Step()) {
                shown_rows += clipper.DisplayEnd - clipper.DisplayStart;
                for (int r = clipper.DisplayStart; r < clipper.DisplayEnd; ++r) {
                    ImGui::PushID(r);
                    for (int c = 0; c < 2; ++c) {
                        if (c == 1) ImGui::SameLine();
                        ImGui::BeginGroup();
                        ImGui::Selectable(names[static_cast<std::size_t>(r * 2 + c)].c_str(), false, 0,
                                          ImVec2(130, pitch - 22));
                        ImGui::TextUnformatted(names[static_cast<std::size_t>(r * 2 + c)].c_str());
                        ImGui::EndGroup();
                    }
                    ImGui::PopID();
                }
            }
            ImGui::EndChild();
        });
        first = (first + 1) % (rows - 6);
    };
    for (int i = 0; i < 20; ++i)
        frame();
    for (auto _ : state)
        frame();
    state.counters["rows"] = shown_rows;
}
BENCHMARK(BM_AssetGridScrolled_StockClipperProbe)->Unit(benchmark::kMicrosecond);

// The pass's check after an edit: 600 local thumbnails, each a component of 20 layers, against a
// document in which one component changed; the one changed component's thumbnail goes.
void BM_ThumbnailCheckAfterAnEdit_600Components(benchmark::State& state) {
    model::Document doc = model::new_document("D");
    const model::NodeId page = model::add_page(doc, "Page");
    std::vector<ui::ThumbnailKey> keys;
    for (int i = 0; i < 600; ++i) {
        const model::NodeId c = *model::add_new_node(doc, page, model::Component{}, "C", 60.0 * i, 0, 40, 40);
        for (int j = 0; j < 19; ++j)
            model::add_new_node(doc, c, model::Rectangle{}, "R", 0, 0, 4, 4);
        keys.push_back({std::nullopt, c});
    }
    const auto before = std::make_shared<const model::Document>(doc);
    model::node_mut(doc, keys[300].id)->width = 41;
    const auto after = std::make_shared<const model::Document>(doc);
    double now = 1;
    for (auto _ : state) {
        state.PauseTiming();
        ui::ThumbnailPass pass = fake_pass();
        pass.frame({{std::nullopt, before}}, keys, 64, now);
        for (int i = 0; i < 80; ++i)
            pass.frame({{std::nullopt, before}}, keys, 64, now);
        state.ResumeTiming();
        pass.frame({{std::nullopt, after}}, {}, 64, now + 1);
        benchmark::DoNotOptimize(pass.size());
    }
}
BENCHMARK(BM_ThumbnailCheckAfterAnEdit_600Components)->Unit(benchmark::kMicrosecond);

}  // namespace

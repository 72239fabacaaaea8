// The version history's list of 2,000 versions (named ones, some with a description, between runs of
// autosaves folded into groups) scrolled a row a frame, beside a stock ImGui probe that lists the same
// number of visible rows through `ImGuiListClipper`, a selectable and two lines of text a row.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <imgui.h>

#include "engine/session.h"
#include "ui/panels/versions/version_list_draw.h"
#include "ui/testing/headless_ui.h"

namespace {

using namespace brendosta;

constexpr float kW = 300;
constexpr float kListHeight = 800;
constexpr std::size_t kVersions = 2000;
constexpr float kRowPitch = 50;  // a version row without a description

// Newest first; every fourth a pair of autosaves (a folded group), every tenth named one described.
std::vector<engine::SavedVersion> versions() {
    std::vector<engine::SavedVersion> out;
    for (std::size_t i = 0; i < kVersions; ++i) {
        engine::SavedVersion v;
        v.id = std::string("v").append(std::to_string(i));
        v.time = 1'700'000'000 - i * 600;
        v.is_auto = i % 4 >= 2;
        v.name = v.is_auto ? std::string() : "Version " + std::to_string(kVersions - i);
        if (!v.is_auto && i % 10 == 0) v.description = "Checked with the team before the hand-off";
        out.push_back(std::move(v));
    }
    return out;
}

void BM_VersionPanelScrolled_2000Versions(benchmark::State& state) {
    const engine::VersionList list = versions();
    const std::vector<engine::BranchRecord> branches;
    const std::set<std::string, std::less<>> open_groups;
    ui::VersionBodyItems items;
    items.branches = &branches;
    items.versions = &list;
    items.open_groups = &open_groups;
    items.now = 1'700'000'600;
    ui::testing::HeadlessUi h(kW, kListHeight);
    float scroll = 0, height = 0;
    std::size_t painted = 0, laid_out = 0;
    items.laid_out_rows = &laid_out;
    const auto frame = [&] {
        h.frame([&](ui_support::Ui& ui) {
            ImGui::SetCursorScreenPos(ImVec2(0, -scroll));
            benchmark::DoNotOptimize(ui::version_panel_body(ui, items));
            height = ui.layout_cursor().y + scroll;
        });
        painted = h.painter.shapes().size();
        scroll += kRowPitch;
        if (scroll > height - 2 * kListHeight) scroll = 0;
    };
    for (int i = 0; i < 20; ++i)
        frame();
    for (auto _ : state)
        frame();
    state.counters["rows"] = static_cast<double>(laid_out);
    state.counters["shapes"] = static_cast<double>(painted);
}
BENCHMARK(BM_VersionPanelScrolled_2000Versions)->Unit(benchmark::kMicrosecond);

// The same visible rows in stock ImGui: a clipped list of 2,000 rows of the version row's height, each a
// selectable with a name and an age, scrolled a row a frame.
void BM_VersionPanelScrolled_StockClipperProbe(benchmark::State& state) {
    ui::testing::HeadlessUi h(kW, kListHeight);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kVersions; ++i)
        names.push_back("Version " + std::to_string(i));
    const int rows = static_cast<int>(kVersions);
    int first = 0, shown = 0;
    const auto frame = [&] {
        shown = 0;
        h.frame([&](ui_support::Ui&) {
            ImGui::BeginChild("probe", ImVec2(kW, kListHeight));
            ImGui::SetScrollY(static_cast<float>(first) * kRowPitch);
            ImGuiListClipper clipper;
            clipper.Begin(rows, kRowPitch);
            while (clipper.Step()) {
                shown += clipper.DisplayEnd - clipper.DisplayStart;
                for (int r = clipper.DisplayStart; r < clipper.DisplayEnd; ++r) {
                    ImGui::PushID(r);
                    ImGui::BeginGroup();
                    ImGui::Selectable(names[static_cast<std::size_t>(r)].c_str(), false, 0,
                                      ImVec2(kW, kRowPitch - 22));
                    ImGui::TextUnformatted("10 minutes ago");
                    ImGui::EndGroup();
                    ImGui::PopID();
                }
            }
            ImGui::EndChild();
        });
        first = (first + 1) % (rows - 20);
    };
    for (int i = 0; i < 20; ++i)
        frame();
    for (auto _ : state)
        frame();
    state.counters["rows"] = shown;
}
BENCHMARK(BM_VersionPanelScrolled_StockClipperProbe)->Unit(benchmark::kMicrosecond);

}  // namespace

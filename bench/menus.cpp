// The File menu built from the menu model and drawn through the painter each frame, beside as many stock
// ImGui menu items, with and without sending the frame to GL; and a palette query over the whole registry
// beside a plain case-folded substring loop over the same labels.

#include <imgui.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/unicode.h"
#include "engine/dispatcher.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/menu_paint.h"
#include "ui/menus/model_menu.h"
#include "ui/menus/palette.h"
#include "ui/menus/palette_lookup.h"
#include "ui/state/app_state.h"
#include "ui/testing/gl_frame.h"

using namespace brendosta;

namespace {

// Every benchmark here starts from this state, a session in which file.new has run, so the menu
// rows and palette entries of the two sides being compared come from the same document and the
// same registry.
ui::AppState editor() {
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    (void)engine::execute_command(app.session, "file.new", json::Json::object());
    app.canvas_rect = {300, 0, 1200, 900};
    return app;
}

// Builds the rows again just to count them, separators included, since the stock side draws those
// too. It runs after the timed loop, so it adds nothing to the frame time.
std::size_t file_rows(const ui::AppState& app) {
    return ui::model_menu_rows(ui::MenuContext{&app.session, true}, "File").size();
}

// The popup view, the step list and the painting are all redone inside the draw callback, so each
// timed frame pays for the whole way from model to painter. The submit flag alone separates the
// Frame benchmark from the Build one.
void file_menu_frames(benchmark::State& state, bool submit) {
    ui::AppState app = editor();
    app.menus.main_menu_open = true;
    ui::MainMenuHost host;
    // The draw callback takes popups.back(), and the rows counter counts the rows of "File", so
    // both rely on this being the last open entry. Opening something beneath it would draw another
    // popup than the one counted.
    host.open = {"File"};
    auto window = ui::testing::GlFrame::open(1440, 900);
    if (!window) return state.SkipWithError("no display or GL 3.3: run under xvfb-run");
    window->submit = submit;
    // The size given here repeats the 1440 by 900 the window was opened with; change them
    // together, or the menus are laid out for a different window than the one drawn.
    ui::MenuInput in;
    in.window_width = 1440;
    in.window_height = 900;
    auto draw = [&](ui_support::Ui& ui) {
        const ui::MeasureText measure = ui::galley_measure(ui.galleys(), ui.ppp());
        std::vector<ui::MenuPopupView> popups = ui::main_menu_view(app, host, in, measure);
        // Only the File popup: the rows the stock side draws as many of.
        std::vector<ui::MenuDrawStep> steps;
        ui::draw_menu(steps, popups.back().rows, popups.back().layout, std::nullopt, {}, measure);
        ui::paint_menu_steps(ui.painter(), steps, ui.galleys(), ui.ppp());
    };
    // One frame is drawn before timing starts, so whatever the first frame has to set up is not
    // charged to the loop.
    window->frame(1, draw, false);
    for (auto _ : state)
        window->frame(1, draw, false);
    state.counters["rows"] = static_cast<double>(file_rows(app));
    // Taken from the last frame rather than summed. Each iteration draws the same menu, so the
    // figure stands for one frame and can be held against the stock side's.
    state.counters["vertices"] = static_cast<double>(window->last_vertices());
    state.counters["draw_calls"] = static_cast<double>(window->last_draw_commands());
}

void BM_MenuFrame_FileMenuFromModel(benchmark::State& state) {
    file_menu_frames(state, true);
}
BENCHMARK(BM_MenuFrame_FileMenuFromModel)->Unit(benchmark::kMicrosecond);

// The same frames without GL: the menu's own code against ImGui's, the software rasteriser left out.
void BM_MenuBuild_FileMenuFromModel(benchmark::State& state) {
    file_menu_frames(state, false);
}
BENCHMARK(BM_MenuBuild_FileMenuFromModel)->Unit(benchmark::kMicrosecond);

// The rows come from the model once, before the loop. A stock frame therefore pays for ImGui's
// items alone, while the model side also rebuilds its rows in each frame.
void stock_menu_frames(benchmark::State& state, bool submit) {
    const ui::AppState app = editor();
    const std::vector<ui::ModelMenuRow> rows =
        ui::model_menu_rows(ui::MenuContext{&app.session, true}, "File");
    auto window = ui::testing::GlFrame::open(1440, 900);
    if (!window) return state.SkipWithError("no display or GL 3.3: run under xvfb-run");
    window->submit = submit;
    auto draw = [&] {
        ImGui::SetCursorScreenPos(ImVec2(276, 132));
        ImGui::BeginGroup();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // ImGui derives an item's identity from its label, so two rows with equal labels would
            // clash without the index pushed here.
            ImGui::PushID(static_cast<int>(i));
            // Every kind other than a separator becomes a plain MenuItem. A row with an empty
            // shortcut passes null, which ImGui takes as no shortcut to draw.
            if (rows[i].kind == ui::ModelMenuRow::Kind::separator)
                ImGui::Separator();
            else
                ImGui::MenuItem(rows[i].label.c_str(),
                                rows[i].shortcut.empty() ? nullptr : rows[i].shortcut.c_str(), false,
                                rows[i].enabled);
            ImGui::PopID();
        }
        ImGui::EndGroup();
    };
    window->stock_frame(1, draw);
    for (auto _ : state)
        window->stock_frame(1, draw);
    state.counters["rows"] = static_cast<double>(rows.size());
    state.counters["vertices"] = static_cast<double>(window->last_vertices());
    state.counters["draw_calls"] = static_cast<double>(window->last_draw_commands());
}

void BM_MenuFrame_StockMenuItems(benchmark::State& state) {
    stock_menu_frames(state, true);
}
BENCHMARK(BM_MenuFrame_StockMenuItems)->Unit(benchmark::kMicrosecond);

void BM_MenuBuild_StockMenuItems(benchmark::State& state) {
    stock_menu_frames(state, false);
}
BENCHMARK(BM_MenuBuild_StockMenuItems)->Unit(benchmark::kMicrosecond);

void BM_PaletteQuery_Registry(benchmark::State& state) {
    const ui::AppState app = editor();
    std::size_t found = 0;
    for (auto _ : state) {
        const std::vector<ui::PaletteSection> sections = ui::palette_list(app, "zoom", 0);
        // Reset for each query, so the counter reports the hits of one query and not of the whole
        // run: sections of 3 and 2 entries give 5, however many iterations there were.
        found = 0;
        for (const ui::PaletteSection& s : sections)
            found += s.entries.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
    state.counters["commands"] = static_cast<double>(ui::palette_command_entries(app.session).size());
}
BENCHMARK(BM_PaletteQuery_Registry)->Unit(benchmark::kMicrosecond);

void BM_PaletteQuery_PlainSubstringLoop(benchmark::State& state) {
    const ui::AppState app = editor();
    // Labels are joined with their command names before timing, so the loop measures only the
    // folding and the search.
    std::vector<std::string> labels;
    for (const ui::PaletteCommand& c : ui::palette_command_entries(app.session))
        labels.push_back(ui::palette_entry_label(app.session, c.entry) + " " + c.entry.command);
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        // The label is folded on each pass but the needle is not, so the needle must stay lower
        // case. A label counts once even if "zoom" occurs in it twice, because the comparison adds
        // 0 or 1.
        for (const std::string& l : labels)
            found += base::to_lower(l).find("zoom") != std::string::npos;
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_PaletteQuery_PlainSubstringLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
// The rows alone, without measuring or drawing.
void BM_MenuRows_FileFromModel(benchmark::State& state) {
    const ui::AppState app = editor();
    // The rows are destroyed at the end of each iteration, so the time covers freeing them as well
    // as building them.
    for (auto _ : state) {
        auto rows = ui::model_menu_rows(ui::MenuContext{&app.session, true}, "File");
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_MenuRows_FileFromModel)->Unit(benchmark::kMicrosecond);
}  // namespace

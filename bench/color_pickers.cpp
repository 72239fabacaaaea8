// One colour picker frame (the 64 × 64 square, the hue and alpha strips, 21 page swatches and 16 recent
// colours) beside ImGui's stock picker with hue and alpha bars in a window of the same size; and the
// style picker's list model for 5,000 styles in 200 folders beside a stable sort of their 5,000 names.
// Run under xvfb-run.

#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/heap_counter.h"
#include "engine/session.h"
#include "model/node.h"
#include "ui/panels/color_picker/color_picker_draw.h"
#include "ui/panels/styles/style_picker_model.h"
#include "ui/state/app_state.h"
#include "ui/testing/gl_frame.h"

namespace brendosta {
namespace {

// Compares two pieces of picker code with a plain counterpart each. The frame benchmarks open a
// window of this size, draw one frame before counting, then time repeated frames and report
// allocations per frame along with the vertices and draw commands of the last one. picker_app
// prepares the state for the first of them, and the stock picker needs only a colour array. The
// style benchmarks both start from styles_in_folders(5000, 200), so the model and the sort handle
// the same names.
constexpr int kWindowWidth = 1440, kWindowHeight = 900;

ui::AppState picker_app() {
    model::Document doc;
    model::Node page = model::new_node(1, model::Page{}, "Page", 0, 0);
    // Makes 38 rectangles, ids 2 to 39, with hues from 18 to 351 degrees. No two fills share a
    // hue, so the page offers more distinct colours than the 21 swatches shown.
    for (model::NodeId id = 2; id < 40; ++id) {
        model::Node n = model::new_node(id, model::Rectangle{}, "R", 10, 10);
        n.parent = 1;
        n.fills.push_back(model::paint_solid(model::hsv_to_rgb(static_cast<float>(id) * 9, 0.8f, 0.9f)));
        page.children.push_back(id);
        doc.nodes.insert_or_assign(id, std::make_shared<model::Node>(std::move(n)));
    }
    // Stored after the loop because the page is moved from here, and its child list has to be
    // complete by then.
    doc.nodes.insert_or_assign(1, std::make_shared<model::Node>(std::move(page)));
    doc.pages = {1};
    doc.current_page = 1;
    engine::Session session;
    session.tabs.push_back(engine::new_tab_from_document(std::move(doc)));
    session.tabs.back().selection = {2};
    // Sixteen hues 20 degrees apart, from 0 to 300, so no recent colour repeats.
    for (int i = 0; i < 16; ++i)
        session.tools.recent_colors.push_back(model::hsv_to_rgb(static_cast<float>(i) * 20, 1, 1));
    ui::AppState app = ui::app_state_new(std::move(session), ui::PlatformServices{});
    // Points at layer 2, the selected one. The frame benchmark takes an empty target to mean that
    // the picker is closed.
    app.color_picker_target = ui::LayerPaintTarget{{2}, 0, true};
    return app;
}

// With `submit` off the frames are built but not sent to GL: the interface code's share alone.
void BM_ColorPicker_BodyFrame(benchmark::State& state) {
    ui::AppState app = picker_app();
    auto window = ui::testing::GlFrame::open(kWindowWidth, kWindowHeight);
    if (!window) return state.SkipWithError("no display or GL 3.3: run under xvfb-run");
    window->submit = state.range(0) != 0;
    const auto draw = [&](ui_support::Ui& ui) { ui::color_picker_window(app, ui, kWindowWidth); };
    window->frame(1, draw, false);  // the glyphs enter the atlas, the page colours their cache
    // Read after the warm-up frame, so one-time allocations are left out. The difference is
    // divided by the iteration count through kAvgIterations: 300 allocations over 100 frames show
    // as 3.
    const long long allocations = bench_heap::allocations.load();
    for (auto _ : state)
        window->frame(1, draw, false);
    // Drawing works on `app` and may clear the target. The timed frames would then hold no picker,
    // so the run is reported as an error instead of as a very fast result.
    if (!app.color_picker_target) state.SkipWithError("the picker closed");
    // The program's own allocations (the GL driver and ImGui allocate with malloc, uncounted).
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(bench_heap::allocations.load() - allocations),
                           benchmark::Counter::kAvgIterations);
    state.counters["vertices"] = static_cast<double>(window->last_vertices());
    state.counters["draw_calls"] = static_cast<double>(window->last_draw_commands());
}
BENCHMARK(BM_ColorPicker_BodyFrame)->ArgName("submit")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ColorPicker_StockPickerPeer(benchmark::State& state) {
    auto window = ui::testing::GlFrame::open(kWindowWidth, kWindowHeight);
    if (!window) return state.SkipWithError("no display or GL 3.3: run under xvfb-run");
    window->submit = state.range(0) != 0;
    // Lives outside the lambda and is captured by reference, because ColorPicker4 reads and writes
    // the colour through this array and it has to last from frame to frame.
    float colour[4] = {0.2f, 0.5f, 0.9f, 0.8f};
    const auto draw = [&colour] {
        ImGui::SetCursorScreenPos(ImVec2(940, 140));
        // Applies to the next item only, so it has to come directly before ColorPicker4 and be
        // repeated each frame.
        ImGui::SetNextItemWidth(240);
        ImGui::ColorPicker4("##peer", colour,
                            ImGuiColorEditFlags_PickerHueBar | ImGuiColorEditFlags_AlphaBar |
                                ImGuiColorEditFlags_NoSidePreview);
    };
    // Gives the stock picker the same untimed first frame as the other benchmark, so its setup
    // does not count against it either.
    window->stock_frame(1, draw);
    const long long allocations = bench_heap::allocations.load();
    for (auto _ : state)
        window->stock_frame(1, draw);
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(bench_heap::allocations.load() - allocations),
                           benchmark::Counter::kAvgIterations);
    state.counters["vertices"] = static_cast<double>(window->last_vertices());
    state.counters["draw_calls"] = static_cast<double>(window->last_draw_commands());
}
BENCHMARK(BM_ColorPicker_StockPickerPeer)->ArgName("submit")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Style i goes to folder (i * 7919) % folders, so `folders` must not be zero. With 200 folders the
// sequence starts 0, 119, 38 and visits every folder once before repeating, as 7919 and 200 share
// no factor; 5,000 styles therefore put 25 in each folder.
model::Document styles_in_folders(std::size_t styles, std::size_t folders) {
    model::Document doc;
    std::vector<model::Style> list;
    list.reserve(styles);
    for (std::size_t i = 0; i < styles; ++i) {
        model::Style s;
        s.id = "S:" + std::to_string(i + 1);
        // Folders interleaved, so each is met many times over.
        s.name = "Brand " + std::to_string((i * 7919) % folders) + "/Colour " + std::to_string(i);
        s.kind = model::StylePaint{{model::paint_solid({0.1f, 0.2f, 0.3f, 1})}};
        list.push_back(std::move(s));
    }
    doc.styles = model::StyleList(std::move(list));
    return doc;
}

void BM_StylePicker_Model5000In200Folders(benchmark::State& state) {
    const model::Document doc = styles_in_folders(5000, 200);
    const std::string query = ui::picker_query("");
    for (auto _ : state) {
        // Holds pointers into doc.styles, which stay valid because `doc` is const and outlives the
        // loop. Filtering the styles is timed together with building the folders.
        std::vector<const model::Style*> own;
        // Sized for the case where every style passes the filter, so the vector does not regrow
        // while it is filled.
        own.reserve(doc.styles.size());
        for (const model::Style& s : doc.styles)
            if (ui::style_matches_kind(s, ui::StylePickerKind::fill) && ui::name_matches_query(s.name, query))
                own.push_back(&s);
        benchmark::DoNotOptimize(ui::style_folders(own));
    }
}
BENCHMARK(BM_StylePicker_Model5000In200Folders)->Unit(benchmark::kMicrosecond);

void BM_StylePicker_StableSortPeer(benchmark::State& state) {
    const model::Document doc = styles_in_folders(5000, 200);
    std::vector<std::string> names;
    for (const model::Style& s : doc.styles)
        names.push_back(s.name);
    for (auto _ : state) {
        // Each pass needs the unsorted names again: sorting one vector in place would hand the
        // second pass sorted input. The cost of copying the strings is therefore in the measured
        // time.
        std::vector<std::string> copy = names;
        std::stable_sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_StylePicker_StableSortPeer)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brendosta

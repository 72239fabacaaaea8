// The layer tree: the rows of a fully expanded tree of 10,000 layers against a plain depth-first walk
// of the same document; the visible rows drawn through the toolkit against stock ImGui rows under a
// list clipper; a frame of a drag's move on a page of a million layers; and one opacity scrub frame over
// 1000 selected layers against `node.set` alone.

#include <benchmark/benchmark.h>

#include <imgui.h>

#include "engine/dispatcher.h"
#include "engine/history.h"
#include "model/node.h"
#include "ui/panels/layers/layer_rows.h"
#include "ui/panels/layers/left_panel_draw.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/state/app_state.h"
#include "ui/testing/gl_frame.h"
#include "ui/testing/panel_builders.h"

using namespace brendosta;

namespace {

// 100 frames of 10 groups of 9 rectangles: 10,100 layers, every container expanded.
struct BigTree {
    ui::testing::PanelInputBuilder b{"Big"};
    std::set<model::NodeId> expanded;
    std::vector<model::NodeId> leaves;
    BigTree() {
        // Parents are added before their children, because a child is given its parent's id. The
        // sum is 100 frames + 1,000 groups + 9,000 rectangles = 10,100.
        for (int f = 0; f < 100; ++f) {
            const auto frame = b.add(model::Frame{}, "Frame " + std::to_string(f));
            expanded.insert(frame);
            for (int g = 0; g < 10; ++g) {
                const auto group = b.add(model::Group{}, "Group", 0, 0, 10, 10, frame);
                expanded.insert(group);
                for (int r = 0; r < 9; ++r)
                    leaves.push_back(b.add(model::Rectangle{}, "Rect", 0, 0, 10, 10, group));
            }
        }
    }
};

const BigTree& big_tree() {
    static const BigTree t;
    return t;
}

void BM_LayerTreeRows_Expanded10k(benchmark::State& state) {
    const auto in = big_tree().b.build();
    for (auto _ : state) {
        auto rows = ui::visible_layer_rows(*in.document, big_tree().b.page(), "", big_tree().expanded);
        benchmark::DoNotOptimize(rows.data());
    }
    // Counted in one more call after the loop, outside the measured time.
    state.counters["rows"] = static_cast<double>(
        ui::visible_layer_rows(*in.document, big_tree().b.page(), "", big_tree().expanded).size());
}
BENCHMARK(BM_LayerTreeRows_Expanded10k)->Unit(benchmark::kMillisecond);

// The floor: the same order of ids, nothing but the walk.
void plain_walk(const model::Document& doc, model::NodeId id, std::vector<model::NodeId>& out) {
    // An id without a node ends that branch of the walk without an error.
    const model::Node* n = doc.nodes.find(id);
    if (!n) return;
    // Children run from last to first. The index is tested before it is lowered, so with 3
    // children it takes 2, 1, 0 and stops, and with none the body is not entered. A test of i >= 0
    // would hold forever on an unsigned index.
    for (std::size_t i = n->children.size(); i-- > 0;) {
        // Pushed before its own children, which puts a parent ahead of its subtree. The id the
        // walk starts from is not in the list.
        out.push_back(n->children[i]);
        plain_walk(doc, n->children[i], out);
    }
}

void BM_LayerTreeRows_PlainWalk(benchmark::State& state) {
    const auto in = big_tree().b.build();
    for (auto _ : state) {
        std::vector<model::NodeId> ids;
        plain_walk(*in.document, big_tree().b.page(), ids);
        benchmark::DoNotOptimize(ids.data());
    }
}
BENCHMARK(BM_LayerTreeRows_PlainWalk)->Unit(benchmark::kMillisecond);

// The toolkit panel and the stock list share this size, so their frames can be set side by side.
constexpr int kPanelWidth = 240, kPanelHeight = 900;

void BM_LayerTreeFrame_VisibleRows(benchmark::State& state) {
    auto window = ui::testing::GlFrame::open(kPanelWidth, kPanelHeight);
    // Without a window the benchmark is marked as skipped, and the others can still run.
    if (!window) return state.SkipWithError("no display or GL 3.3: run under xvfb-run");
    ui::AppState app =
        ui::app_state_new(ui::testing::session_for(big_tree().b.build()), ui::PlatformServices{});
    app.left_panel.expanded_layers = big_tree().expanded;
    app.left_panel.pages_expanded = false;
    const auto draw = [&](ui_support::Ui& ui) { ui::left_panel(app, ui, {0, 0, kPanelWidth, kPanelHeight}); };
    // One frame is drawn before timing, so work done on a first frame alone stays out of the
    // result.
    window->frame(1, draw, false);
    for (auto _ : state)
        window->frame(1, draw, false);
    // Tells how much geometry the last frame held, for comparison with the stock rows.
    state.counters["vertices"] = static_cast<double>(window->last_vertices());
}
BENCHMARK(BM_LayerTreeFrame_VisibleRows)->Unit(benchmark::kMillisecond);

// A drag's frame on a page of a million rectangles: one of them moved, then the panel drawn, whose rows
// stay those of the page.
void BM_LayerTreeFrame_MoveOnLargePage(benchmark::State& state) {
    auto window = ui::testing::GlFrame::open(kPanelWidth, kPanelHeight);
    if (!window) return state.SkipWithError("no display or GL 3.3: run under xvfb-run");
    ui::testing::PanelInputBuilder b{"Large"};
    model::NodeId moved = 0;
    // A grid of 1000 by 1000 with a step of 20 and squares of 10, so none overlap. `moved` ends as
    // the last one, at 19980, 19980.
    for (int i = 0; i < 1000000; ++i)
        moved = b.add(model::Rectangle{}, "Rect", (i % 1000) * 20, (i / 1000) * 20, 10, 10);
    ui::AppState app = ui::app_state_new(ui::testing::session_for(b.build()), ui::PlatformServices{});
    app.left_panel.pages_expanded = false;
    const auto draw = [&](ui_support::Ui& ui) { ui::left_panel(app, ui, {0, 0, kPanelWidth, kPanelHeight}); };
    window->frame(1, draw, false);
    (void)engine::begin_gesture(app.session, "Move");
    // The gesture begun above stays open for the whole loop and is ended after it, so the moves
    // belong to one gesture, as in a drag. The ids stay the same; `props` is replaced in each
    // frame.
    json::Json p = json::Json::object();
    p["ids"] = json::Json::array({json::json_uint(moved)});
    double x = 0;
    for (auto _ : state) {
        // x climbs to 100 and then goes back to 0, so each command carries a position different
        // from the one before.
        x = x >= 100 ? 0 : x + 1;
        json::Json props = json::Json::object();
        props["x"] = json::json_f64(x);
        p["props"] = std::move(props);
        benchmark::DoNotOptimize(engine::execute_command(app.session, "node.set", p));
        window->frame(1, draw, false);
    }
    (void)engine::end_gesture(app.session);
}
BENCHMARK(BM_LayerTreeFrame_MoveOnLargePage)->Unit(benchmark::kMillisecond);

// Stock ImGui: the same number of rows under a list clipper, each a selectable with an icon-sized
// square, a name and two toggles.
void BM_LayerTreeFrame_StockClipperRows(benchmark::State& state) {
    auto window = ui::testing::GlFrame::open(kPanelWidth, kPanelHeight);
    if (!window) return state.SkipWithError("no display or GL 3.3: run under xvfb-run");
    const int rows = 10000;
    const auto draw = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(kPanelWidth, kPanelHeight));
        ImGui::Begin("stock_tree", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGuiListClipper clipper;
        // Given the row height, the clipper need not measure a row first. Step() hands out the
        // ranges to draw and must be called until it returns false.
        clipper.Begin(rows, 32);
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                // The rows share the label "##row", so the index has to make their ids distinct;
                // each push needs its pop.
                ImGui::PushID(i);
                // Read before Selectable moves the cursor on. The shapes go straight to the draw
                // list, which does not affect the layout, and are centred in the 32 px row: the
                // square from 9 to 23 leaves 9 px above and below.
                const ImVec2 at = ImGui::GetCursorScreenPos();
                ImGui::Selectable("##row", false, 0, ImVec2(0, 32));
                ImDrawList* list = ImGui::GetWindowDrawList();
                list->AddRect(ImVec2(at.x + 20, at.y + 9), ImVec2(at.x + 34, at.y + 23),
                              IM_COL32(30, 30, 30, 255));
                list->AddText(ImVec2(at.x + 40, at.y + 9), IM_COL32(30, 30, 30, 255), "Rect");
                list->AddCircle(ImVec2(at.x + 200, at.y + 16), 6, IM_COL32(117, 117, 117, 255));
                list->AddRect(ImVec2(at.x + 172, at.y + 10), ImVec2(at.x + 184, at.y + 22),
                              IM_COL32(117, 117, 117, 255));
                ImGui::PopID();
            }
        }
        ImGui::End();
    };
    window->stock_frame(1, draw);
    for (auto _ : state)
        window->stock_frame(1, draw);
    state.counters["vertices"] = static_cast<double>(window->last_vertices());
}
BENCHMARK(BM_LayerTreeFrame_StockClipperRows)->Unit(benchmark::kMillisecond);

// 1000 selected rectangles.
struct Selected {
    // Starts with an empty session, which the constructor replaces once the layers exist and are
    // selected.
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    std::vector<model::NodeId> ids;
    Selected() {
        ui::testing::PanelInputBuilder b{"Scrub"};
        for (int i = 0; i < 1000; ++i)
            ids.push_back(b.add(model::Rectangle{}, "R", i, 0, 10, 10));
        app = ui::app_state_new(ui::testing::session_for(b.select(ids).build()), ui::PlatformServices{});
    }
};

void BM_OpacityScrubFrame_1000Layers(benchmark::State& state) {
    // Not a shared static, since the loop changes the document.
    Selected s;
    double v = 10;
    for (auto _ : state) {
        // v climbs to 90 and starts again at 10, so two frames in a row do not set the same value.
        v = v >= 90 ? 10 : v + 1;
        ui::live_edit_layer_value(s.app, s.ids, ui::LayerValue::opacity, ui::FieldSet{v, true, false});
    }
    (void)engine::end_gesture(s.app.session);
}
BENCHMARK(BM_OpacityScrubFrame_1000Layers)->Unit(benchmark::kMillisecond);

void BM_OpacityNodeSetAlone_1000Layers(benchmark::State& state) {
    Selected s;
    (void)engine::begin_gesture(s.app.session, "Edit");
    double v = 10;
    // Built before timing, but copied into the parameters in each iteration, so that copy is
    // measured with the command.
    json::Json ids = json::Json::array();
    for (model::NodeId id : s.ids)
        ids.push_back(json::json_uint(id));
    for (auto _ : state) {
        v = v >= 90 ? 10 : v + 1;
        json::Json props = json::Json::object();
        // The scrub is given percent, the command a fraction: 11 becomes 0.11.
        props["opacity"] = json::json_f64(v / 100);
        json::Json p = json::Json::object();
        p["ids"] = ids;
        p["props"] = std::move(props);
        benchmark::DoNotOptimize(engine::execute_command(s.app.session, "node.set", p));
    }
    (void)engine::end_gesture(s.app.session);
}
BENCHMARK(BM_OpacityNodeSetAlone_1000Layers)->Unit(benchmark::kMillisecond);

}  // namespace

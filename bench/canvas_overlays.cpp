// The canvas overlays per frame: the overlay pass with 1000 selected layers beside ImDrawList::AddPolyline
// of the same outlines; the first and a cached frame of the spacing handles of 400 layers in a 20 × 20
// grid beside the engine's spacing analysis alone; one drag frame of a gradient handle beside the fill.set
// it sends.

#include <imgui.h>

#include <benchmark/benchmark.h>

#include "bench/draw_list_frame.h"
#include "engine/canvas/spacing_analysis.h"
#include "engine/dispatcher.h"
#include "engine/history.h"
#include "model/json/paint_codec.h"
#include "ui-support/draw_list_painter.h"
#include "ui/canvas/canvas_overlay.h"
#include "ui/canvas/handles.h"
#include "ui/canvas/selection_spacing.h"
#include "ui/state/app_state.h"

namespace {

using namespace brendosta;

// Doc gives its view this same size, so a document point and its screen point have the same
// numbers. Change one and the pointer positions further down miss their layers.
constexpr ui::ScreenRect kCanvas{0, 0, 1600, 1000};

using bench_support::DrawListFrame;

// A session of its own with one new file, driven through the engine's commands without a window.
// `ids` keeps the layers in the order add() made them, and the benchmarks use it as the selection
// and as the input of the spacing calls.
struct Doc {
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    std::vector<model::NodeId> ids;
    Doc() {
        (void)engine::execute_command(app.session, "file.new", json::Json::object());
        // Taken after file.new has run, so the values land on the tab that is active from then on.
        // The centre (800, 500) is half of 1600 × 1000, which at zoom 1 puts document point (0, 0)
        // at the canvas corner.
        engine::ViewState& v = tab().view;
        v.zoom = 1;
        v.width = 1600;
        v.height = 1000;
        v.center_x = 800;
        v.center_y = 500;
    }
    // Looked up on every call, not stored: a kept reference would point into the old session once
    // a Doc is copied or moved.
    engine::DocumentTab& tab() { return app.session.tabs[app.session.active]; }
    // `select` is false, so the callers set the selection themselves, once, after the last layer
    // exists.
    model::NodeId add(double x, double y, double w, double h) {
        auto r = engine::execute_command(
            app.session, "node.create",
            json::Json{
                {"type", "rectangle"}, {"x", x}, {"y", y}, {"width", w}, {"height", h}, {"select", false}});
        const model::NodeId id = (*r)["id"].get<model::NodeId>();
        ids.push_back(id);
        return id;
    }
};

// 1000 rectangles in 40 rows of 25, all selected.
Doc& thousand() {
    // Built at the first call and kept, so repeated runs and both benchmarks that use it share one
    // document and no timed loop pays for making it.
    static Doc d = [] {
        Doc doc;
        // Layer 26 is column 1, row 1, at (70, 34). The last one ends at (1500, 966), so every
        // outline lies inside the canvas.
        for (int i = 0; i < 1000; ++i)
            doc.add(10 + (i % 25) * 60, 10 + (i / 25) * 24, 50, 20);
        doc.tab().selection = doc.ids;
        return doc;
    }();
    return d;
}

void BM_OverlayPass_1000Selected(benchmark::State& state) {
    Doc& d = thousand();
    DrawListFrame f;
    // Lives outside the loop, so whatever the pass keeps in it carries over from one frame to the
    // next.
    ui_support::WidgetMemory memory;
    for (auto _ : state) {
        ImDrawList* list = f.begin();
        ui_support::DrawListPainter painter(list, f.atlas, f.textures, 1);
        // The last field is the pointer position, which the spacing benchmarks fill in; here there
        // is none.
        ui::OverlayContext ctx{
            painter, nullptr, 1,           ui_support::light_tokens(), ui_support::kFocusGreen,
            kCanvas, 0,       std::nullopt};
        benchmark::DoNotOptimize(ui::draw_canvas_overlays(ctx, d.app, memory));
        benchmark::DoNotOptimize(list->VtxBuffer.Size);
        f.end();
    }
}
BENCHMARK(BM_OverlayPass_1000Selected)->Unit(benchmark::kMicrosecond);

// The peer: the same 1000 outlines as closed polylines straight into the draw list.
void BM_AddPolyline_1000Outlines(benchmark::State& state) {
    Doc& d = thousand();
    DrawListFrame f;
    const model::Document& doc = *d.tab().document;
    // The corners are worked out before the loop, so only the AddPolyline calls and the frame
    // around them are timed. A layer without a screen quad is left out.
    std::vector<std::array<ImVec2, 4>> quads;
    for (model::NodeId id : d.ids)
        if (auto q = ui::node_screen_quad(d.app, doc, id, {0, 0}))
            quads.push_back({ImVec2((*q)[0].x, (*q)[0].y), ImVec2((*q)[1].x, (*q)[1].y),
                             ImVec2((*q)[2].x, (*q)[2].y), ImVec2((*q)[3].x, (*q)[3].y)});
    for (auto _ : state) {
        ImDrawList* list = f.begin();
        for (const auto& q : quads)
            list->AddPolyline(q.data(), 4, IM_COL32(0, 0x87, 0x5F, 255), ImDrawFlags_Closed, 1.0f);
        benchmark::DoNotOptimize(list->VtxBuffer.Size);
        f.end();
    }
}
BENCHMARK(BM_AddPolyline_1000Outlines)->Unit(benchmark::kMicrosecond);

// 400 squares in a 20 × 20 grid, all selected, the pointer over them.
// The spacing handles' frame: no text, the pointer over the grid.
ui::OverlayContext spacing_context(ui_support::RecordingPainter& painter) {
    // Column 7 and row 7 of the grid both start at 20 + 7 × 40 = 300, so the pointer is at the top
    // left corner of that square.
    return ui::OverlayContext{painter,
                              nullptr,
                              1,
                              ui_support::light_tokens(),
                              ui_support::kFocusGreen,
                              kCanvas,
                              0,
                              ui::ScreenPoint{300, 300}};
}

Doc& grid400() {
    static Doc d = [] {
        Doc doc;
        // Squares of 30 at a pitch of 40 leave equal gaps of 10 both ways. The last one ends at
        // 810, inside the canvas.
        for (int i = 0; i < 400; ++i)
            doc.add(20 + (i % 20) * 40, 20 + (i / 20) * 40, 30, 30);
        doc.tab().selection = doc.ids;
        return doc;
    }();
    return d;
}

// Memory and painter are made anew in each iteration, so making and destroying them is part of the
// time.
void BM_SpacingHandles_FirstFrame400(benchmark::State& state) {
    Doc& d = grid400();
    for (auto _ : state) {
        ui_support::WidgetMemory memory;  // nothing cached
        ui_support::RecordingPainter painter;
        ui::OverlayContext ctx = spacing_context(painter);
        ui::draw_spacing_handles(ctx, d.app, memory);
        benchmark::DoNotOptimize(painter.shapes().size());
    }
}
BENCHMARK(BM_SpacingHandles_FirstFrame400)->Unit(benchmark::kMicrosecond);

void BM_SpacingHandles_CachedFrame400(benchmark::State& state) {
    Doc& d = grid400();
    // Filled by spacing_layout before the loop, with the same ids as the selection, so the first
    // timed frame already finds its layout.
    ui_support::WidgetMemory memory;
    (void)ui::spacing_layout(d.app, memory, d.ids);
    ui_support::RecordingPainter painter;
    for (auto _ : state) {
        // Without this the shapes of all earlier frames would pile up in the painter, and the
        // count below would grow with the iterations.
        painter.clear();
        ui::OverlayContext ctx = spacing_context(painter);
        ui::draw_spacing_handles(ctx, d.app, memory);
        benchmark::DoNotOptimize(painter.shapes().size());
    }
}
BENCHMARK(BM_SpacingHandles_CachedFrame400)->Unit(benchmark::kMicrosecond);

// The same cached frame into a draw list, as the window draws it: the recording painter above keeps a
// heap copy of every shape, which the program never pays.
void BM_SpacingHandles_CachedFrame400_DrawList(benchmark::State& state) {
    Doc& d = grid400();
    ui_support::WidgetMemory memory;
    (void)ui::spacing_layout(d.app, memory, d.ids);
    DrawListFrame f;
    for (auto _ : state) {
        ImDrawList* list = f.begin();
        ui_support::DrawListPainter painter(list, f.atlas, f.textures, 1);
        // The same values as spacing_context, which takes only a RecordingPainter. Change both
        // together, or the two cached frames no longer compare.
        ui::OverlayContext ctx{painter,
                               nullptr,
                               1,
                               ui_support::light_tokens(),
                               ui_support::kFocusGreen,
                               kCanvas,
                               0,
                               ui::ScreenPoint{300, 300}};
        ui::draw_spacing_handles(ctx, d.app, memory);
        benchmark::DoNotOptimize(list->VtxBuffer.Size);
        f.end();
    }
}
BENCHMARK(BM_SpacingHandles_CachedFrame400_DrawList)->Unit(benchmark::kMicrosecond);

void BM_SpacingAnalysisAlone400(benchmark::State& state) {
    Doc& d = grid400();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::selection_spacing_analysis(*d.tab().document, d.ids));
}
BENCHMARK(BM_SpacingAnalysisAlone400)->Unit(benchmark::kMicrosecond);

// A 200 × 100 layer with a linear gradient the picker edits.
struct GradientDoc : Doc {
    model::NodeId layer = 0;
    model::Paint paint;
    GradientDoc() {
        // The layer has to exist before fill.set can name its id.
        layer = add(100, 100, 200, 100);
        model::Gradient g;
        g.stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
        // The ends are fractions of the layer's box: (0, 0.5) is (100, 150) and (1, 0.5) is (300,
        // 150) in the document.
        g.from = {0, 0.5};
        g.to = {1, 0.5};
        g.width = {0, 1};
        paint = model::Paint{g};
        (void)engine::execute_command(app.session, "fill.set",
                                      json::Json{{"ids", json::Json::array({json::json_uint(layer)})},
                                                 {"index", json::json_uint(0)},
                                                 {"paint", model::json::paint_to_value(paint)}});
        // Names the same layer and the same fill index 0 that the fill.set above wrote.
        app.color_picker_target = ui::LayerPaintTarget{{layer}, 0, true};
        tab().selection = {layer};
    }
};

void BM_GradientHandle_DragFrame(benchmark::State& state) {
    // Not shared like the grids: the drag changes the fill, so each run starts from the original
    // gradient.
    GradientDoc d;
    ui_support::WidgetMemory memory;
    // Starts the drag exactly on the `to` end, at (300, 150). The loop goes on with the same
    // memory, and the gesture is ended by hand after it.
    ui::edit_handles_pointer(d.app, memory, kCanvas,
                             ui::HandlePointer{ui::ScreenPoint{300, 150}, true, false, true, false});
    float y = 150;
    for (auto _ : state) {
        // 160 is (160 − 100) / 100 = 0.6 of the layer's height and 150 is 0.5, the two values the
        // peer below sends. The first timed frame goes to 160, away from the press.
        y = y == 150 ? 160 : 150;  // every frame moves the `to` point
        benchmark::DoNotOptimize(ui::edit_handles_pointer(
            d.app, memory, kCanvas, ui::HandlePointer{ui::ScreenPoint{300, y}, false, false, true, false}));
    }
    (void)engine::end_gesture(d.app.session);
}
BENCHMARK(BM_GradientHandle_DragFrame)->Unit(benchmark::kMicrosecond);

// The peer: the fill.set each of those frames sends, alone.
void BM_GradientHandle_FillSetAlone(benchmark::State& state) {
    GradientDoc d;
    (void)engine::begin_gesture(d.app.session, "Edit gradient");
    // Flipped before use, so the first command sends 0.6, in the same order as the drag. The
    // gesture opened above stays open for the whole loop.
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        // A fresh copy each time, so only `to` differs from the original. The copy and the JSON
        // encoding count towards the time.
        model::Paint p = d.paint;
        // Needs a paint that holds a gradient, which GradientDoc's constructor sees to.
        model::paint_get<model::Gradient>(p.kind).to = {1, flip ? 0.6 : 0.5};
        benchmark::DoNotOptimize(
            engine::execute_command(d.app.session, "fill.set",
                                    json::Json{{"ids", json::Json::array({json::json_uint(d.layer)})},
                                               {"index", json::json_uint(0)},
                                               {"paint", model::json::paint_to_value(p)}}));
    }
    (void)engine::end_gesture(d.app.session);
}
BENCHMARK(BM_GradientHandle_FillSetAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

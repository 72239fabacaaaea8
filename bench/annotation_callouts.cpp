// The annotation callouts of one frame with 2,000 annotated layers of which 200 are on screen, beside the
// same frame with only those 200 annotated: culling the others before any text is laid out keeps the
// first within 1.5× of the second.

#include <imgui.h>

#include <benchmark/benchmark.h>

#include "bench/draw_list_frame.h"
#include "engine/dispatcher.h"
#include "model/node.h"
#include "model/tree.h"
#include "ui-support/draw_list_painter.h"
#include "ui-support/galley.h"
#include "ui/panels/annotations/callouts_draw.h"
#include "ui/state/app_state.h"

namespace {

using namespace brendosta;

constexpr ui::ScreenRect kCanvas{0, 0, 1600, 1000};

// 2,000 rectangles in a 40-wide grid 400 apart; the view shows the first 200 (five rows of 40 at zoom
// 0.1), each with a categorised note and two pinned properties when annotated.
ui::AppState callout_document(bool annotate_offscreen) {
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    (void)engine::execute_command(app.session, "file.new", json::Json::object());
    engine::DocumentTab& tab = app.session.tabs[app.session.active];
    model::Document doc = *tab.document;
    for (int i = 0; i < 2000; ++i) {
        const model::NodeId id =
            *model::add_new_node(doc, tab.page, model::Rectangle{}, "Box", static_cast<double>(i % 40) * 400,
                                 static_cast<double>(i / 40) * 2000, 100, 60);
        if (i < 200 || annotate_offscreen)
            model::node_mut(doc, id)->extras->annotations = {
                {"Use the spacing token", {"width", "height"}, std::string("development")}};
    }
    tab.document = std::make_shared<const model::Document>(std::move(doc));
    tab.view.zoom = 0.1;
    tab.view.width = 1600;
    tab.view.height = 1000;
    tab.view.center_x = 8000;
    tab.view.center_y = 4900;  // page y −100 … 9900: rows 0 to 4, the sixth row just below
    app.right_tab = ui::RightTab::inspect;
    return app;
}

void callout_frames(benchmark::State& state, bool annotate_offscreen) {
    ui::AppState app = callout_document(annotate_offscreen);
    bench_support::DrawListFrame f;
    ui_support::GlyphHooks none;
    ui_support::GalleyCache galleys(f.atlas, ui_support::kGalleyCacheEntries, none);
    for (auto _ : state) {
        ImDrawList* list = f.begin();
        ui_support::DrawListPainter painter(list, f.atlas, f.textures, 1);
        ui::OverlayContext ctx{
            painter, &galleys, 1,           ui_support::light_tokens(), ui_support::kFocusGreen,
            kCanvas, 0,        std::nullopt};
        ui::annotation_callouts(app, ctx);
        benchmark::DoNotOptimize(list->VtxBuffer.Size);
        f.end();
    }
}

void BM_Callouts_2000Annotated_200OnScreen(benchmark::State& state) {
    callout_frames(state, true);
}
BENCHMARK(BM_Callouts_2000Annotated_200OnScreen)->Unit(benchmark::kMicrosecond);

void BM_Callouts_200Annotated(benchmark::State& state) {
    callout_frames(state, false);
}
BENCHMARK(BM_Callouts_200Annotated)->Unit(benchmark::kMicrosecond);

}  // namespace

// The Export section's preview and Home's template thumbnails beside the renders they are made of: the
// preview of a screen of a generated document beside `render_node_image` of the same layer at the same
// scale, and a template's thumbnail (built, rendered, converted) beside `render_region` alone over the
// same crop of the already built document. And a frame of Home's grid of recent files with 500 files
// beside one with 12.

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/fixtures.h"
#include "engine/session.h"
#include "engine/templates/templates.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "render/render.h"
#include "ui/app_state.h"
#include "ui/panels/export/export_section.h"
#include "ui/panels/home/home_draw.h"
#include "ui/panels/home/home_model.h"
#include "ui/testing/headless_ui.h"

namespace {

using namespace brendosta;

constexpr float kPreviewSide = 240;  // the section's preview, two device pixels a point
constexpr float kPpp = 2;

struct Screen {
    model::Document doc;
    model::NodeId layer = 0;
    double scale = 1;
};

const Screen& screen() {
    static const Screen s = [] {
        Screen out{bench::generated_document(200), 0, 1};
        out.layer = out.doc.nodes.find(out.doc.pages.front())->children.front();
        const auto bounds = render::node_bounds_with_effects(out.doc, out.layer);
        out.scale = std::min(kPreviewSide / std::max(bounds->width(), bounds->height()), 4.0);
        return out;
    }();
    return s;
}

void BM_ExportPreviewOfAScreen(benchmark::State& state) {
    const Screen& s = screen();
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::export_preview_pixels(s.doc, s.layer, kPreviewSide));
}
BENCHMARK(BM_ExportPreviewOfAScreen)->Unit(benchmark::kMillisecond);

void BM_RenderNodeImageAlone(benchmark::State& state) {
    const Screen& s = screen();
    for (auto _ : state)
        benchmark::DoNotOptimize(render::render_node_image(s.doc, s.layer, s.scale));
}
BENCHMARK(BM_RenderNodeImageAlone)->Unit(benchmark::kMillisecond);

const engine::TemplateInfo& a_template() {
    return engine::template_registry().front();
}

void BM_TemplateThumbnail(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::template_thumbnail(a_template(), false, kPpp));
}
BENCHMARK(BM_TemplateThumbnail)->Unit(benchmark::kMillisecond);

// The same crop and scale as the thumbnail takes, over the document built once.
void BM_RenderRegionOfTheTemplateAlone(benchmark::State& state) {
    const auto built =
        engine::build_template(a_template(), model::Color{245 / 255.0f, 245 / 255.0f, 245 / 255.0f, 1});
    if (!built) {
        state.SkipWithError("the template does not build");
        return;
    }
    const model::Document& doc = *built;
    const model::Node* page = doc.nodes.find(doc.current_page.value_or(doc.pages.front()));
    std::vector<model::NodeId> layers;
    std::optional<geom::Rect> all;
    for (model::NodeId child : page->children)
        if (const auto b = model::node_render_bounds(doc, child)) {
            layers.push_back(child);
            all = all ? geom::Rect{std::min(all->x0, b->x0), std::min(all->y0, b->y0),
                                   std::max(all->x1, b->x1), std::max(all->y1, b->y1)}
                      : *b;
        }
    const auto area =
        all ? ui::template_thumbnail_area(all->x0, all->y0, all->x1, all->y1, kPpp) : std::nullopt;
    if (!area) {
        state.SkipWithError("the template has no thumbnail area");
        return;
    }
    const geom::Rect crop{area->x0, area->y0, area->x1, area->y1};
    for (auto _ : state)
        benchmark::DoNotOptimize(render::render_region(doc, layers, crop, area->scale));
}
BENCHMARK(BM_RenderRegionOfTheTemplateAlone)->Unit(benchmark::kMillisecond);

// Home on Recents in the grid, `count` files that do not exist (each row's metadata answered once), after
// the first frames have asked for everything they will.
void home_grid_frames(benchmark::State& state, std::size_t count) {
    engine::Session session;
    for (std::size_t i = 0; i < count; ++i)
        session.recent_files.push_back("/nonexistent/pelto-bench/file " + std::to_string(i) + ".pelto");
    ui::AppState app = ui::app_state_new(std::move(session), ui::PlatformServices{});
    app.home_shown = true;
    app.settings.home_recents_view = "grid";
    app.session.prefs.getting_started_dismissed = true;
    ui::testing::HeadlessUi h(1440, 900);
    const auto frame = [&] {
        h.frame([&](ui_support::Ui& ui) { ui::home_screen(app, ui, {0, 0, 1440, 900}); });
    };
    for (int i = 0; i < 20; ++i)
        frame();
    for (auto _ : state)
        frame();
}
void BM_HomeGridFrame_500Recents(benchmark::State& state) {
    home_grid_frames(state, 500);
}
BENCHMARK(BM_HomeGridFrame_500Recents)->Unit(benchmark::kMicrosecond);
void BM_HomeGridFrame_12Recents(benchmark::State& state) {
    home_grid_frames(state, 12);
}
BENCHMARK(BM_HomeGridFrame_12Recents)->Unit(benchmark::kMicrosecond);

}  // namespace

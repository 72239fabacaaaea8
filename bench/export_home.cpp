// The Export section's preview and Home's template thumbnails beside the renders they are made of: the
// preview of a screen of a generated document beside `render_node_image` of the same layer at the same
// scale, and a template's thumbnail (built, rendered, converted) beside `render_region` alone over the
// same crop of the already built document.

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/fixtures.h"
#include "engine/templates/templates.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "render/render.h"
#include "ui/panels/export/export_section.h"
#include "ui/panels/home/home_model.h"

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

}  // namespace

// A PNG of one long text layer (114,000 characters of Latin sentences, 780 wide): drawn in strips and
// encoded as they come (engine::PngStrips, what exports do) against the whole image drawn at once and
// encoded. The strips should cost about what the whole image costs.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bench/latin_text.h"
#include "engine/cmd/file/png_strips.h"
#include "engine/dispatcher.h"
#include "engine/session.h"
#include "model/document.h"
#include "model/tree.h"
#include "render/codecs/raster_export.h"
#include "render/render.h"

namespace {

using namespace brendosta;

struct LongText {
    engine::Session session;
    std::vector<model::NodeId> layers;
    geom::Rect area;
};

LongText& long_text() {
    static LongText d = [] {
        LongText out{engine::session_with_document(model::new_document("Bench")), {}, {}};
        const json::Json params{{"text", bench::latin_text(114000)}, {"x", 0}, {"y", 0}, {"width", 780}};
        if (!engine::execute_command(out.session, "text.create", params)) std::abort();
        const model::Document& doc = *out.session.tabs[0].document;
        const auto page = model::node_by_id(doc, out.session.tabs[0].page);
        const std::vector<model::NodeId> top = page->children;
        auto painted = render::painted_layers(doc, top);
        if (!painted) std::abort();
        out.layers = painted->ids;
        out.area = painted->area;
        return out;
    }();
    return d;
}

// The image's rows only, from the top down, in strips of the given rows (0: the renderer's choice; more
// rows than the image: drawn whole).
void BM_LongTextRows(benchmark::State& state) {
    LongText& d = long_text();
    const model::Document& doc = *d.session.tabs[0].document;
    std::uint64_t sum = 0;
    for (auto _ : state) {
        auto rows = render::RegionRows::make(doc, d.layers, d.area, 1, std::uint32_t(state.range(0)));
        for (std::uint32_t y = 0; y < rows->height(); ++y)
            sum += rows->row(y)[rows->width() * 2];
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_LongTextRows)
    ->Arg(0)
    ->Arg(64)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Arg(1 << 30)
    ->Unit(benchmark::kMillisecond);

// The PNG file's bytes of each iteration: 0 through the strips made by `strips`, 1 the image `whole` draws
// at once, then encoded.
void png_bytes(benchmark::State& state, const std::function<engine::PngStrips()>& strips,
               const std::function<render::Pixmap()>& whole) {
    std::uint64_t bytes = 0;
    auto count = [&](std::span<const std::uint8_t> made) {
        bytes += made.size();
        return true;
    };
    for (auto _ : state) {
        if (state.range(0) == 0) {
            if (!strips().encode(count)) state.SkipWithError("encode failed");
        } else {
            const render::Pixmap image = whole();
            if (!render::export_png_rows(
                    count, image.width, image.height, [&](std::uint32_t y) { return image.row(y); }, false))
                state.SkipWithError("encode failed");
        }
    }
    state.counters["bytes"] = double(bytes) / double(state.iterations());
}

// The layer's PNG, what exports write.
void BM_LongTextPng(benchmark::State& state) {
    LongText& d = long_text();
    const model::Document& doc = *d.session.tabs[0].document;
    png_bytes(
        state, [&] { return *engine::PngStrips::make(doc, d.layers, d.area, 1); },
        [&] { return *render::render_region(doc, d.layers, d.area, 1); });
}
BENCHMARK(BM_LongTextPng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The page's PNG, its background too, what `render` writes; drawn whole by render_scene's bands.
void BM_LongTextPagePng(benchmark::State& state) {
    LongText& d = long_text();
    const model::Document& doc = *d.session.tabs[0].document;
    const model::NodeId page = d.session.tabs[0].page;
    const auto size = render::region_pixel_size(d.area, 1);
    const render::RenderView view{d.area.x0, d.area.y0, 1, size->width, size->height};
    png_bytes(
        state, [&] { return engine::PngStrips::page(doc, page, view); },
        [&] { return render::render_scene(doc, page, view, {}); });
}
BENCHMARK(BM_LongTextPagePng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

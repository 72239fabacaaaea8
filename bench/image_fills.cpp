// Image fills as the renderer draws them: 32 distinct images of a scene pre-decoded on 8 workers
// against one, and a 4000 × 3000 image fill drawn into a 1920 × 1080 view (level choice plus sampling).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/thread_pool.h"
#include "model/tree.h"
#include "render/codecs/image_cache.h"
#include "render/codecs/image_encoders.h"
#include "render/image_predecode.h"
#include "render/render.h"

using namespace brendosta;

namespace {

// Fills w × h RGB pixels with a left-to-right ramp plus noise from the top three bits of a
// generator seeded by the tag, so each tag gives different bytes. At w = 1024 the last column has
// 1023 * 255 / 1024 = 254, and adding up to 7 can pass 255, where the cast wraps to a small value.
std::vector<std::uint8_t> grain(std::uint32_t w, std::uint32_t h, std::uint8_t tag) {
    std::vector<std::uint8_t> px(std::size_t{w} * h * 3);
    std::uint32_t seed = 777u + tag;
    for (std::size_t i = 0; i < px.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        px[i] = static_cast<std::uint8_t>((i / 3 % w) * 255 / w + (seed >> 29));
    }
    return px;
}

model::NodeId image_layer(model::Document& doc, model::NodeId page, const std::string& hash, double x,
                          double y, double w, double h) {
    const model::NodeId id = *model::add_new_node(doc, page, model::Rectangle{}, "img", x, y, w, h);
    model::ImagePaint paint;
    // The paint refers to its image by this string alone, so it has to equal the one in the record
    // the caller pushes into doc.images.
    paint.image = hash;
    model::node_mut(doc, id)->fills = {model::Paint{paint}};
    return id;
}

struct Scene {
    model::Document doc = model::new_document("bench");
    model::NodeId page = 0;
};

// Built on the first call and then shared by the runs with 1 and 8 workers, so encoding the JPEGs
// happens once and outside the timed loop.
const Scene& thirty_two_images() {
    static const Scene scene = [] {
        Scene s;
        s.page = model::add_page(s.doc, "Page");
        for (int i = 0; i < 32; ++i) {
            auto jpg =
                render::encode_jpeg_rgb(grain(1024, 768, std::uint8_t(i)), 1024, 768, 85, std::nullopt);
            const std::string hash = "bench-scene-" + std::to_string(i);
            s.doc.images.push_back(
                {hash, std::make_shared<const model::ImageBytes>(std::move(*jpg)), 1024, 768});
            // Lays the images out in 8 columns and 4 rows without overlap: i = 13 lands in column
            // 5, row 1, at (5120, 768).
            image_layer(s.doc, s.page, hash, (i % 8) * 1024.0, (i / 8) * 768.0, 1024, 768);
        }
        return s;
    }();
    return scene;
}

void BM_PredecodeScene32(benchmark::State& state) {
    const Scene& s = thirty_two_images();
    base::ThreadPool pool("bench-decode", static_cast<std::size_t>(state.range(0)));
    // Spans the whole 8192 × 3072 grid, so all 32 layers lie inside the view.
    const render::RenderView view{0, 0, 1, 8 * 1024, 4 * 768};
    for (auto _ : state) {
        state.PauseTiming();
        // Without emptying the cache, later iterations would find the images already decoded.
        render::decoded_image_cache().clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(render::predecode_images(s.doc, s.page, view, pool));
    }
    state.SetLabel(state.range(0) == 1 ? "one by one" : "8 workers");
}
// Decoding runs on pool threads, so wall time is reported; the calling thread's CPU time would
// miss their work.
BENCHMARK(BM_PredecodeScene32)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawImageFill(benchmark::State& state) {
    static const Scene scene = [] {
        Scene s;
        s.page = model::add_page(s.doc, "Page");
        auto jpg = render::encode_jpeg_rgb(grain(4000, 3000, 1), 4000, 3000, 90, std::nullopt);
        s.doc.images.push_back(
            {"bench-photo", std::make_shared<const model::ImageBytes>(std::move(*jpg)), 4000, 3000});
        image_layer(s.doc, s.page, "bench-photo", 0, 0, 1920, 1080);
        return s;
    }();
    const render::RenderView view{0, 0, 1, 1920, 1080};
    (void)render::render_page(scene.doc, scene.page, view, {});  // decoded once, outside the timing
    for (auto _ : state)
        benchmark::DoNotOptimize(render::render_page(scene.doc, scene.page, view, {}));
}
BENCHMARK(BM_DrawImageFill)->Unit(benchmark::kMillisecond);

}  // namespace

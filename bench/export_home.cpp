// The Export section's preview and Home's template thumbnails beside the renders they are made of: the
// preview of a screen of a generated document beside `render_node_image` of the same layer at the same
// scale, and a template's thumbnail (rendered from its scene, built once as the gallery builds it once
// per template and theme, and converted) beside `render_region` alone over the same crop; the first
// build of a thumbnail with its document is measured on its own. A frame of Home's grid of recent files
// with 500 files beside one with 12. And the recents reader's pass over the facts of 1,000 files beside
// coreutils' `stat -c '%W %Y'` of the same files.

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/fixtures.h"
#include "bench/process_run.h"
#include "engine/session.h"
#include "engine/templates/templates.h"
#include "render/render.h"
#include "ui/files/recent_files.h"
#include "ui/panels/export/export_section.h"
#include "ui/panels/home/home_draw.h"
#include "ui/panels/home/home_model.h"
#include "ui/state/app_state.h"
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

const ui::TemplateScene* template_scene() {
    static const std::optional<ui::TemplateScene> scene = ui::template_scene(a_template(), false, kPpp);
    return scene ? &*scene : nullptr;
}

// A thumbnail as the gallery makes it once its template's document is built: render, straight bytes,
// sRGB.
void BM_TemplateThumbnail(benchmark::State& state) {
    const ui::TemplateScene* scene = template_scene();
    if (!scene) {
        state.SkipWithError("the template has no thumbnail");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::render_template_scene(*scene));
}
BENCHMARK(BM_TemplateThumbnail)->Unit(benchmark::kMillisecond);

// The same crop and scale as the thumbnail takes, over the same built document.
void BM_RenderRegionOfTheTemplateAlone(benchmark::State& state) {
    const ui::TemplateScene* scene = template_scene();
    if (!scene) {
        state.SkipWithError("the template has no thumbnail");
        return;
    }
    const ui::ThumbnailArea& a = scene->area;
    const geom::Rect crop{a.x0, a.y0, a.x1, a.y1};
    for (auto _ : state)
        benchmark::DoNotOptimize(render::render_region(scene->doc, scene->layers, crop, a.scale));
}
BENCHMARK(BM_RenderRegionOfTheTemplateAlone)->Unit(benchmark::kMillisecond);

// The first thumbnail of a template and theme, its document built too: once per run, on the pool.
void BM_TemplateThumbnailFirstBuild(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::template_thumbnail(a_template(), false, kPpp));
}
BENCHMARK(BM_TemplateThumbnailFirstBuild)->Unit(benchmark::kMillisecond);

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

// 1,000 small files in a folder of their own, made once.
struct RecentFolder {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pelto-bench-recents-" + std::to_string(::getpid()));
    std::vector<std::string> paths;
    RecentFolder() {
        std::filesystem::create_directories(dir);
        for (int i = 0; i < 1000; ++i) {
            paths.push_back((dir / ("file " + std::to_string(i) + ".pelto")).string());
            std::ofstream(paths.back()) << "x";
        }
    }
    ~RecentFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};
const std::vector<std::string>& recent_paths() {
    static const RecentFolder folder;
    return folder.paths;
}

// The facts of every file asked of the one reader thread and taken back, as a pass over 1,000 recent
// files does.
void BM_RecentsMetadataPass_1000Files(benchmark::State& state) {
    const std::vector<std::string>& paths = recent_paths();
    std::mutex m;
    std::condition_variable cv;
    std::size_t answered = 0;
    ui::RecentsReader reader;
    reader.start([&] {
        std::lock_guard lock(m);
        cv.notify_one();
    });
    for (auto _ : state) {
        for (const std::string& p : paths)
            reader.send(p);
        std::size_t got = 0;
        while (got < paths.size()) {
            {
                std::unique_lock lock(m);
                cv.wait_for(lock, std::chrono::milliseconds(1));
            }
            got += reader.take().size();
        }
        answered += got;
    }
    benchmark::DoNotOptimize(answered);
}
BENCHMARK(BM_RecentsMetadataPass_1000Files)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: `stat -c '%W %Y'` over the same files, its output thrown away.
void BM_StatCommand_1000Files(benchmark::State& state) {
    const std::vector<std::string>& paths = recent_paths();
    std::vector<std::string> args = {"-c", "%W %Y"};
    args.insert(args.end(), paths.begin(), paths.end());
    for (auto _ : state)
        if (bench::run_program("stat", args).status == -1) {
            state.SkipWithError("stat does not start");
            break;
        }
}
BENCHMARK(BM_StatCommand_1000Files)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

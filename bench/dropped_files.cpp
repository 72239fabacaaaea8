// The editor's window under a virtual display (run the benchmark with xvfb-run) while three dropped
// 20 MB images are read on "brendosta-open", beside idle frames of the same window and document, and
// beside frames showing the same notice with no reader at work. Each side's time is the mean layout pass
// of its frames; the slowest of them is the counter "worst_ms". Beside them, four such drops into one
// window, a few idle frames apart. Apart from them, the one frame that imports three 20 MB PNG images once
// they are read.

#include <imgui.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "apps/brendosta/canvas_host.h"
#include "apps/brendosta/window_layout.h"
#include "bench/fixtures.h"
#include "engine/session.h"
#include "render/codecs/image_encoders.h"
#include "ui-support/interface_text.h"
#include "ui-support/native_window.h"
#include "ui-support/theme.h"
#include "ui-support/widget_memory.h"
#include "ui/canvas/canvas_dispatch.h"
#include "ui/canvas/pending_open.h"
#include "ui/state/app_state.h"
#include "ui/style/interface_fonts.h"

namespace {

using namespace brendosta;
using Clock = std::chrono::steady_clock;

bool have_display() {
    return std::getenv("DISPLAY") != nullptr;
}

// Three image files of 20 MB in a folder of their own, removed at the end: noise (the readers' frames
// never look inside), or PNG images of noise stored uncompressed, which an import places.
struct DroppedImages {
    std::filesystem::path folder;
    std::vector<std::string> paths;
    explicit DroppedImages(bool png = false) {
        folder = std::filesystem::temp_directory_path() / ("pelto-bench-drop-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        constexpr std::uint32_t kWidth = 2560, kHeight = 2048;  // 20 MB of RGBA
        std::vector<std::uint8_t> bytes(std::size_t{20} << 20);
        std::mt19937 random(7);
        for (int i = 1; i <= 3; ++i) {
            for (std::uint8_t& b : bytes)
                b = static_cast<std::uint8_t>(random());
            const std::vector<std::uint8_t> file =
                png ? *render::encode_png_rgba(bytes, kWidth, kHeight, std::nullopt, 0) : bytes;
            const std::filesystem::path p = folder / ("photo" + std::to_string(i) + ".png");
            std::ofstream(p, std::ios::binary)
                .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
            paths.push_back(p.string());
        }
    }
    ~DroppedImages() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Frames a fresh window draws before any is timed: its first hundred still fill the glyph atlas and the
// shape images and run slower, and the sides would compare windows of different ages.
constexpr int kSettleFrames = 150;

struct FrameTimes {
    double total = 0, worst = 0;
    int frames = 0;
};

ui::AppState app_with_document() {
    engine::Session session;
    session.tabs.push_back(engine::new_tab_from_document(bench::generated_document(1000)));
    session.active = 0;
    return ui::app_state_new(std::move(session), ui::PlatformServices{});
}

// Which frames after the start are timed: each while `counts` says so, or only the one after which it
// says no more.
enum class Timed { each, last };

// What a frame after the start was, asked after it: one of the measure, one between measured ones, or
// the one that ends the window.
enum class Frame { measured, between, last };

// Draws `settle` frames, calls `start`, then times each frame's layout pass that `sort` says belongs to
// the measure (with Timed::last, only the one it calls last). With `start_in_pass`, `start` runs at the
// end of that frame's layout pass and is timed with it, as the canvas's input receives a drop after the
// dialog host has drawn: the notice shows from the next frame on.
FrameTimes sorted_frames(ui::AppState& app, int settle, const std::function<void()>& start,
                         const std::function<Frame(int timed)>& sort, Timed which = Timed::each,
                         bool start_in_pass = false) {
    ui_support::WindowOptions options;
    options.maximized = false;
    app::LayoutState layout;
    std::unique_ptr<app::CanvasHost> canvas;
    // The interface drawn whole, with its text and widget memory, as the editor's window draws it.
    auto text = std::make_unique<ui_support::InterfaceText>();
    ui_support::WidgetMemory memory;
    FrameTimes t;
    int drawn = 0;
    ui_support::AppHooks hooks;
    hooks.ui_pass = [&](ui_support::WindowControl& window, std::optional<bool>) {
        if (!canvas) {
            canvas = std::make_unique<app::CanvasHost>([] { ui_support::wake_event_loop(); });
            ui::install_ui_fonts(text->galleys(), false, 0);
        }
        const ImGuiIO& io = ImGui::GetIO();
        if (drawn == settle && !start_in_pass) start();
        const auto begun = Clock::now();
        const ui_support::ThemeTokens& tokens =
            ui_support::tokens_for("light", ui_support::SystemTheme::light);
        ui_support::store_theme_tokens(memory, tokens);
        ui_support::visuals_from_tokens(ImGui::GetStyle(), tokens);
        app::draw_window_layout(app, layout, canvas.get(), window, io.DisplaySize.x, io.DisplaySize.y, 1, 0,
                                text.get(), &memory);
        if (drawn == settle && start_in_pass) start();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begun).count();
        bool more = true;
        if (drawn++ >= settle) {
            const Frame frame = sort(t.frames);
            more = frame != Frame::last;
            if (frame != Frame::between && more == (which == Timed::each)) {
                t.total += ms;
                t.worst = std::max(t.worst, ms);
                ++t.frames;
            }
        }
        // Far more than a load takes: a reader that never answers ends the run too.
        if (!more || drawn > settle + 20000)
            window.request_close();
        else
            window.request_repaint_after(0);
    };
    hooks.on_exit = [&] {
        canvas.reset();
        text.reset();
    };
    (void)ui_support::run_native_window(options, std::move(hooks));
    return t;
}

// The same, each frame of the measure while `counts` says so (asked after it; false ends the window).
FrameTimes timed_frames(ui::AppState& app, int settle, const std::function<void()>& start,
                        const std::function<bool(int timed)>& counts, Timed which = Timed::each) {
    return sorted_frames(
        app, settle, start, [&](int timed) { return counts(timed) ? Frame::measured : Frame::last; }, which);
}

void report(benchmark::State& state, const std::vector<FrameTimes>& runs) {
    double worst = 0;
    int frames = 0;
    for (const FrameTimes& t : runs) {
        worst = std::max(worst, t.worst);
        frames += t.frames;
    }
    state.counters["worst_ms"] = worst;
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(runs.size());
}

// The frames from the drop until the batch runs: the files are read meanwhile; the frame that imports
// them is not one of them.
void BM_DropFrames_ThreeTwentyMegabyteImages(benchmark::State& state) {
    if (!have_display()) return state.SkipWithError("no display: run under xvfb-run");
    const DroppedImages images;
    std::vector<FrameTimes> runs;
    for (auto _ : state) {
        ui::AppState app = app_with_document();
        const FrameTimes t = timed_frames(
            app, kSettleFrames,
            [&] {
                ui::import_dropped_files(app, images.paths, std::pair{100.0, 50.0});
            },
            [&](int) { return !app.pending_opens.empty(); });
        if (t.frames == 0) return state.SkipWithError("the files were read before a frame was drawn");
        state.SetIterationTime(t.total / t.frames / 1000);
        runs.push_back(t);
    }
    report(state, runs);
}
BENCHMARK(BM_DropFrames_ThreeTwentyMegabyteImages)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The frame whose layout pass receives a drop of three 20 MB files (the canvas's input queues them after
// the dialog host has drawn, so the notice shows from the next frame on): that frame's own pass and the
// drop's records and readers. The rows above call the drop ahead of their first timed frame.
void BM_DropFrame_ReceivingTheDrop(benchmark::State& state) {
    if (!have_display()) return state.SkipWithError("no display: run under xvfb-run");
    const DroppedImages images;
    std::vector<FrameTimes> runs;
    for (auto _ : state) {
        ui::AppState app = app_with_document();
        const FrameTimes t = sorted_frames(
            app, kSettleFrames,
            [&] {
                ui::import_dropped_files(app, images.paths, std::pair{100.0, 50.0});
            },
            [](int) { return Frame::last; }, Timed::last, true);
        // The reads end before the next window: it would share the processors with them.
        for (const ui::PendingOpen& record : app.pending_opens)
            if (record.loader)
                while (!record.loader->poll())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
        state.SetIterationTime(t.total / 1000);
        runs.push_back(t);
    }
    report(state, runs);
}
BENCHMARK(BM_DropFrame_ReceivingTheDrop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The frame that imports the three images once they are read: the batch runs in it, from the read bytes to
// the three placed layers.
void BM_DropImportFrame_ThreeTwentyMegabyteImages(benchmark::State& state) {
    if (!have_display()) return state.SkipWithError("no display: run under xvfb-run");
    const DroppedImages images(true);
    std::vector<FrameTimes> runs;
    for (auto _ : state) {
        ui::AppState app = app_with_document();
        const std::size_t layers_before = app.session.tabs[0].document->nodes.size();
        const FrameTimes t = timed_frames(
            app, kSettleFrames,
            [&] {
                ui::import_dropped_files(app, images.paths, std::pair{100.0, 50.0});
            },
            [&](int) { return !app.pending_opens.empty(); }, Timed::last);
        if (app.session.tabs[0].document->nodes.size() != layers_before + 3)
            return state.SkipWithError(
                ("the images were not placed: " + app.last_error.value_or("")).c_str());
        state.SetIterationTime(t.total / 1000);
        runs.push_back(t);
    }
    report(state, runs);
}
BENCHMARK(BM_DropImportFrame_ThreeTwentyMegabyteImages)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same notice over the same frames, its loaders never answering and no reader at work: what drawing
// the notice costs, apart from the readers' threads.
struct NeverLoad final : ui::PendingLoad {
    std::optional<ui::LoadOutcome> poll() override { return std::nullopt; }
};
void BM_DropFrames_NoticeOnly(benchmark::State& state) {
    if (!have_display()) return state.SkipWithError("no display: run under xvfb-run");
    const DroppedImages images;
    std::vector<FrameTimes> runs;
    for (auto _ : state) {
        ui::AppState app = app_with_document();
        const FrameTimes t = timed_frames(
            app, kSettleFrames,
            [&] {
                ui::queue_dropped_files(app, images.paths, std::pair{100.0, 50.0}, 0,
                                        [](const std::string&) { return std::make_shared<NeverLoad>(); });
            },
            [&](int timed) { return timed < 60; });
        state.SetIterationTime(t.total / t.frames / 1000);
        runs.push_back(t);
    }
    report(state, runs);
}
BENCHMARK(BM_DropFrames_NoticeOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Four drops of three 20 MB files into one window, each under names of its own and a few idle frames
// after the last one's batch ran: the frames from each drop until its batch runs. The first drop's are
// the other row's; the later ones show what a drop costs a window that has shown the notice before and
// lays out only the new names.
void BM_DropFrames_FourDropsInOneWindow(benchmark::State& state) {
    if (!have_display()) return state.SkipWithError("no display: run under xvfb-run");
    const DroppedImages images;
    constexpr int kDrops = 4, kFramesBetween = 20;
    // Each drop's files are links to the same three, named for the drop.
    std::vector<std::vector<std::string>> drops(kDrops);
    for (int d = 0; d < kDrops; ++d)
        for (const std::string& path : images.paths) {
            const std::filesystem::path from(path);
            const std::filesystem::path link =
                images.folder / ("drop" + std::to_string(d + 1) + "-" + from.filename().string());
            std::error_code ec;
            std::filesystem::create_hard_link(from, link, ec);
            if (ec) return state.SkipWithError(("no link to " + path + ": " + ec.message()).c_str());
            drops[static_cast<std::size_t>(d)].push_back(link.string());
        }
    std::vector<FrameTimes> runs;
    for (auto _ : state) {
        ui::AppState app = app_with_document();
        int dropped = 0, idle = 0;
        const auto drop = [&] {
            ui::import_dropped_files(app, drops[static_cast<std::size_t>(dropped++)], std::pair{100.0, 50.0});
        };
        const FrameTimes t = sorted_frames(app, kSettleFrames, drop, [&](int) {
            if (!app.pending_opens.empty()) return Frame::measured;
            if (dropped == kDrops) return Frame::last;
            if (++idle == kFramesBetween) {
                idle = 0;
                drop();
            }
            return Frame::between;
        });
        if (t.frames < kDrops) return state.SkipWithError("the files were read before a frame was drawn");
        state.SetIterationTime(t.total / t.frames / 1000);
        runs.push_back(t);
    }
    report(state, runs);
}
BENCHMARK(BM_DropFrames_FourDropsInOneWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DropFrames_IdlePeer(benchmark::State& state) {
    if (!have_display()) return state.SkipWithError("no display: run under xvfb-run");
    std::vector<FrameTimes> runs;
    for (auto _ : state) {
        ui::AppState app = app_with_document();
        const FrameTimes t = timed_frames(
            app, kSettleFrames, [] {}, [](int timed) { return timed < 60; });
        state.SetIterationTime(t.total / t.frames / 1000);
        runs.push_back(t);
    }
    report(state, runs);
}
BENCHMARK(BM_DropFrames_IdlePeer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// What saving costs the UI thread, on a 1e4-layer document: a frame while a background save runs beside
// an idle frame (the save's snapshot, its dispatch and the polls that collect it, spread over the frames
// the save takes); a recovery pass over five changed tabs beside saving them with file.save, and the part
// of that pass the UI thread does itself; and ui.inspect of the document beside dumping a tree of the
// same size built ahead.

#include <chrono>
#include <filesystem>
#include <thread>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "apps/brendosta/recovery.h"
#include "bench/fixtures.h"
#include "engine/dispatcher.h"
#include "engine/session.h"
#include "json/print.h"
#include "ui/control/ui_state_report.h"
#include "ui/files/autosave.h"
#include "ui/files/background_saves.h"
#include "ui/state/app_state.h"

namespace {

using namespace brendosta;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kLayers = 10000;

fs::path bench_folder(const char* name) {
    const fs::path dir =
        fs::temp_directory_path() / (std::string("pelto-bench-") + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// One open 1e4-layer document with a file, saved once.
ui::AppState app_with_saved_document(const fs::path& dir, std::size_t index = 0) {
    ui::AppState app =
        ui::app_state_new(engine::session_with_document(bench::generated_document(kLayers)), {});
    const std::string path = (dir / ("doc" + std::to_string(index) + ".pelto")).string();
    (void)engine::execute_command(app.session, "file.save", json::Json{{"path", path}});
    return app;
}

void edit(engine::Session& s) {
    (void)engine::execute_command(s, "node.create",
                                  json::Json{{"type", "rectangle"}, {"width", 10}, {"height", 10}});
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A frame's save steps with nothing to save.
void BM_SaveFrame_Idle(benchmark::State& state) {
    const fs::path dir = bench_folder("idle");
    ui::AppState app = app_with_saved_document(dir);
    double t = 0;
    for (auto _ : state) {
        ui::save_poll(app);
        ui::autosave_step(app, t += 0.016);
    }
    fs::remove_all(dir);
}

// The same frame while a background save of the document runs: the save's start and every poll until it
// is collected are timed on the UI thread; the frames in between (16 ms apart) are not.
void BM_SaveFrame_BackgroundSave(benchmark::State& state) {
    const fs::path dir = bench_folder("background");
    ui::AppState app = app_with_saved_document(dir);
    double ui_ms = 0, t = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        edit(app.session);
        state.ResumeTiming();
        auto start = Clock::now();
        (void)ui::run_ui_command(app, "file.save", json::Json{{"background", true}});
        ui::save_poll(app);
        ui::autosave_step(app, t += 0.016);
        ui_ms += ms_since(start);
        ++frames;
        while (!app.running_saves.empty()) {
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            state.ResumeTiming();
            start = Clock::now();
            ui::save_poll(app);
            ui::autosave_step(app, t += 0.016);
            ui_ms += ms_since(start);
            ++frames;
        }
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["ui_ms_per_frame"] = ui_ms / static_cast<double>(frames);
    fs::remove_all(dir);
}

struct FiveTabs {
    fs::path dir = bench_folder("recovery");
    engine::Session session;
    FiveTabs() {
        session = engine::session_with_document(bench::generated_document(kLayers));
        for (std::size_t i = 1; i < 5; ++i) {
            engine::DocumentTab tab = engine::new_tab_from_document(bench::generated_document(kLayers));
            session.tabs.push_back(std::move(tab));
        }
        for (std::size_t i = 0; i < 5; ++i) {
            session.active = i;
            (void)engine::execute_command(
                session, "file.save",
                json::Json{{"path", (dir / ("t" + std::to_string(i) + ".pelto")).string()}});
        }
    }
    ~FiveTabs() { fs::remove_all(dir); }
    void dirty_all() {
        for (std::size_t i = 0; i < 5; ++i) {
            session.active = i;
            edit(session);
        }
    }
};

// The final recovery pass (every copy written on this thread), the session-end's pass.
void BM_RecoveryPass_FiveTabs(benchmark::State& state) {
    FiveTabs f;
    app::RecoveryCell cell;
    app::open_recovery((f.dir / "Recovery").string(), f.session, cell, ::getpid());
    for (auto _ : state) {
        state.PauseTiming();
        f.dirty_all();
        state.ResumeTiming();
        app::write_recovery_copies(*cell.state, f.session, true);
    }
    cell.state.reset();
}

// The UI thread's part of a regular pass: the copies are written on threads of their own.
void BM_RecoveryTick_UiShare_FiveTabs(benchmark::State& state) {
    FiveTabs f;
    app::RecoveryCell cell;
    app::open_recovery((f.dir / "Recovery").string(), f.session, cell, ::getpid());
    double now = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.dirty_all();
        now += app::kRecoveryInterval;
        state.ResumeTiming();
        (void)app::recovery_tick(*cell.state, f.session, now);
        state.PauseTiming();
        app::write_recovery_copies(*cell.state, f.session, true);  // waits for the threads
        state.ResumeTiming();
    }
    cell.state.reset();
}

void BM_FileSave_FiveTabs(benchmark::State& state) {
    FiveTabs f;
    for (auto _ : state) {
        state.PauseTiming();
        f.dirty_all();
        state.ResumeTiming();
        for (std::size_t i = 0; i < 5; ++i) {
            f.session.active = i;
            (void)engine::execute_command(f.session, "file.save", json::Json::object());
        }
    }
}

// ui.inspect as the control server answers it: the report, then its text.
void BM_UiInspect_1e4Layers(benchmark::State& state) {
    ui::AppState app =
        ui::app_state_new(engine::session_with_document(bench::generated_document(kLayers)), {});
    for (auto _ : state) {
        std::string text = json::json_to_compact_text(ui::ui_state_snapshot(app));
        benchmark::DoNotOptimize(text);
    }
}

void BM_JsonDump_SameTreeBuiltAhead(benchmark::State& state) {
    ui::AppState app =
        ui::app_state_new(engine::session_with_document(bench::generated_document(kLayers)), {});
    const json::Json tree = ui::ui_state_snapshot(app);
    for (auto _ : state) {
        std::string text = tree.dump();
        benchmark::DoNotOptimize(text);
    }
}

}  // namespace

BENCHMARK(BM_SaveFrame_Idle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveFrame_BackgroundSave)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RecoveryPass_FiveTabs)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RecoveryTick_UiShare_FiveTabs)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FileSave_FiveTabs)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UiInspect_1e4Layers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JsonDump_SameTreeBuiltAhead)->Unit(benchmark::kMicrosecond);

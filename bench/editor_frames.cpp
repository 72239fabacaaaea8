// The editor's window under a virtual display (run the benchmark with xvfb-run): the time to the first
// presented frame with no document and with a 1e4-layer document, beside a bare SDL2 + ImGui window's
// first frame; and an idle frame of the editor's layout with that document beside a probe frame drawn
// with stock ImGui widgets, and the same frames in two windows; the whole interface's frame with that
// document with the access tree built and published, and without it; and frames of the toolkit's own widgets
// (menu rows, icon buttons, number fields) beside as many stock ImGui widgets of the same kind, in one window
// of the same size.

#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "apps/brendosta/canvas_host.h"
#include "apps/brendosta/window_layout.h"
#include "bench/fixtures.h"
#include "bench/heap_counter.h"
#include "engine/session.h"
#include "format/native_archive.h"
#include "model/document.h"
#include "ui-support/interface_text.h"
#include "ui-support/native_window.h"
#include "ui-support/theme.h"
#include "ui/a11y/access_tree.h"
#include "ui/a11y/atspi_bridge.h"
#include "ui/icons/icons.h"
#include "ui/shell/tab_bar.h"
#include "ui/shell/windows.h"
#include "ui/state/app_state.h"
#include "ui/style/interface_fonts.h"
#include "ui/testing/gl_frame.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/widgets.h"

namespace {

using namespace brendosta;

bool have_display() {
    return std::getenv("DISPLAY") != nullptr;
}

// A bare window: SDL2, a GL 3.3 context, ImGui with its OpenGL back end, one frame shown.
void BM_FirstFrame_BareSdlImGui(benchmark::State& state) {
    if (!have_display()) return state.SkipWithError("no display: run under xvfb-run");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1440, 900,
                                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
        SDL_GLContext gl = SDL_GL_CreateContext(w);
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        ImGui_ImplOpenGL3_Init("#version 330 core");
        ImGui::GetIO().DisplaySize = ImVec2(1440, 900);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        ImGui::Render();
        glViewport(0, 0, 1440, 900);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        SDL_GL_SwapWindow(w);
        glFinish();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext();
        SDL_GL_DeleteContext(gl);
        SDL_DestroyWindow(w);
        SDL_Quit();
    }
}
BENCHMARK(BM_FirstFrame_BareSdlImGui)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

ui::AppState app_with(std::size_t layers) {
    engine::Session session;
    if (layers > 0) {
        session.tabs.push_back(engine::new_tab_from_document(bench::generated_document(layers)));
        session.active = 0;
    }
    return ui::app_state_new(std::move(session), ui::PlatformServices{});
}

// The editor's window and layout up to its first presented frame; `frames` more frames after it.
// `presented` is called as the pass after the first frame begins, that frame being on screen by then.
void run_editor_window(ui::AppState& app, int frames, const std::function<void()>& presented = {}) {
    ui_support::WindowOptions options;
    options.maximized = false;
    app::LayoutState layout;
    std::unique_ptr<app::CanvasHost> canvas;
    int drawn = 0;
    ui_support::AppHooks hooks;
    hooks.ui_pass = [&](ui_support::WindowControl& window, std::optional<bool>) {
        if (!canvas) canvas = std::make_unique<app::CanvasHost>([] { ui_support::wake_event_loop(); });
        const ImGuiIO& io = ImGui::GetIO();
        if (drawn == 1 && presented) presented();
        app::draw_window_layout(app, layout, canvas.get(), window, io.DisplaySize.x, io.DisplaySize.y, 1, 0);
        if (drawn++ >= frames)
            window.request_close();
        else
            window.request_repaint_after(0);
    };
    hooks.on_exit = [&] { canvas.reset(); };
    (void)ui_support::run_native_window(options, std::move(hooks));
}

void BM_FirstFrame_Editor(benchmark::State& state) {
    if (!have_display()) return state.SkipWithError("no display: run under xvfb-run");
    const auto layers = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ui::AppState app = app_with(layers);
        state.ResumeTiming();
        // Timed to the first presented frame: closing then waits for the render worker's pass in
        // flight, which in use runs behind the frames that follow.
        const auto start = std::chrono::steady_clock::now();
        double seconds = 0;
        run_editor_window(app, 1, [&] {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_FirstFrame_Editor)
    ->Arg(0)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The same with the 1e4-layer document read from its .pelto bytes inside the timed part, as a start-up
// that opens a file does (beside `brendosta-cli info` on that file, bench_cli's BM_InfoProcess/10000).
void BM_FirstFrame_EditorOpeningFile(benchmark::State& state) {
    if (!have_display()) return state.SkipWithError("no display: run under xvfb-run");
    const auto bytes = format::write_native_document(bench::generated_document(10000), std::nullopt);
    if (!bytes) return state.SkipWithError("the document could not be written");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto loaded = format::read_native_document(*bytes);
        if (!loaded) return state.SkipWithError("the document could not be read");
        engine::Session session;
        session.tabs.push_back(engine::new_tab_from_document(std::move(loaded->document), "bench.pelto"));
        session.active = 0;
        ui::AppState app = ui::app_state_new(std::move(session), ui::PlatformServices{});
        double seconds = 0;
        run_editor_window(app, 1, [&] {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_FirstFrame_EditorOpeningFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// 120 idle frames of the editor's layout with a 1e4-layer document after the first: the time per frame
// is this minus the first frame, over 120.
void BM_IdleFrames_Editor(benchmark::State& state) {
    if (!have_display()) return state.SkipWithError("no display: run under xvfb-run");
    for (auto _ : state) {
        state.PauseTiming();
        ui::AppState app = app_with(10000);
        state.ResumeTiming();
        run_editor_window(app, 120);
    }
}
BENCHMARK(BM_IdleFrames_Editor)->Unit(benchmark::kMillisecond)->Iterations(3);

// An idle frame of the whole interface (its texts and widget memory, the panels and the layers list, as
// the editor's window draws it) with a 1e4-layer document. Arg 1: the access tree is built and published
// at the frame's end as the bridge does; 0: not built. The time is the frame's layout and tree, without
// the presentation.
void BM_IdleFrame_EditorAccessTree(benchmark::State& state) {
    if (!have_display()) return state.SkipWithError("no display: run under xvfb-run");
    using Clock = std::chrono::steady_clock;
    constexpr int kSettle = 5, kFrames = 60;
    const bool built = state.range(0) != 0;
    std::size_t nodes = 0;
    std::size_t publishes = 0;  // measured frames that made a new snapshot
    for (auto _ : state) {
        ui::AppState app = app_with(10000);
        ui_support::WindowOptions options;
        options.maximized = false;
        app::LayoutState layout;
        std::unique_ptr<app::CanvasHost> canvas;
        auto text = std::make_unique<ui_support::InterfaceText>();
        ui_support::WidgetMemory memory;
        ui::WindowAccessTrees trees;  // as the bridge keeps them from frame to frame
        std::shared_ptr<const platform::AtspiTree> published;
        double seconds = 0;
        int drawn = 0;
        ui_support::AppHooks hooks;
        hooks.ui_pass = [&](ui_support::WindowControl& window, std::optional<bool>) {
            if (!canvas) {
                canvas = std::make_unique<app::CanvasHost>([] { ui_support::wake_event_loop(); });
                ui::install_ui_fonts(text->galleys(), false, 0);
            }
            const ImGuiIO& io = ImGui::GetIO();
            const ui_support::ThemeTokens& tokens =
                ui_support::tokens_for("light", ui_support::SystemTheme::light);
            ui_support::store_theme_tokens(memory, tokens);
            ui_support::visuals_from_tokens(ImGui::GetStyle(), tokens);
            const auto begun = Clock::now();
            ui::set_access_tree_active(memory, built);
            app::draw_window_layout(app, layout, canvas.get(), window, io.DisplaySize.x, io.DisplaySize.y, 1,
                                    0, text.get(), &memory);
            if (built && trees.frame_end(app, memory, "Bench", 1)) {
                published = trees.published();
                nodes = published->nodes.size();
                if (drawn >= kSettle) ++publishes;
            }
            benchmark::DoNotOptimize(published);
            if (drawn >= kSettle) seconds += std::chrono::duration<double>(Clock::now() - begun).count();
            if (++drawn >= kSettle + kFrames)
                window.request_close();
            else
                window.request_repaint_after(0);
        };
        hooks.on_exit = [&] {
            canvas.reset();
            text.reset();
        };
        (void)ui_support::run_native_window(options, std::move(hooks));
        state.SetIterationTime(seconds / kFrames);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["publishes"] = static_cast<double>(publishes);
}
BENCHMARK(BM_IdleFrame_EditorAccessTree)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Two windows, each showing its own tab of a 1e4-layer document, 120 idle frames each (one after the
// other, the main window first), beside BM_IdleFrames_Editor's one window: the shared font atlas and
// textures make the second window cost about one more frame.
void BM_IdleFrames_TwoWindows(benchmark::State& state) {
    if (!have_display()) return state.SkipWithError("no display: run under xvfb-run");
    for (auto _ : state) {
        state.PauseTiming();
        engine::Session session;
        for (std::uint64_t id : {1, 2}) {
            session.tabs.push_back(engine::new_tab_from_document(bench::generated_document(10000)));
            session.tabs.back().id = id;
        }
        ui::AppState app = ui::app_state_new(std::move(session), ui::PlatformServices{});
        if (!ui::open_in_new_window(app, ui::NewWindowSource{ui::NewWindowSource::Kind::move_tab, {}, 1},
                                    std::nullopt))
            return state.SkipWithError("no second window");
        state.ResumeTiming();
        ui_support::WindowOptions options;
        options.maximized = false;
        app::LayoutState layout, extra_layout;
        std::unique_ptr<app::CanvasHost> canvas, extra_canvas;
        int drawn = 0;
        ui_support::AppHooks hooks;
        hooks.ui_pass = [&](ui_support::WindowControl& window, std::optional<bool>) {
            if (!canvas) canvas = std::make_unique<app::CanvasHost>([] { ui_support::wake_event_loop(); });
            const ImGuiIO& io = ImGui::GetIO();
            app::draw_window_layout(app, layout, canvas.get(), window, io.DisplaySize.x, io.DisplaySize.y, 1,
                                    0);
            if (drawn++ >= 120)
                window.request_close();
            else
                window.request_repaint_after(0);
        };
        hooks.extra_windows = [&] {
            ui_support::ExtraWindowSpec spec;
            spec.serial = 1;
            spec.width = options.width;
            spec.height = options.height;
            return std::vector<ui_support::ExtraWindowSpec>{spec};
        };
        hooks.extra_ui_pass = [&](std::uint64_t serial, ui_support::WindowControl& window,
                                  std::optional<bool>) {
            if (!extra_canvas)
                extra_canvas = std::make_unique<app::CanvasHost>([] { ui_support::wake_event_loop(); });
            ui::ExtraWindowFrame frame;
            frame.frame = [&] {
                const ImGuiIO& io = ImGui::GetIO();
                app::draw_window_layout(app, extra_layout, extra_canvas.get(), window, io.DisplaySize.x,
                                        io.DisplaySize.y, 1, 0);
            };
            ui::draw_extra_window(app, serial, frame);
            window.request_repaint_after(0);
        };
        hooks.on_exit = [&] {
            extra_canvas.reset();
            canvas.reset();
        };
        (void)ui_support::run_native_window(options, std::move(hooks));
    }
}
BENCHMARK(BM_IdleFrames_TwoWindows)->Unit(benchmark::kMillisecond)->Iterations(3);

// The probe: the same window and 120 frames drawn with stock ImGui: three panels of filled rectangles
// and a full-window image-sized rectangle, as many draw calls as the editor's layout makes.
void BM_IdleFrames_StockImGuiProbe(benchmark::State& state) {
    if (!have_display()) return state.SkipWithError("no display: run under xvfb-run");
    for (auto _ : state) {
        ui_support::WindowOptions options;
        options.maximized = false;
        int drawn = 0;
        ui_support::AppHooks hooks;
        hooks.ui_pass = [&](ui_support::WindowControl& window, std::optional<bool>) {
            ImDrawList* list = ImGui::GetBackgroundDrawList();
            const ImVec2 size = ImGui::GetIO().DisplaySize;
            list->AddRectFilled(ImVec2(296, 0), ImVec2(size.x - 240, size.y), IM_COL32(245, 245, 245, 255));
            for (float x : {0.0f, 56.0f, size.x - 240}) {
                list->AddRectFilled(ImVec2(x, 0), ImVec2(x + 240, size.y), IM_COL32(255, 255, 255, 255));
                list->AddRect(ImVec2(x, 0), ImVec2(x + 240, size.y), IM_COL32(230, 230, 230, 255));
            }
            if (drawn++ >= 120)
                window.request_close();
            else
                window.request_repaint_after(0);
        };
        (void)ui_support::run_native_window(options, std::move(hooks));
    }
}
BENCHMARK(BM_IdleFrames_StockImGuiProbe)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1000 menu rows with shortcuts and 1000 icon buttons a frame, drawn and shown, in overlapping columns
// that all lie in view (neither side may skip what is clipped), against 1000 stock ImGui menu items (a
// Selectable with its shortcut) and 1000 Selectables placed the same way; each kind also alone.
constexpr int kWidgetWindowWidth = 1440, kWidgetWindowHeight = 900;

ImVec2 grid_cell(int i, float column_width, float row_height) {
    const int rows = static_cast<int>(kWidgetWindowHeight / row_height) - 1;
    return ImVec2(column_width * static_cast<float>(i / rows), row_height * static_cast<float>(i % rows));
}

// kPaintedIcons: the icon buttons with their icons painted shape by shape every frame instead of drawn
// from the coverage kept after the first frame.
// kStockImages: stock ImGui's buttons given an image of the icon's size each, as the toolkit's
// buttons draw their icon.
enum WidgetKinds { kRows = 1, kIcons = 2, kPaintedIcons = 4, kStockImages = 8 };

template <class Draw>
void toolkit_frames(benchmark::State& state, Draw draw) {
    auto window = ui::testing::GlFrame::open(kWidgetWindowWidth, kWidgetWindowHeight);
    if (!window) return state.SkipWithError("no display or GL 3.3: run under xvfb-run");
    window->frame(1, draw, false);  // the glyphs enter the atlas once
    const long long allocations = bench_heap::allocations.load();
    for (auto _ : state)
        window->frame(1, draw, false);
    // The program's own allocations a frame (the GL driver and ImGui allocate with malloc, uncounted).
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(bench_heap::allocations.load() - allocations),
                           benchmark::Counter::kAvgIterations);
    state.counters["vertices"] = static_cast<double>(window->last_vertices());
    state.counters["draw_calls"] = static_cast<double>(window->last_draw_commands());
}

template <class Draw>
void stock_frames(benchmark::State& state, Draw draw) {
    auto window = ui::testing::GlFrame::open(kWidgetWindowWidth, kWidgetWindowHeight);
    if (!window) return state.SkipWithError("no display or GL 3.3: run under xvfb-run");
    window->stock_frame(1, draw);
    const long long allocations = bench_heap::allocations.load();
    for (auto _ : state)
        window->stock_frame(1, draw);
    // The program's own allocations a frame (the GL driver and ImGui allocate with malloc, uncounted).
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(bench_heap::allocations.load() - allocations),
                           benchmark::Counter::kAvgIterations);
    state.counters["vertices"] = static_cast<double>(window->last_vertices());
    state.counters["draw_calls"] = static_cast<double>(window->last_draw_commands());
}

void BM_WidgetFrame_MenuRowsAndIconButtons(benchmark::State& state) {
    const int kinds = static_cast<int>(state.range(0));
    toolkit_frames(state, [kinds](ui_support::Ui& ui) {
        for (int i = 0; i < 1000; ++i) {
            const ImVec2 at = grid_cell(i, 48, 26);
            if (kinds & kRows) {
                ImGui::SetCursorScreenPos(at);
                ui::menu_item(ui, 1000 + static_cast<ui_support::WidgetId>(i), "Bring to front", "Ctrl+]");
            }
            const ui_support::Rect button{at.x + 24, at.y, at.x + 48, at.y + 24};
            const auto icon = static_cast<ui::Icon>(i % ui::kIconCount);
            if (kinds & kIcons)
                ui::icon_button(ui, 5000 + static_cast<ui_support::WidgetId>(i), button, icon, {});
            if (kinds & kPaintedIcons) {
                (void)ui.interact(5000 + static_cast<ui_support::WidgetId>(i), button,
                                  ui_support::Sense::click);
                ui::icon_painter(ui::icon_layout(ui.painter(),
                                                 {button.x0 + 5, button.y0 + 5, button.x1 - 5, button.y1 - 5},
                                                 ui.tokens()[8], ui.ppp()),
                                 icon);
            }
        }
    });
}
BENCHMARK(BM_WidgetFrame_MenuRowsAndIconButtons)
    ->Arg(kRows | kIcons)
    ->Arg(kRows | kPaintedIcons)
    ->Arg(kRows)
    ->Arg(kIcons)
    ->Arg(kPaintedIcons)
    ->Unit(benchmark::kMillisecond);

void BM_WidgetFrame_StockSelectables(benchmark::State& state) {
    const int kinds = static_cast<int>(state.range(0));
    stock_frames(state, [kinds] {
        for (int i = 0; i < 1000; ++i) {
            const ImVec2 at = grid_cell(i, 48, 26);
            ImGui::PushID(i);
            if (kinds & kRows) {
                ImGui::SetCursorScreenPos(at);
                ImGui::MenuItem("Bring to front", "Ctrl+]");
            }
            if (kinds & kIcons) {
                ImGui::SetCursorScreenPos(ImVec2(at.x + 24, at.y));
                ImGui::Selectable("##icon", false, 0, ImVec2(24, 24));
            }
            if (kinds & kStockImages) {
                const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
                ImGui::GetWindowDrawList()->AddImage(atlas.TexID, ImVec2(at.x + 29, at.y + 5),
                                                     ImVec2(at.x + 43, at.y + 19), atlas.TexUvWhitePixel,
                                                     atlas.TexUvWhitePixel);
            }
            ImGui::PopID();
        }
    });
}
BENCHMARK(BM_WidgetFrame_StockSelectables)
    ->Arg(kRows | kIcons)
    ->Arg(kRows | kIcons | kStockImages)
    ->Arg(kIcons | kStockImages)
    ->Arg(kRows)
    ->Arg(kIcons)
    ->Unit(benchmark::kMillisecond);

// 60 number fields with labels against 60 stock DragFloats.
void BM_WidgetFrame_NumberFields(benchmark::State& state) {
    toolkit_frames(state, [](ui_support::Ui& ui) {
        for (int i = 0; i < 60; ++i) {
            ImGui::SetCursorScreenPos(
                ImVec2(static_cast<float>(i % 6) * 120, static_cast<float>(i / 6) * 32));
            ui::NumberFieldArgs args;
            args.label = ui::LabelText{"W"};
            args.value = 120.5 + i;
            args.width = 100;
            ui::number_field(ui, 9000 + static_cast<ui_support::WidgetId>(i), args);
        }
    });
}
BENCHMARK(BM_WidgetFrame_NumberFields)->Unit(benchmark::kMillisecond);

void BM_WidgetFrame_StockDragFloats(benchmark::State& state) {
    std::vector<float> values(60);
    for (int i = 0; i < 60; ++i)
        values[i] = 120.5f + static_cast<float>(i);
    stock_frames(state, [&values] {
        for (int i = 0; i < 60; ++i) {
            ImGui::SetCursorScreenPos(
                ImVec2(static_cast<float>(i % 6) * 120, static_cast<float>(i / 6) * 32));
            ImGui::PushID(i);
            ImGui::SetNextItemWidth(100);
            ImGui::DragFloat("W", &values[i], 1.0f, 0, 0, "%.2f");
            ImGui::PopID();
        }
    });
}
BENCHMARK(BM_WidgetFrame_StockDragFloats)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The title bar with 30 open tabs (as many drawn as fit, the rest behind "Open files") against a stock
// ImGui tab bar of 30 BeginTabItem tabs across the same width.
std::unique_ptr<ui::AppState> app_with_30_tabs() {
    auto app = std::make_unique<ui::AppState>(ui::app_state_new(engine::Session{}, ui::PlatformServices{}));
    for (int i = 0; i < 30; ++i) {
        engine::DocumentTab tab =
            engine::new_tab_from_document(model::new_document("Design file " + std::to_string(i)));
        tab.id = 1 + static_cast<std::uint64_t>(i);
        tab.extra_dirty = i % 5 == 0;
        app->session.tabs.push_back(std::move(tab));
    }
    app->session.active = 12;
    return app;
}

void BM_WidgetFrame_TabBar30(benchmark::State& state) {
    auto app = app_with_30_tabs();
    const ui::TabBarContext context;
    toolkit_frames(state, [&](ui_support::Ui& ui) {
        (void)ui::draw_title_and_tab_bar(*app, ui, {0, 0, static_cast<float>(kWidgetWindowWidth), 40},
                                         context);
    });
}
BENCHMARK(BM_WidgetFrame_TabBar30)->Unit(benchmark::kMillisecond);

void BM_WidgetFrame_StockTabItems30(benchmark::State& state) {
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i)
        names.push_back("Design file " + std::to_string(i));
    stock_frames(state, [&names] {
        if (ImGui::BeginTabBar("tabs", ImGuiTabBarFlags_FittingPolicyScroll | ImGuiTabBarFlags_Reorderable)) {
            for (const std::string& name : names) {
                bool open = true;
                if (ImGui::BeginTabItem(name.c_str(), &open)) ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
    });
}
BENCHMARK(BM_WidgetFrame_StockTabItems30)->Unit(benchmark::kMillisecond);

}  // namespace

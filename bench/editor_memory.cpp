// The editor's heap over a long run of ordinary edits, each followed by a frame of the whole interface
// (run under xvfb-run): a text layer set one character longer 10,000 times, as typing does, and one layer
// renamed 10,000 times with 25 KB names. Printed: the heap, the resident set and all the allocator holds
// (the C libraries' blocks too) above the start after 5,000 and 10,000 edits, beside the bytes of the
// edited texts the undo history holds. The goal: the resident set within twice the history's bytes plus
// 64 MB, and no growth from 5,000 to 10,000 edits.

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <imgui.h>

#include <benchmark/benchmark.h>

#include "apps/brendosta/canvas_host.h"
#include "apps/brendosta/window_layout.h"
#include "bench/heap_counter.h"
#include "engine/dispatcher.h"
#include "engine/session.h"
#include "model/document.h"
#include "model/tree.h"
#include "platform/memory.h"
#include "ui-support/native_window.h"
#include "ui/state/app_state.h"

namespace {

using namespace brendosta;
using json::Json;

constexpr std::size_t kNameBytes = 25'000;

// The bytes of the edited layer's name and characters in every step the history keeps (the parts an
// edit does not share with the step before).
double history_text_bytes(const engine::DocumentTab& tab, model::NodeId layer) {
    double bytes = 0;
    for (const engine::UndoEntry& e : tab.history.undo) {
        const model::NodeRecord n = model::node_by_id(*e.document, layer);
        if (!n) continue;
        bytes += static_cast<double>(n->name.size());
        if (const auto* t = std::get_if<model::Text>(&n->kind))
            bytes += static_cast<double>((*t)->characters.size());
    }
    return bytes;
}

// `edit(i)` runs before each frame; the counters are taken halfway and at the end.
void edit_in_frames(benchmark::State& state, ui::AppState& app, model::NodeId layer,
                    const std::function<bool(std::size_t)>& edit) {
    const auto edits = static_cast<std::size_t>(state.range(0));
    ui_support::WindowOptions options;
    options.maximized = false;
    app::LayoutState layout;
    std::unique_ptr<app::CanvasHost> canvas;
    std::size_t drawn = 0;
    std::optional<std::size_t> first_edit;  // the frame, once the canvas showed its refined image
    long long start = 0, start_rss = 0, start_allocator = 0;
    ui_support::AppHooks hooks;
    hooks.ui_pass = [&](ui_support::WindowControl& window, std::optional<bool>) {
        if (!canvas) canvas = std::make_unique<app::CanvasHost>([] { ui_support::wake_event_loop(); });
        const ImGuiIO& io = ImGui::GetIO();
        if (!first_edit && canvas->refined().value_or(false)) {  // the interface's own memory made
            first_edit = drawn;
            start = bench_heap::live.load();
            start_rss = bench_heap::resident_bytes();
            start_allocator = bench_heap::allocator_bytes();
        }
        if (first_edit && !edit(drawn - *first_edit)) {
            state.SkipWithError("an edit failed");
            window.request_close();
            return;
        }
        app::draw_window_layout(app, layout, canvas.get(), window, io.DisplaySize.x, io.DisplaySize.y, 1, 0);
        // As the editor's frames do.
        (void)platform::return_freed_heap_over(std::size_t{16} << 20);
        const std::size_t done = first_edit ? drawn - *first_edit + 1 : 0;
        if (done == edits / 2 || done == edits) {
            const std::string at = std::to_string(done);
            state.counters["MB_after_" + at] = static_cast<double>(bench_heap::live.load() - start) / 1e6;
            state.counters["RSS_MB_after_" + at] =
                static_cast<double>(bench_heap::resident_bytes() - start_rss) / 1e6;
            state.counters["malloc_MB_after_" + at] =
                static_cast<double>(bench_heap::allocator_bytes() - start_allocator) / 1e6;
            state.counters["history_MB_" + at] =
                history_text_bytes(app.session.tabs[app.session.active], layer) / 1e6;
        }
        if (done >= edits)
            window.request_close();
        else
            window.request_repaint_after(0);
        ++drawn;
    };
    hooks.on_exit = [&] { canvas.reset(); };
    (void)ui_support::run_native_window(options, std::move(hooks));
}

ui::AppState app_with_layer(bool text, model::NodeId& layer) {
    engine::Session session = engine::session_with_document(model::new_document("Bench"));
    const Json made =
        text ? *engine::execute_command(session, "text.create",
                                        Json{{"text", "a"}, {"x", 40}, {"y", 40}, {"width", 600}})
             : *engine::execute_command(session, "shape.rectangle",
                                        Json{{"x", 40}, {"y", 40}, {"width", 100}, {"height", 100}});
    layer = made["id"].get<model::NodeId>();
    return ui::app_state_new(std::move(session), ui::PlatformServices{});
}

void BM_EditorTyping(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) return state.SkipWithError("no display: run under xvfb-run");
    for (auto _ : state) {
        model::NodeId layer = 0;
        ui::AppState app = app_with_layer(true, layer);
        std::string characters = "a";
        edit_in_frames(state, app, layer, [&](std::size_t i) {
            characters += i % 12 == 11 ? ' ' : static_cast<char>('a' + i % 26);
            return bool(engine::execute_command(
                app.session, "text.set", Json{{"ids", Json::array({layer})}, {"characters", characters}}));
        });
    }
}
BENCHMARK(BM_EditorTyping)->Arg(10'000)->Unit(benchmark::kSecond)->Iterations(1);

void BM_EditorLargeRenames(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) return state.SkipWithError("no display: run under xvfb-run");
    for (auto _ : state) {
        model::NodeId layer = 0;
        ui::AppState app = app_with_layer(false, layer);
        edit_in_frames(state, app, layer, [&](std::size_t i) {
            std::string name = std::to_string(i) + ":";
            name.resize(kNameBytes, static_cast<char>('a' + i % 26));
            return bool(engine::execute_command(app.session, "node.set",
                                                Json{{"ids", Json::array({layer})}, {"name", name}}));
        });
    }
}
BENCHMARK(BM_EditorLargeRenames)->Arg(10'000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

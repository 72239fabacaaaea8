// The window's own input reaches the engine's tools: a key chooses the rectangle tool, a drag on the
// canvas draws it where the view maps the pointer, and a file dropped on the window is imported there.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "apps/brendosta/tests/gui/sdl_events.h"
#include "apps/brendosta/window_layout.h"
#include "engine/dispatcher.h"
#include "model/document.h"
#include "ui-support/native_window.h"

namespace brendosta::app {
namespace {

TEST(CanvasToolsWindow, KeysDragsAndDropsOfTheWindowReachTheTools) {
    if (!std::getenv("DISPLAY")) {
        if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
        EXPECT_EQ(rerun_under_xvfb("CanvasToolsWindow.*", "", "1600x1000x24"), 0);
        return;
    }
    const std::filesystem::path svg =
        std::filesystem::temp_directory_path() / ("pelto-window-drop-" + std::to_string(::getpid()) + ".svg");
    std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">)"
                       << R"(<rect width="40" height="20" fill="red"/></svg>)";

    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    ASSERT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
    LayoutState layout;
    std::optional<ui::CanvasRect> canvas;
    std::size_t frames = 0;
    ui_support::WindowOptions options;
    options.maximized = false;
    ui_support::AppHooks hooks;
    hooks.ui_pass = [&](ui_support::WindowControl& window, std::optional<bool>) {
        const ImGuiIO& io = ImGui::GetIO();
        draw_window_layout(app, layout, nullptr, window, io.DisplaySize.x, io.DisplaySize.y, 1, 0);
        canvas = compute_layout(app, io.DisplaySize.x, io.DisplaySize.y).canvas;
        ++frames;
        if (frames == 1) {
            push_key(SDLK_r, SDL_SCANCODE_R, true);
            push_key(SDLK_r, SDL_SCANCODE_R, false);
            push_motion(700, 300);
            push_button(700, 300, true);
            push_motion(760, 340);
            push_motion(800, 400);
            push_button(800, 400, false);
            push_motion(600, 500);
            push_drop(svg.string());
        }
        if (frames >= 30)
            window.request_close();
        else
            window.request_repaint_after(0.01);
    };
    auto ran = ui_support::run_native_window(options, std::move(hooks));
    std::filesystem::remove(svg);
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_TRUE(canvas);

    const engine::DocumentTab& tab = app.session.tabs[app.session.active];
    const model::Node* page = tab.document->nodes.find(tab.page);
    ASSERT_NE(page, nullptr);
    std::string names;
    for (model::NodeId id : page->children)
        names += tab.document->nodes.find(id)->name + ";";
    ASSERT_EQ(page->children.size(), 2u) << app.status.text << " " << names;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, dx = 0, dy = 0;
    ui::screen_to_page(tab.view, *canvas, 700, 300, x0, y0);
    ui::screen_to_page(tab.view, *canvas, 800, 400, x1, y1);
    ui::screen_to_page(tab.view, *canvas, 600, 500, dx, dy);
    const model::Node* rect = tab.document->nodes.find(page->children[0]);
    ASSERT_TRUE(model::is_kind<model::Rectangle>(rect->kind));
    EXPECT_NEAR(rect->transform.e, x0, 1e-6);
    EXPECT_NEAR(rect->transform.f, y0, 1e-6);
    EXPECT_NEAR(rect->width, x1 - x0, 1e-6);
    EXPECT_NEAR(rect->height, y1 - y0, 1e-6);
    const model::Node* dropped = tab.document->nodes.find(page->children[1]);
    EXPECT_NEAR(dropped->transform.e, dx, 1e-6);
    EXPECT_NEAR(dropped->transform.f, dy, 1e-6);
}

}  // namespace
}  // namespace brendosta::app

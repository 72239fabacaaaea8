// The main menu with a submenu open and the palette with a query, drawn through the window's own path
// under a virtual display, against goldens. A run with PELTO_UPDATE_GOLDENS=1 writes the goldens
// instead; a failing run leaves what it drew beside the test's build folder for a look.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "apps/brendosta/tests/gui/golden_files.h"
#include "apps/brendosta/window_layout.h"
#include "engine/dispatcher.h"
#include "render/codecs/format_decoders.h"
#include "render/codecs/image_decoder.h"
#include "render/codecs/image_encoders.h"
#include "ui-support/native_window.h"
#include "ui/menus/frame_popups.h"
#include "ui/testing/gl_frame.h"

namespace brendosta::app {
namespace {

// A window of 1200 × `height` with an open document, `prepare` run before the first frame, captured after a
// few frames.
std::optional<ui_support::CapturedFrame> capture(
    const std::function<void(ui::AppState&, LayoutState&)>& prepare, int height = 800) {
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    EXPECT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
    LayoutState layout;
    prepare(app, layout);
    std::unique_ptr<ui_support::InterfaceText> text;
    std::optional<ui_support::CapturedFrame> shot;
    std::size_t frames = 0;
    ui_support::WindowOptions options;
    options.maximized = false;
    options.width = 1200;
    options.height = height;
    ui_support::AppHooks hooks;
    hooks.ui_pass = [&](ui_support::WindowControl& window, std::optional<bool>) {
        if (!text) text = std::make_unique<ui_support::InterfaceText>();
        const ImGuiIO& io = ImGui::GetIO();
        draw_window_layout(app, layout, nullptr, window, io.DisplaySize.x, io.DisplaySize.y, 1, 0,
                           text.get());
        ++frames;
        if (auto s = window.take_screenshot()) shot = std::move(*s);
        if (frames == 4) window.request_screenshot();
        if (shot || frames > 60)
            window.request_close();
        else
            window.request_repaint_after(0.01);
    };
    hooks.on_exit = [&] { text.reset(); };
    auto ran = ui_support::run_native_window(options, std::move(hooks));
    EXPECT_TRUE(ran) << ran.error();
    return shot;
}

TEST(MenusWindow, TheFileMenuWithOpenRecent) {
    if (!under_display("MenusWindow.TheFileMenu*", "1600x1000x24", "BRENDOSTA_NO_SYSTEM_FONTS=1")) return;
    auto shot = capture(
        [](ui::AppState& app, LayoutState&) {
            app.session.recent_files = {"/nowhere/Brochure.pelto", "/nowhere/Icons.pelto"};
            ui::set_main_menu_request(app, "File/Open recent");
        },
        960);
    ASSERT_TRUE(shot);
    expect_golden("main_menu_file_open_recent", *shot);
}

TEST(MenusWindow, ThePaletteWithZoomTyped) {
    if (!under_display("MenusWindow.ThePalette*", "1600x1000x24", "BRENDOSTA_NO_SYSTEM_FONTS=1")) return;
    auto shot = capture([](ui::AppState& app, LayoutState&) {
        ui::open_palette(app);
        app.menus.palette.query = "zoom";
    });
    ASSERT_TRUE(shot);
    expect_golden("palette_zoom", *shot);
}

}  // namespace
}  // namespace brendosta::app

namespace brendosta::app {
namespace {

TEST(MenusWindow, TheShortcutsSheet) {
    if (!under_display("MenusWindow.TheShortcutsSheet", "1600x1000x24", "BRENDOSTA_NO_SYSTEM_FONTS=1"))
        return;
    auto shot = capture([](ui::AppState& app, LayoutState& layout) {
        app.shortcuts_shown = true;
        layout.popups.sheet.state.section = 2;
    });
    ASSERT_TRUE(shot);
    expect_golden("shortcuts_sheet_view", *shot);
}

}  // namespace
}  // namespace brendosta::app

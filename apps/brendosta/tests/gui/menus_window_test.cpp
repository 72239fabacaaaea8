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

namespace fs = std::filesystem;

std::optional<ui_support::CapturedFrame> read_png(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto raster = render::codecs::png_decode({bytes.data(), bytes.size()}, render::DecodeLimits{});
    if (!raster) return std::nullopt;
    return ui_support::CapturedFrame{raster->width, raster->height, render::raster_to_rgba(*raster)};
}

void write_png(const fs::path& path, const ui_support::CapturedFrame& f) {
    auto png = render::encode_png_rgba(f.pixels, f.width, f.height, std::nullopt, 9);
    ASSERT_TRUE(png) << png.error();
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

// Channels within 2, at most 0.1 % of the pixels differing.
void expect_golden(const std::string& name, const ui_support::CapturedFrame& drawn) {
    const fs::path golden = fs::path(PELTO_GOLDEN_DIR) / (name + ".png");
    if (std::getenv("PELTO_UPDATE_GOLDENS")) return write_png(golden, drawn);
    auto want = read_png(golden);
    ASSERT_TRUE(want) << golden << " is missing: run the test with PELTO_UPDATE_GOLDENS=1 and look at it";
    const std::size_t differing = ui::testing::pixels_differing(drawn, *want, 2);
    const std::size_t allowed = std::size_t{want->width} * want->height / 1000;
    if (differing > allowed) {
        const fs::path seen = fs::current_path() / "golden-drawn" / (name + ".png");
        write_png(seen, drawn);
        ADD_FAILURE() << name << ": " << differing << " pixels differ from " << golden << " (at most "
                      << allowed << "); what was drawn is in " << seen;
    }
}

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

bool under_display(const char* filter) {
    if (std::getenv("DISPLAY")) return true;
    if (!xvfb_run_present()) {
        ADD_FAILURE() << "xvfb-run is not installed";
        return false;
    }
    EXPECT_EQ(rerun_under_xvfb(filter, "BRENDOSTA_NO_SYSTEM_FONTS=1", "1600x1000x24"), 0);
    return false;
}

TEST(MenusWindow, TheFileMenuWithOpenRecent) {
    if (!under_display("MenusWindow.TheFileMenu*")) return;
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
    if (!under_display("MenusWindow.ThePalette*")) return;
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
    if (!under_display("MenusWindow.TheShortcutsSheet")) return;
    auto shot = capture([](ui::AppState& app, LayoutState& layout) {
        app.shortcuts_shown = true;
        layout.popups.sheet.state.section = 2;
    });
    ASSERT_TRUE(shot);
    expect_golden("shortcuts_sheet_view", *shot);
}

}  // namespace
}  // namespace brendosta::app

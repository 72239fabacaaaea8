// The title bar with five tabs (one unsaved, one whose name is cut) and the unsaved-changes question,
// drawn through the window's own path (GL 3.3 under a virtual display) against goldens. A run with
// PELTO_UPDATE_GOLDENS=1 writes the goldens instead; a failing run leaves what it drew beside the
// test's build folder.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "model/document.h"
#include "render/codecs/format_decoders.h"
#include "render/codecs/image_decoder.h"
#include "render/codecs/image_encoders.h"
#include "ui-support/glyph_hooks.h"
#include "ui/app_state.h"
#include "ui/closing.h"
#include "ui/tab_bar.h"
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

bool under_display(const char* filter) {
    if (std::getenv("DISPLAY")) return true;
    if (!xvfb_run_present()) {
        std::printf("xvfb-run is not installed\n");
        return false;
    }
    const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 ") +
                                (std::getenv("PELTO_UPDATE_GOLDENS") ? "PELTO_UPDATE_GOLDENS=1 " : "") +
                                "xvfb-run -a -s '-screen 0 1600x1000x24' /proc/" +
                                std::to_string(::getpid()) + "/exe --gtest_filter=" + filter + " 2>&1";
    FILE* run = ::popen(command.c_str(), "r");
    if (!run) {
        ADD_FAILURE() << "cannot run xvfb-run";
        return false;
    }
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, run))
        output.append(buffer, n);
    EXPECT_EQ(::pclose(run), 0) << output;
    return false;
}

ui::AppState app_with_tabs(std::vector<std::pair<std::string, bool>> tabs) {
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        engine::DocumentTab tab = engine::new_tab_from_document(model::new_document(tabs[i].first));
        tab.id = 1 + i;
        tab.extra_dirty = tabs[i].second;
        app.session.tabs.push_back(std::move(tab));
    }
    return app;
}

TEST(ShellGolden, TabBarWithFiveTabs) {
    if (!under_display("ShellGolden.TabBar*")) return;
    ui_support::install_text_hooks();
    ui::AppState app = app_with_tabs({{"Plan", false},
                                      {"Draft", true},
                                      {"Quarterly review of the brand illustrations", false},
                                      {"Icons", false},
                                      {"Notes", false}});
    app.session.active = 1;
    auto window = ui::testing::GlFrame::open(900, 40);
    ASSERT_TRUE(window) << "no GL 3.3 context";
    const ui::TabBarContext context;
    const auto pixels = window->frame(1, [&](ui_support::Ui& ui) {
        ui.painter().fill_rect({0, 0, 900, 40}, ui.tokens()[26], 0);
        (void)ui::draw_title_and_tab_bar(app, ui, {0, 0, 900, 40}, context);
    });
    expect_golden("tab_bar_five_tabs", pixels);
}

TEST(ShellGolden, UnsavedChangesQuestion) {
    if (!under_display("ShellGolden.UnsavedChanges*")) return;
    ui_support::install_text_hooks();
    ui::AppState app = app_with_tabs({{"Plan", true}});
    ui::request_quit(app);
    ASSERT_EQ(app.close_flow.state, ui::CloseState::asking);
    const float w = ui::kUnsavedDialogWidth + 2 * ui::kUnsavedDialogPadding;
    auto window =
        ui::testing::GlFrame::open(static_cast<int>(w) + 32, static_cast<int>(ui::kUnsavedDialogHeight) + 32);
    ASSERT_TRUE(window) << "no GL 3.3 context";
    const auto pixels = window->frame(1, [&](ui_support::Ui& ui) {
        ui.painter().fill_rect({0, 0, w + 32, ui::kUnsavedDialogHeight + 32}, ui.tokens()[26], 0);
        ui.allocate(1, 16 + ui::kUnsavedDialogPadding);
        ui.indent(16 + ui::kUnsavedDialogPadding);
        ui::unsaved_dialog_window(app, ui, {16, 16, 16 + w, 16 + ui::kUnsavedDialogHeight});
    });
    expect_golden("unsaved_changes_question", pixels);
    EXPECT_EQ(app.close_flow.state, ui::CloseState::asking);
}

}  // namespace
}  // namespace brendosta::app

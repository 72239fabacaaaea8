// The left side against goldens: the running editor's rail and left panel with the sample's tree
// expanded down to a selected layer, a hidden row and a locked row; and the panel searching its pages
// and layers, drawn through the window's own GL path.

#include <gtest/gtest.h>

#include <thread>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "apps/brendosta/tests/gui/golden_files.h"
#include "base/base64.h"
#include "engine/dispatcher.h"
#include "ui-support/glyph_hooks.h"
#include "ui/panels/layers/left_panel_draw.h"
#include "ui/state/app_state.h"

namespace brendosta::app {
namespace {

// The rail (56) and the left panel (240) at the window's left edge.
constexpr std::uint32_t kLeftSide = 296;

std::optional<ui_support::CapturedFrame> screenshot_left(Connection& c) {
    return screenshot_edge(c, ScreenEdge::left, kLeftSide);
}

TEST(LeftPanelGolden, ExpandedTreeWithHiddenAndLockedRows) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_sample_editor();
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;
    // Subtitle hidden, Star locked, then Dot selected deep in the tree: its ancestors open.
    run(*c, "object.toggleVisible", json::Json{{"ids", ids({7})}});
    run(*c, "object.toggleLock", json::Json{{"ids", ids({10})}});
    run(*c, "select.set", json::Json{{"ids", ids({9})}});
    // The tree follows the selection over a few frames, its scroll eased: the screen taken once it rests.
    settle(*c);
    auto left = screenshot_left(*c);
    ASSERT_TRUE(left);
    expect_golden("left_panel_tree", *left);
    json::Json quit = c->call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(std::chrono::seconds(30)), 0) << editor->stderr_text();
}

TEST(LeftPanelGolden, SearchingPagesAndLayers) {
    if (!std::getenv("DISPLAY")) {
        if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
        EXPECT_EQ(rerun_under_xvfb("LeftPanelGolden.SearchingPagesAndLayers",
                                   std::getenv("PELTO_UPDATE_GOLDENS") ? "PELTO_UPDATE_GOLDENS=1" : ""),
                  0);
        return;
    }
    ui_support::install_text_hooks();
    auto window = ui::testing::GlFrame::open(240, 700);
    ASSERT_TRUE(window) << "no GL 3.3 context";
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    ASSERT_TRUE(engine::execute_command(app.session, "file.open",
                                        json::Json{{"path", std::string(PELTO_EXAMPLES) + "/sample.pelto"}}));
    app.left_panel.page_search_open = true;
    app.left_panel.page_search = "co";
    app.left_panel.layer_search_open = true;
    app.left_panel.layer_search_text = " T ";
    const auto draw = [&](ui_support::Ui& ui) { ui::left_panel(app, ui, {0, 0, 240, 700}); };
    window->frame(1, draw, false);
    expect_golden("left_panel_search", window->frame(1, draw));
}

}  // namespace
}  // namespace brendosta::app

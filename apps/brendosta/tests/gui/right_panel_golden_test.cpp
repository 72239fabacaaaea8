// The right panel against goldens, drawn through the window's own GL path: the top bar over an empty
// Design body, and the Inspect tab of a selected rectangle with its property groups.

#include <gtest/gtest.h>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "apps/brendosta/tests/gui/golden_files.h"
#include "engine/dispatcher.h"
#include "ui-support/glyph_hooks.h"
#include "ui/panels/design/right_panel.h"
#include "ui/state/app_state.h"

namespace brendosta::app {
namespace {

// One app state, opened on the sample document, goes through two golden comparisons in the same
// 240 by 600 window: first as opened, then with a new rectangle and the Inspect tab chosen. The
// draw callback holds that state by reference, so what changes between frames shows in the next
// one.
ui::AppState sample_app() {
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    EXPECT_TRUE(engine::execute_command(app.session, "file.open",
                                        json::Json{{"path", std::string(PELTO_EXAMPLES) + "/sample.pelto"}}));
    return app;
}

TEST(RightPanelGolden, TopBarAndInspectTab) {
    if (!std::getenv("DISPLAY")) {
        if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
        // xvfb-run sets DISPLAY for the child, so the rerun goes past this branch and draws; here
        // only its exit code counts.
        EXPECT_EQ(rerun_under_xvfb("RightPanelGolden.TopBarAndInspectTab",
                                   std::getenv("PELTO_UPDATE_GOLDENS") ? "PELTO_UPDATE_GOLDENS=1" : ""),
                  0);
        return;
    }
    ui_support::install_text_hooks();
    auto window = ui::testing::GlFrame::open(240, 600);
    ASSERT_TRUE(window) << "no GL 3.3 context";
    ui::AppState app = sample_app();
    const auto draw = [&](ui_support::Ui& ui) { ui::right_panel_top_bar(app, ui, {}); };
    // This frame's result is dropped and the golden is compared with the next, when whatever a
    // first draw sets up is in place.
    window->frame(1, draw, false);
    expect_golden("right_panel_top_bar", window->frame(1, draw));

    auto made = engine::execute_command(app.session, "shape.rectangle",
                                        json::Json{{"x", 40}, {"y", 420}, {"width", 120}, {"height", 64}});
    ASSERT_TRUE(made);
    // No select command is sent: the Inspect golden relies on the create command selecting what it
    // made.
    ASSERT_FALSE(app.session.tabs[app.session.active].selection.empty());
    app.right_tab = ui::RightTab::inspect;
    window->frame(1, draw, false);
    expect_golden("right_panel_inspect", window->frame(1, draw));
}

}  // namespace
}  // namespace brendosta::app

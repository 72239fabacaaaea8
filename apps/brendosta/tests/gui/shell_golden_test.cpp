// The title bar with five tabs (one unsaved, one whose name is cut) and the title bar while presenting,
// drawn through the window's own path (GL 3.3 under a virtual display) against goldens. A run with
// PELTO_UPDATE_GOLDENS=1 writes the goldens instead; a failing run leaves what it drew beside the test's
// build folder.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "apps/brendosta/tests/gui/golden_files.h"
#include "model/document.h"
#include "render/codecs/format_decoders.h"
#include "render/codecs/image_decoder.h"
#include "render/codecs/image_encoders.h"
#include "ui-support/glyph_hooks.h"
#include "ui/player/player_state.h"
#include "ui/shell/closing.h"
#include "ui/shell/tab_bar.h"
#include "ui/state/app_state.h"
#include "ui/testing/gl_frame.h"

namespace brendosta::app {
namespace {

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

// The title bar of `app` drawn 900 wide, as the window draws it, against the golden `name`.
void expect_tab_bar_golden(ui::AppState& app, const char* name) {
    auto window = ui::testing::GlFrame::open(900, 40);
    ASSERT_TRUE(window) << "no GL 3.3 context";
    const ui::TabBarContext context;
    const auto pixels = window->frame(1, [&](ui_support::Ui& ui) {
        ui.painter().fill_rect({0, 0, 900, 40}, ui.tokens()[26], 0);
        (void)ui::draw_title_and_tab_bar(app, ui, {0, 0, 900, 40}, context);
    });
    expect_golden(name, pixels);
}

TEST(ShellGolden, TabBarWithFiveTabs) {
    if (!under_display("ShellGolden.TabBarWithFive*")) return;
    ui_support::install_text_hooks();
    ui::AppState app = app_with_tabs({{"Plan", false},
                                      {"Draft", true},
                                      {"Quarterly review of the brand illustrations", false},
                                      {"Icons", false},
                                      {"Notes", false}});
    app.session.active = 1;
    expect_tab_bar_golden(app, "tab_bar_five_tabs");
}

// While presenting, the Present tab after the files is the selected one.
TEST(ShellGolden, TabBarWhilePresenting) {
    if (!under_display("ShellGolden.TabBarWhile*")) return;
    ui_support::install_text_hooks();
    ui::AppState app = app_with_tabs({{"Plan", false}, {"Draft", true}, {"Icons", false}});
    app.session.active = 1;
    app.presenter = std::make_shared<ui::PlayerState>(ui::new_player_state(model::NodeId{}));
    app.presenter->tab_id = 2;
    expect_tab_bar_golden(app, "tab_bar_presenting");
}

}  // namespace
}  // namespace brendosta::app

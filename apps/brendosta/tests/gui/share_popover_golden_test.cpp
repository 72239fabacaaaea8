// Sharing drawn through the window's own path (GL 3.3 under a virtual display) against goldens: the Share
// pop-up of a file shared on the local network with one other person in it (status line, join code and
// its copy buttons, who is here, "Stop sharing", on the pop-up's dark frame), and the Home screen's Online
// section with its rows and a server out of reach.

#include <gtest/gtest.h>

#include "apps/brendosta/tests/gui/golden_files.h"
#include "collab/join_codes.h"
#include "engine/live/live_link_fake.h"
#include "ui-support/glyph_hooks.h"
#include "ui/panels/design/top_bar_menus.h"
#include "ui/panels/home/home_draw.h"
#include "ui/panels/live/share_rows_draw.h"
#include "ui/state/app_state.h"
#include "ui/testing/gl_frame.h"

namespace brendosta::app {
namespace {

TEST(SharePopoverGolden, HostedLocalShareWithItsInviteCode) {
    if (!under_display("SharePopoverGolden.*")) return;
    ui_support::install_text_hooks();
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    app.session.live.link = std::make_shared<engine::FakeLiveLink>();
    engine::LiveEntry& e = app.session.live.local;
    e.state = engine::LiveConnection::live;
    e.connection = engine::ConnectionInfo{.name = "Ann", .role = engine::LiveRole::host};
    e.share = engine::FileSharing{
        .via = engine::ShareVia::local,
        .shared = engine::Shared{.edit = {.id = "e",
                                          .link = collab::local_invite_link(0xC0A80104, 47900, 0xb),
                                          .code = collab::encode_local_join_code(0xC0A80104, 47900, 0xb)}}};
    e.people[2] = {"Bo", {}};
    auto window = ui::testing::GlFrame::open(320, 440);
    ASSERT_TRUE(window) << "no GL 3.3 context";
    ui_support::CapturedFrame pixels;
    for (int i = 0; i < 3; ++i)
        pixels = window->frame(1, [&](ui_support::Ui& ui) {
            ui.painter().fill_rect({0, 0, 320, 440}, ui.tokens()[29], 0);
            ui.move_to({16, 16});
            ui.indent(16);
            // The pop-up's content is 288 wide (300 less its padding).
            const ui::LiveColumn column(ui, 288);
            (void)ui::share_popup_body(ui, app);
        });
    expect_golden("share_popover_local_code", pixels);
}

// The Home screen's Online section with a shared file, a private one and one the server no longer has,
// under the notice of a server out of reach, then the join column.
TEST(SharePopoverGolden, OnlineSectionWithThreeFilesAndAnUnreachableServer) {
    if (!under_display("SharePopoverGolden.*")) return;
    ui_support::install_text_hooks();
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    app.session.live.link = std::make_shared<engine::FakeLiveLink>();
    auto& files = app.session.prefs.online_files;
    files.push_back(
        {.server = "wss://relay.example/", .file = "f1", .name = "Brand kit", .opened = 1700000000});
    files.back().shared =
        engine::Shared{.edit = {.id = "e", .link = "https://relay.example/e", .code = "K7P2QX9MD"}};
    files.push_back(
        {.server = "wss://relay.example/", .file = "f2", .name = "Landing page", .opened = 1690000000});
    files.push_back(
        {.server = "wss://old.example:47900/", .file = "f3", .name = "Poster", .opened = 1680000000});
    files.back().state = engine::OnlineFileState::gone;
    app.session.live.online_problems["wss://old.example:47900/"] = engine::ServerOffline{"timed out"};
    app.home_shown = true;
    app.home_section = ui::HomeSection::online;
    auto window = ui::testing::GlFrame::open(1000, 640);
    ASSERT_TRUE(window) << "no GL 3.3 context";
    ui_support::CapturedFrame pixels;
    for (int i = 0; i < 3; ++i)
        pixels = window->frame(1, [&](ui_support::Ui& ui) { ui::home_screen(app, ui, {0, 0, 1000, 640}); });
    expect_golden("home_online_three_files", pixels);
}

}  // namespace
}  // namespace brendosta::app

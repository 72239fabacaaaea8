// The Home screen in grid view with five recent files, the start cards and the getting-started tips,
// drawn through the window's own path (GL 3.3 under a virtual display) against its golden. The files'
// times are fixed long ago, so that their dates read the same on every run; their facts are read in
// place, so that they are there by the second frame.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include "apps/brendosta/tests/gui/golden_files.h"
#include "ui-support/glyph_hooks.h"
#include "ui/panels/home/home_draw.h"
#include "ui/panels/home/recents_model.h"
#include "ui/state/app_state.h"
#include "ui/testing/gl_frame.h"

namespace brendosta::app {
namespace {

TEST(HomeGolden, GridWithFiveRecentsStartCardsAndTips) {
    if (!under_display("HomeGolden.*")) return;
    ui_support::install_text_hooks();
    const fs::path dir = fs::temp_directory_path() / ("pelto-home-golden-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    // Noon of 2021-03-04 UTC, so the cards say "Edited Mar 4, 2021".
    const auto noon = std::chrono::sys_days{std::chrono::year{2021} / 3 / 4} + std::chrono::hours{12};
    const auto when = fs::file_time_type::clock::now() - (std::chrono::system_clock::now() - noon);
    for (const char* name : {"Mobile app", "Landing page", "Brand kit", "Dashboard", "Onboarding"}) {
        const fs::path p = dir / (std::string(name) + ".pelto");
        std::ofstream(p) << "not an archive";
        fs::last_write_time(p, when);
        app.session.recent_files.push_back(p.string());
    }
    app.home_shown = true;
    app.home_recents = std::make_shared<ui::HomeRecents>();
    app.home_recents->reader.start({}, [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    auto window = ui::testing::GlFrame::open(1200, 900);
    ASSERT_TRUE(window) << "no GL 3.3 context";
    ui_support::CapturedFrame pixels;
    for (int i = 0; i < 3; ++i)
        pixels = window->frame(1, [&](ui_support::Ui& ui) { ui::home_screen(app, ui, {0, 0, 1200, 900}); });
    expect_golden("home_grid_five_recents", pixels);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace brendosta::app

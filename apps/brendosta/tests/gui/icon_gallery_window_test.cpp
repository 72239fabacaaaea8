// The diagnostic icon gallery in the real editor: `ui.set {"iconGallery": true}` covers the window with
// every icon on the surface colour, and switching it off brings the editor back.

#include <gtest/gtest.h>

#include "apps/brendosta/tests/gui/editor_process.h"

namespace brendosta::app {
namespace {

// The share of pixels that are the light surface, token 1.
double white_share(const ui_support::CapturedFrame& f) {
    std::size_t white = 0;
    for (std::size_t i = 0; i + 3 < f.pixels.size(); i += 4)
        if (f.pixels[i] == 255 && f.pixels[i + 1] == 255 && f.pixels[i + 2] == 255) ++white;
    return double(white) / double(f.width * f.height);
}

TEST(IconGalleryWindow, TheFlagShowsEveryIconOverTheWindow) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto",
                                           {{"BRENDOSTA_NO_SYSTEM_FONTS", "1"}});
    ASSERT_TRUE(started);
    auto& c = started.control;
    ASSERT_EQ(c->call("ui.set", json::Json{{"theme", "light"}})["ok"], true);
    settle(*c);
    const auto editor = take_screenshot(*c);
    ASSERT_TRUE(editor);
    ASSERT_EQ(c->call("ui.set", json::Json{{"iconGallery", true}})["ok"], true);
    settle(*c);
    const auto gallery = take_screenshot(*c);
    ASSERT_TRUE(gallery);
    // White but for the icons and their names, unlike the editor's canvas and panels.
    EXPECT_GT(white_share(*gallery), 0.85);
    EXPECT_LT(white_share(*editor), 0.85);
    // The first icon's 32-point drawing sits at (82, 10) in its cell: something is drawn there.
    bool inked = false;
    for (std::uint32_t y = 10; y < 42; ++y)
        for (std::uint32_t x = 82; x < 114; ++x)
            inked = inked || gallery->pixels[(std::size_t(y) * gallery->width + x) * 4] < 200;
    EXPECT_TRUE(inked);
    ASSERT_EQ(c->call("ui.set", json::Json{{"iconGallery", false}})["ok"], true);
    settle(*c);
    const auto back = take_screenshot(*c);
    ASSERT_TRUE(back);
    EXPECT_LT(white_share(*back), 0.85);

    EXPECT_EQ(c->call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(30s), 0) << started.editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app

// The toast's text is drawn from the editor's own glyph atlas: white glyph pixels inside the dark box.

#include <gtest/gtest.h>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "base/base64.h"
#include "render/codecs/format_decoders.h"

namespace brendosta::app {
namespace {

struct BoxPixels {
    std::size_t dark = 0, light = 0;
};

// Dark box pixels and light text pixels in the bottom fifth of the screenshot.
std::optional<BoxPixels> toast_pixels(Connection& c) {
    auto shot = take_screenshot(c);
    if (!shot) return std::nullopt;
    const std::vector<std::uint8_t>& rgba = shot->pixels;
    BoxPixels out;
    const std::uint32_t w = shot->width, h = shot->height;
    // Above the bottom toolbar and the help button, whose icons share the toast's dark.
    for (std::uint32_t y = h - h / 5; y + 72 < h; ++y) {
        bool in_box = false;
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t* p = rgba.data() + (std::size_t{y} * w + x) * 4;
            const bool dark = p[0] == 0x1E && p[1] == 0x1E && p[2] == 0x1E;
            if (dark) {
                ++out.dark;
                in_box = true;
            } else if (in_box && p[0] > 200 && p[1] > 200 && p[2] > 200) {
                ++out.light;
            }
        }
    }
    return out;
}

TEST(ToastText, TheStatusMessageShowsInTheToast) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto editor =
        start_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto", {{"BRENDOSTA_NO_SYSTEM_FONTS", "1"}});
    ASSERT_TRUE(editor);
    auto port = editor->port();
    ASSERT_TRUE(port) << editor->stderr_text();
    auto c = connect_control(*port);
    ASSERT_TRUE(c);
    auto before = toast_pixels(*c);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->dark, 0u);

    json::Json invoked = c->call("ui.menu.invoke", json::Json{{"id", "select.area"}});
    std::optional<BoxPixels> after;
    (void)wait_until("the toast's text", [&] {
        after = toast_pixels(*c);
        return after && after->dark > 0;
    });
    ASSERT_TRUE(after);
    EXPECT_GT(after->dark, 1000u) << invoked.dump();
    EXPECT_GT(after->light, 20u);

    json::Json quit = c->call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app

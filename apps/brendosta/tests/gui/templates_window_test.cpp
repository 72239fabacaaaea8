// Every starter template opened through the control port shows its first page on the canvas, not the
// bare page background of an empty file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "base/base64.h"
#include "json/value.h"
#include "render/codecs/format_decoders.h"

namespace brendosta::app {
namespace {

using Picture = ui_support::CapturedFrame;

// The share of pixels in the middle of the window (where the canvas is) that differ clearly between
// the two pictures.
double changed_share(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return 1;
    std::size_t changed = 0, total = 0;
    for (std::uint32_t y = a.height / 5; y < a.height * 4 / 5; ++y)
        for (std::uint32_t x = a.width * 3 / 10; x < a.width * 7 / 10; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 4;
            int d = 0;
            for (int k = 0; k < 3; ++k)
                d = std::max(d, std::abs(int(a.pixels[i + k]) - int(b.pixels[i + k])));
            changed += d > 24;
            ++total;
        }
    return total ? static_cast<double>(changed) / static_cast<double>(total) : 0;
}

TEST(TemplatesWindow, EveryTemplateShowsItsFirstPage) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started =
        start_controlled_editor("", {{"BRENDOSTA_NO_SYSTEM_FONTS", "1"}}, "-screen 0 1600x1000x24");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;
    json::Json blank =
        c->call("engine.execute", json::Json{{"command", "file.new"}, {"params", json::Json::object()}});
    ASSERT_EQ(blank["ok"], true) << blank.dump();
    settle(*c);
    auto empty = take_screenshot(*c);
    ASSERT_TRUE(empty);
    for (const char* id : {"mobile-app", "landing-page", "dashboard", "design-system", "wireframe-kit",
                           "social-posts", "slides", "icon-set"}) {
        json::Json opened = c->call("engine.execute", json::Json{{"command", "file.newFromTemplate"},
                                                                 {"params", json::Json{{"template", id}}}});
        ASSERT_EQ(opened["ok"], true) << id << ": " << opened.dump();
        // The canvas draws on its own thread: the page shows within a few frames.
        double share = 0;
        (void)wait_until("the template's page drawn", [&] {
            auto shot = take_screenshot(*c);
            share = shot ? changed_share(*empty, *shot) : 0;
            return share >= 0.03;
        });
        EXPECT_GE(share, 0.03) << id;
    }
    json::Json quit = c->call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app

// Extra windows of the real editor, driven through the control server: a tab moved into a window of its
// own, a file opened there joining it, both windows captured and compared with a golden.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "apps/brendosta/tests/gui/golden_files.h"
#include "json/value.h"

namespace brendosta::app {
namespace {

// Looks the window up by its id, not its place in the list. An unknown id gives the one entry "no
// window", so a failed comparison prints that instead of an empty list.
std::vector<std::string> files_of(const json::Json& list, std::uint64_t window) {
    for (const json::Json& w : list)
        if (w["id"] == window) return w["files"].get<std::vector<std::string>>();
    return {"no window"};
}

// The two captures side by side on the editor's grey, the taller one's height.
ui_support::CapturedFrame side_by_side(const ui_support::CapturedFrame& a,
                                       const ui_support::CapturedFrame& b) {
    ui_support::CapturedFrame out{a.width + b.width, std::max(a.height, b.height), {}};
    // Four bytes a pixel, each set to 230, the fourth included. The fill stays visible only below
    // the shorter capture, since the two widths together span the whole picture.
    out.pixels.assign(std::size_t{4} * out.width * out.height, 230);
    // Copies row by row, because a row of the result is longer than a row of either capture. With
    // captures 1280 and 800 wide the result is 2080 wide, so row 2 of the second one starts at
    // byte 4 * (2 * 2080 + 1280) = 21760.
    auto copy = [&](const ui_support::CapturedFrame& f, std::uint32_t x0) {
        for (std::uint32_t y = 0; y < f.height; ++y)
            std::copy_n(f.pixels.begin() + std::ptrdiff_t{4} * y * f.width, std::size_t{4} * f.width,
                        out.pixels.begin() + std::ptrdiff_t{4} * (std::size_t{y} * out.width + x0));
    };
    copy(a, 0);
    copy(b, a.width);
    return out;
}

// The steps build on each other: each request changes the windows that the next listing is checked
// against, so a new step in the middle shifts the expected files and counts after it.
TEST(ExtraWindows, TwoWindowsShowTheirOwnTabs) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(started);
    // Both names refer into `started`, which must live to the end of the test: destroying it ends
    // the editor.
    auto& editor = started.editor;
    auto& c = started.control;

    json::Json fresh =
        c->call("engine.execute", json::Json{{"command", "file.new"}, {"params", json::Json::object()}});
    ASSERT_EQ(fresh["ok"], true) << fresh.dump();
    json::Json list = c->call("window.list", json::Json::object())["result"];
    ASSERT_EQ(list.size(), 1u) << list.dump();
    // The order matters below: both[0] is the file at index 0, which moves out, and both[1] the
    // one that stays.
    const std::vector<std::string> both = files_of(list, 0);
    ASSERT_EQ(both.size(), 2u) << list.dump();

    // The first file moves into window 1; the main window keeps the new one.
    json::Json made = c->call("window.new", json::Json{{"index", 0}});
    ASSERT_EQ(made["ok"], true) << made.dump();
    EXPECT_EQ(made["result"]["window"], 1);
    // Two files are open, so 0 and 1 are the valid indices and 2 is the first one refused. The
    // listing that follows also shows that the refusal opened no window.
    json::Json refused = c->call("window.new", json::Json{{"index", 2}});
    EXPECT_EQ(refused["error"], "no open file 2") << refused.dump();
    list = c->call("window.list", json::Json::object())["result"];
    ASSERT_EQ(list.size(), 2u) << list.dump();
    EXPECT_EQ(files_of(list, 0), std::vector<std::string>{both[1]});
    EXPECT_EQ(files_of(list, 1), std::vector<std::string>{both[0]});
    EXPECT_EQ(list[1]["focused"], true) << list.dump();
    EXPECT_EQ(list[1]["title"], both[0]) << list.dump();

    // Both windows are on screen: each answers its own capture.
    auto main_shot = c->call("ui.screenshot", json::Json{{"window", 0}});
    auto extra_shot = c->call("ui.screenshot", json::Json{{"window", 1}});
    ASSERT_EQ(main_shot["ok"], true) << main_shot.dump();
    ASSERT_EQ(extra_shot["ok"], true) << extra_shot.dump();
    const auto main_pixels = screenshot_pixels(main_shot["result"]);
    const auto extra_pixels = screenshot_pixels(extra_shot["result"]);
    ASSERT_TRUE(main_pixels && extra_pixels);
    EXPECT_GE(extra_pixels->width, 800u);
    EXPECT_GE(extra_pixels->height, 500u);
    // Compared while each window still holds one tab; the file opened next would change what
    // window 1 shows.
    expect_golden("extra_windows_two_tabs", side_by_side(*main_pixels, *extra_pixels), 0.01);

    // A file opened from window 1 joins it.
    json::Json opened =
        c->call("engine.execute",
                json::Json{{"command", "file.new"}, {"params", json::Json::object()}, {"window", 1}});
    ASSERT_EQ(opened["ok"], true) << opened.dump();
    list = c->call("window.list", json::Json::object())["result"];
    EXPECT_EQ(files_of(list, 0).size(), 1u) << list.dump();
    EXPECT_EQ(files_of(list, 1).size(), 2u) << list.dump();

    EXPECT_EQ(c->call("window.focus", json::Json{{"id", 9}})["error"], "no window 9");
    EXPECT_EQ(c->call("window.focus", json::Json{{"id", 0}})["result"], (json::Json{{"focused", 0}}));

    json::Json quit = c->call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    // A wait that runs out gives no value, which differs from 0 and fails here. By then the report
    // on the editor's threads has been added to the standard error printed with the failure.
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

// Closing the main window's last file while another window is open: that window takes the main
// window's place, with its file, and its own native window goes.
TEST(ExtraWindows, TheExtraWindowTakesTheMainWindowsPlaceWhenItsLastFileCloses) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;

    ASSERT_EQ(c->call("engine.execute",
                      json::Json{{"command", "file.new"}, {"params", json::Json::object()}})["ok"],
              true);
    json::Json list = c->call("window.list", json::Json::object())["result"];
    const std::vector<std::string> both = files_of(list, 0);
    ASSERT_EQ(both.size(), 2u) << list.dump();
    ASSERT_EQ(c->call("window.new", json::Json{{"index", 0}})["result"]["window"], 1);
    // The index counts open files across windows: after both[0] moved to window 1, both[1] is
    // still file 1 and is the main window's only file.
    json::Json closed =
        c->call("engine.execute",
                json::Json{{"command", "file.close"}, {"params", json::Json{{"index", 1}, {"force", true}}}});
    ASSERT_EQ(closed["ok"], true) << closed.dump();
    // Polled, since the command's answer alone doesn't show that the window is gone. Each try
    // overwrites `list`, so the checks below see the last answer.
    EXPECT_TRUE(wait_until("one window left", [&] {
        list = c->call("window.list", json::Json::object())["result"];
        return list.size() == 1;
    }));
    ASSERT_EQ(list.size(), 1u) << list.dump();
    EXPECT_EQ(files_of(list, 0), std::vector<std::string>{both[0]});
    // The remaining window now answers to id 0, so its former id 1 must be unknown.
    EXPECT_EQ(c->call("window.focus", json::Json{{"id", 1}})["error"], "no window 1");
    EXPECT_EQ(c->call("ui.screenshot", json::Json{{"window", 0}})["ok"], true);

    json::Json quit = c->call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app

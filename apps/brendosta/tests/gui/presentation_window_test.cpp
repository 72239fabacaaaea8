// The presentation in the real editor, driven through the control server: Present opens a window of its
// own beside the main window, which stays usable; the fitted frame stays clear of the bottom bar; Escape
// and the toolbar's Close end it there.

#include <gtest/gtest.h>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "json/value.h"

namespace brendosta::app {
namespace {

json::Json inspect(Connection& c) {
    json::Json report = c.call("ui.inspect", json::Json::object());
    EXPECT_EQ(report["ok"], true) << report.dump();
    return report["result"];
}

std::optional<json::Json> presentation_window(Connection& c) {
    const json::Json list = c.call("window.list", json::Json::object())["result"];
    for (const json::Json& w : list)
        if (w.contains("tool") && w["tool"] == "presentation") return w;
    return std::nullopt;
}

void input(Connection& c, const json::Json& window, json::Json events) {
    json::Json sent = c.call("ui.input", json::Json{{"window", window["id"]}, {"events", std::move(events)}});
    ASSERT_EQ(sent["ok"], true) << sent.dump();
}

void click(Connection& c, const json::Json& window, double x, double y) {
    const json::Json at = json::Json::array({x, y});
    input(c, window, json::Json::array({json::Json{{"move", at}}}));
    input(c, window, json::Json::array({json::Json{{"down", at}}, json::Json{{"up", at}}}));
}

bool red(const ui_support::CapturedFrame& f, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* px = &f.pixels[(std::size_t(y) * f.width + x) * 4];
    return px[0] > 200 && px[1] < 60 && px[2] < 60;
}

TEST(PresentationWindow, PlaysInAWindowOfItsOwnUntilEscapeOrClose) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_sample_editor();
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;
    // A phone-sized screen, red so that its pixels can be told from the bar's.
    const std::uint64_t screen =
        created(run(*c, "node.create",
                    json::Json{{"type", "frame"},
                               {"x", -4000},
                               {"y", 0},
                               {"width", 390},
                               {"height", 844},
                               {"props", json::Json{{"name", "Sign in"}, {"fill", "#FF0000"}}}}));
    ASSERT_NE(screen, 0u);
    json::Json presented = c->call(
        "engine.execute",
        json::Json{{"command", "proto.present"}, {"params", json::Json{{"start", json::json_uint(screen)}}}});
    ASSERT_EQ(presented["ok"], true) << presented.dump();
    std::optional<json::Json> window;
    ASSERT_TRUE(wait_until("the presentation's window",
                           [&] { return (window = presentation_window(*c)).has_value(); }));
    EXPECT_EQ((*window)["title"], "Present");
    EXPECT_EQ((*window)["owner"], 0);
    settle(*c);

    // Drawn in its own window: the frame's red, and nothing of it under the bottom bar, which stands
    // 18 points above the window's edge and is 34 high.
    json::Json shot = c->call("ui.screenshot", json::Json{{"window", (*window)["id"]}});
    ASSERT_EQ(shot["ok"], true) << shot.dump();
    const auto drawn = screenshot_pixels(shot["result"]);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(json::Json::array({drawn->width, drawn->height}), (*window)["size"]);
    ASSERT_GT(drawn->height, 100u);
    std::uint32_t lowest_red = 0;
    for (std::uint32_t y = 0; y < drawn->height; ++y)
        for (std::uint32_t x = 0; x < drawn->width; x += 2)
            if (red(*drawn, x, y)) lowest_red = y;
    EXPECT_GT(lowest_red, drawn->height / 2) << "the frame is drawn";
    EXPECT_LT(lowest_red, drawn->height - 18 - 34) << "the bottom bar covers the fitted frame";

    // The main window stays the editor's: its Home tab still answers, with the presentation playing on.
    const json::Json main = json::Json{{"id", 0}};
    click(*c, main, 30, 20);
    EXPECT_TRUE(wait_until("Home in the main window", [&] { return inspect(*c)["home"] == true; }));
    EXPECT_TRUE(presentation_window(*c));
    EXPECT_EQ(inspect(*c)["presenting"], true);

    // Escape in the presentation's window ends it.
    input(*c, *window, json::Json::array({json::Json{{"key", "Escape"}}}));
    EXPECT_TRUE(wait_until("the window to close", [&] { return !presentation_window(*c); }));
    EXPECT_TRUE(inspect(*c)["presenter"].is_null());

    // So does its toolbar's Close, the rightmost button of the bar along its top.
    presented = c->call(
        "engine.execute",
        json::Json{{"command", "proto.present"}, {"params", json::Json{{"start", json::json_uint(screen)}}}});
    ASSERT_EQ(presented["ok"], true) << presented.dump();
    ASSERT_TRUE(wait_until("the presentation's window",
                           [&] { return (window = presentation_window(*c)).has_value(); }));
    settle(*c);
    const double width = (*window)["size"][0].get<double>();
    click(*c, *window, width - 8 - 10, 20);
    EXPECT_TRUE(wait_until("the window to close", [&] { return !presentation_window(*c); }));
    EXPECT_TRUE(inspect(*c)["presenter"].is_null());

    EXPECT_EQ(c->call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app

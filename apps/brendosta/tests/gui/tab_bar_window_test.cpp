// The title bar's tabs in the real window: a click on a tab's name makes its file the current one, Home
// takes the window until a tab is clicked again, and a click on a tab's close area closes that file. The
// presentation's tab stays while it plays in its own window: Home leaves it playing and the tab's close
// area ends it. Under the editor's own frame the bar holds the window's buttons.

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "json/value.h"
#include "ui/shell/tabs.h"

namespace brendosta::app {
namespace {

json::Json inspect(Connection& c) {
    json::Json report = c.call("ui.inspect", json::Json::object());
    EXPECT_EQ(report["ok"], true) << report.dump();
    return report["result"];
}

// Polls the report until `done` holds (the click takes a frame or two to run its command).
::testing::AssertionResult wait_for(Connection& c, const std::function<bool(const json::Json&)>& done) {
    return wait_until("the report to change", [&] { return done(inspect(c)); });
}

void click(Connection& c, double x, double y) {
    for (const char* step : {"move", "down", "up"}) {
        json::Json events = json::Json::array({json::Json{{step, json::Json::array({x, y})}}});
        ASSERT_EQ(c.call("ui.input", json::Json{{"events", events}})["ok"], true) << step;
    }
}

TEST(TabBarWindow, ClickingATabMakesItsFileCurrentAndItsCloseAreaClosesIt) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;
    json::Json fresh =
        c->call("engine.execute", json::Json{{"command", "file.new"}, {"params", json::Json::object()}});
    ASSERT_EQ(fresh["ok"], true) << fresh.dump();
    json::Json report = inspect(*c);
    ASSERT_EQ(report["tabs"].size(), 2u) << report.dump();
    const std::string first = report["tabs"][0]["name"].get<std::string>();
    const std::string second = report["tabs"][1]["name"].get<std::string>();
    ASSERT_EQ(report["status"]["document"], second);

    // Where the bar puts the two tabs (neither is live or changed).
    ui::TabBarInput in;
    in.bar = {0, 0, 1000, 40};
    in.widths = {ui::tab_width(first, false, false), ui::tab_width(second, false, false)};
    in.active = 1;
    const ui::TabBarLayout bar = ui::layout_tab_bar(in);
    ASSERT_EQ(bar.tabs.size(), 2u);
    const auto name_of = [&](std::size_t i) { return bar.tabs[i].x0 + 40; };
    const auto document_is = [&](const std::string& name) {
        return [name](const json::Json& r) { return r["status"]["document"] == name && r["home"] == false; };
    };

    click(*c, name_of(0), 20);
    EXPECT_TRUE(wait_for(*c, document_is(first))) << inspect(*c).dump();
    click(*c, name_of(1), 20);
    EXPECT_TRUE(wait_for(*c, document_is(second))) << inspect(*c).dump();

    // Home covers the file until a tab is clicked.
    click(*c, (bar.home.x0 + bar.home.x1) / 2, 20);
    EXPECT_TRUE(wait_for(*c, [](const json::Json& r) { return r["home"] == true; })) << inspect(*c).dump();
    click(*c, name_of(0), 20);
    EXPECT_TRUE(wait_for(*c, document_is(first))) << inspect(*c).dump();

    // The second file has no changes: its close area closes it at once, and the first stays current.
    click(*c, bar.tabs[1].x1 - ui::kTabCloseWidth / 2, 20);
    EXPECT_TRUE(wait_for(*c, [](const json::Json& r) { return r["tabs"].size() == 1; }))
        << inspect(*c).dump();
    EXPECT_EQ(inspect(*c)["status"]["document"], first);

    EXPECT_EQ(c->call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

TEST(TabBarWindow, HomeLeavesThePresentationPlayingAndItsTabEndsIt) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;
    json::Json made = c->call("engine.execute",
                              json::Json{{"command", "node.create"},
                                         {"params", {{"type", "frame"}, {"width", 200}, {"height", 120}}}});
    ASSERT_EQ(made["ok"], true) << made.dump();
    json::Json present =
        c->call("engine.execute", json::Json{{"command", "proto.present"}, {"params", json::Json::object()}});
    ASSERT_EQ(present["ok"], true) << present.dump();
    ASSERT_TRUE(wait_for(*c, [](const json::Json& r) { return r["presenting"] == true; }))
        << inspect(*c).dump();

    json::Json report = inspect(*c);
    ui::TabBarInput in;
    in.bar = {0, 0, 1000, 40};
    in.widths = {ui::tab_width(report["tabs"][0]["name"].get<std::string>(), false,
                               report["status"]["dirty"] == true)};
    in.active = 0;
    in.presentation = true;
    const ui::TabBarLayout bar = ui::layout_tab_bar(in);
    ASSERT_TRUE(bar.presentation_tab);

    // The presentation plays in a window of its own: Home in the main window leaves it playing there,
    // and the Present tab brings that window forward.
    click(*c, (bar.home.x0 + bar.home.x1) / 2, 20);
    EXPECT_TRUE(wait_for(*c, [](const json::Json& r) {
        return r["home"] == true && r["presenting"] == true && !r["presenter"].is_null();
    })) << inspect(*c).dump();
    click(*c, bar.presentation_tab->x0 + 40, 20);
    EXPECT_TRUE(wait_for(*c, [](const json::Json& r) {
        return r["home"] == true && r["presenting"] == true;
    })) << inspect(*c).dump();
    // Its close area ends it.
    click(*c, bar.presentation_tab->x1 - ui::kTabCloseWidth / 2, 20);
    EXPECT_TRUE(wait_for(*c, [](const json::Json& r) {
        return r["presenting"] == false && r["presenter"].is_null();
    })) << inspect(*c).dump();

    EXPECT_EQ(c->call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

TEST(TabBarWindow, UnderTheOwnFrameTheBarsCloseButtonEndsTheEditor) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto",
                                           {{"BRENDOSTA_CHROME", "custom"}});
    ASSERT_TRUE(started);
    auto& c = started.control;
    const auto shot = take_screenshot(*c);
    ASSERT_TRUE(shot);
    ASSERT_GT(shot->width, 3 * ui::kWindowButtonWidth);
    // Minimise, maximise and close sit at the bar's right end; nothing is unsaved, so close quits.
    click(*c, static_cast<double>(shot->width) - ui::kWindowButtonWidth / 2, 20);
    EXPECT_EQ(started.editor->wait_exit(30s), 0) << started.editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app

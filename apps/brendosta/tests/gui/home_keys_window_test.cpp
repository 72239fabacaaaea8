// Keys in a main window that shows Home while its only file is in another window: they reach no file,
// and the other window's file is left as it was. Sent to that window, the same key acts there.

#include <gtest/gtest.h>

#include "apps/brendosta/tests/gui/editor_process.h"

namespace brendosta::app {
namespace {

TEST(HomeKeysWindow, KeysOnHomeNeverReachAnotherWindowsFile) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor("");
    ASSERT_TRUE(started);
    auto& c = started.control;
    const json::Json made =
        c->call("window.new", json::Json{{"path", std::string(PELTO_EXAMPLES) + "/sample.pelto"}});
    ASSERT_EQ(made["ok"], true) << made.dump();
    const json::Json extra = made["result"]["window"];
    settle(*c);
    const auto report = [&](const json::Json& window) {
        return c->call("ui.inspect", json::Json{{"window", window}})["result"];
    };
    // The main window keeps no file of its own: it shows Home.
    ASSERT_TRUE(report(0)["windows"][0]["files"].empty()) << report(0).dump();
    const json::Json selected =
        c->call("engine.execute",
                json::Json{{"window", extra}, {"command", "select.all"}, {"params", json::Json::object()}});
    ASSERT_EQ(selected["ok"], true) << selected.dump();
    ASSERT_EQ(report(extra)["status"]["dirty"], false);

    // Delete in the main window: nothing of the other window's file goes.
    // (The window the control server targets by default is the focused one: the main window is named.)
    c->call("ui.key", json::Json{{"window", 0}, {"key", "Delete"}});
    settle(*c);
    EXPECT_EQ(report(extra)["status"]["dirty"], false) << report(extra).dump();
    // In its own window the key deletes the selection.
    const json::Json there = c->call("ui.key", json::Json{{"window", extra}, {"key", "Delete"}});
    EXPECT_EQ(there["ok"], true) << there.dump();
    settle(*c);
    EXPECT_EQ(report(extra)["status"]["dirty"], true) << report(extra).dump();

    EXPECT_EQ(c->call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(30s), 0) << started.editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app

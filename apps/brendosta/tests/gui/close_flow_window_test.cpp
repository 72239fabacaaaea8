// Closing a tab in the real editor: with unsaved changes the close asks (the question shows over the
// frame and the tab stays, its changes kept); without them the tab closes at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "json/value.h"
#include "platform/tcp.h"

namespace brendosta::app {
namespace {

TEST(CloseFlowWindow, AnUnsavedTabIsAskedAboutAndASavedOneClosesAtOnce) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;

    auto files = [&] {
        json::Json list = c->call("window.list", json::Json::object());
        return list["result"][0]["files"].size();
    };
    ASSERT_EQ(files(), 1u);
    json::Json made = c->call("engine.execute",
                              json::Json{{"command", "node.create"},
                                         {"params", {{"type", "rectangle"}, {"width", 10}, {"height", 10}}}});
    ASSERT_EQ(made["ok"], true) << made.dump();
    json::Json closed = c->call("ui.key", json::Json{{"key", "W"}, {"ctrl", true}});
    ASSERT_EQ(closed["ok"], true) << closed.dump();
    EXPECT_EQ(closed["result"]["command"], "file.close");
    // Asked, not closed: the tab and its change are there, and the refusal is not put up as an error.
    EXPECT_EQ(files(), 1u);
    json::Json ui = c->call("ui.inspect", json::Json::object());
    ASSERT_EQ(ui["ok"], true) << ui.dump();
    EXPECT_EQ(ui["result"]["status"]["dirty"], true) << ui.dump();
    const json::Json& error = ui["result"]["lastError"];
    EXPECT_TRUE(error.is_null() || error.get<std::string>().find("file.close") == std::string::npos)
        << ui.dump();

    // A new, unchanged file closes at once.
    json::Json fresh =
        c->call("engine.execute", json::Json{{"command", "file.new"}, {"params", json::Json::object()}});
    ASSERT_EQ(fresh["ok"], true) << fresh.dump();
    ASSERT_EQ(files(), 2u);
    c->call("ui.key", json::Json{{"key", "W"}, {"ctrl", true}});
    EXPECT_EQ(files(), 1u);

    json::Json quit = c->call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app

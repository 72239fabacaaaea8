// The editor driven through its control port in a virtual display: a change made with engine.execute
// shows in the window's screenshot, and app.quit ends the program.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "base/base64.h"
#include "json/print.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "mcp/attach.h"
#include "platform/tcp.h"
#include "render/codecs/format_decoders.h"

namespace brendosta::app {
namespace {

// The share of pixels that are clearly red.
double red_share(const json::Json& screenshot) {
    auto shot = screenshot_pixels(screenshot);
    if (!shot) return -1;
    const std::vector<std::uint8_t>& rgba = shot->pixels;
    std::size_t red = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (rgba[i] > 200 && rgba[i + 1] < 60 && rgba[i + 2] < 60) ++red;
    return static_cast<double>(red) / static_cast<double>(rgba.size() / 4);
}

TEST(EditorControl, ScriptedEditShowsInTheScreenshotAndQuitEndsTheEditor) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto editor = start_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(editor);
    auto port = editor->port();
    ASSERT_TRUE(port) << editor->stderr_text();
    EXPECT_NE(*port, 0);
    auto address = platform::resolve_tcp_address("127.0.0.1:" + std::to_string(*port));
    ASSERT_TRUE(address && !address->empty());
    auto stream = platform::TcpStream::connect(address->front(), 5000ms);
    ASSERT_TRUE(stream);
    (void)stream->set_receive_timeout(90s);
    Connection c{std::move(*stream), {}};

    json::Json report = c.call("document.inspect", json::Json{{"depth", 1}});
    ASSERT_EQ(report["ok"], true) << report.dump();
    const json::Json& page = report["result"]["pages"][0];
    ASSERT_FALSE(page["children"].empty()) << report.dump();
    const json::Json frame_id = page["children"][0]["id"];

    json::Json before = c.call("ui.screenshot", json::Json::object());
    ASSERT_EQ(before["ok"], true) << before.dump();
    EXPECT_LT(red_share(before["result"]), 0.05);

    json::Json set = c.call(
        "engine.execute",
        json::Json{{"command", "node.set"}, {"params", {{"ids", {frame_id}}, {"fills", {"#FF0000"}}}}});
    ASSERT_EQ(set["ok"], true) << set.dump();

    // The canvas draws on its own thread: the change shows within a few frames.
    double share = 0;
    (void)wait_until("the red rectangle drawn", [&] {
        json::Json after = c.call("ui.screenshot", json::Json::object());
        share = after["ok"] == true ? red_share(after["result"]) : 0;
        return share >= 0.2;
    });
    EXPECT_GE(share, 0.2);

    // The MCP server's attach client on a second connection sees the same window.
    auto attached = mcp::AttachBackend::open("127.0.0.1:" + std::to_string(*port));
    ASSERT_TRUE(attached) << attached.error();
    auto png = (*attached)->capture_front_window();
    ASSERT_TRUE(png) << png.error();
    EXPECT_TRUE(png->starts_with("\x89PNG"));
    auto windows = (*attached)->call("window.list", json::Json::object());
    ASSERT_TRUE(windows) << windows.error();
    EXPECT_EQ((*windows)[0]["title"], "Sample \u2022");  // the edit left unsaved changes

    json::Json quit = c.call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

// The processes of process group `group` that still run (zombies, their files closed, do not count).
int running_in_group(pid_t group) {
    int running = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(e.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t ppid = 0, pgrp = 0;
        rest >> state >> ppid >> pgrp;
        if (pgrp == group && state != 'Z') ++running;
    }
    return running;
}

// A test that ends with the editor still running (a failed assertion, say) ends it with its display: a
// survivor would keep the test runner's output open and hold up the whole run.
TEST(EditorControl, AnEditorLeftRunningEndsWithItsDisplay) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto editor = start_editor("");
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->port()) << editor->stderr_text();
    const pid_t group = editor->pid;
    ASSERT_GE(running_in_group(group), 3);  // xvfb-run, the display and the editor
    editor.reset();
    (void)wait_until("the editor's group to end", [&] { return running_in_group(group) == 0; });
    EXPECT_EQ(running_in_group(group), 0);
}

}  // namespace
}  // namespace brendosta::app

// The editor driven through its control port in a virtual display: a change made with engine.execute
// shows in the window's screenshot, and app.quit ends the program.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>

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

// A white page of one large grey rectangle (id 2) under `small` little squares along its top, written
// to `path`: enough layers that the canvas takes many frames to draw the page again.
void write_slow_page(const std::filesystem::path& path, int small) {
    std::ostringstream nodes;
    auto rect = [&](int id, double x, double y, double w, double h, const char* colour) {
        nodes << ",\"" << id << "\":{\"id\":" << id << ",\"type\":\"rectangle\",\"name\":\"R\",\"parent\":1,"
              << "\"width\":" << w << ",\"height\":" << h << ",\"transform\":[1,0,0,1," << x << "," << y
              << "],"
              << "\"fills\":[{\"type\":\"solid\",\"blend\":\"normal\",\"opacity\":1.0,\"visible\":true,"
              << "\"color\":" << colour << "}]}";
    };
    std::ostringstream children;
    children << 2;
    rect(2, 0, 0, 1000, 700, "{\"r\":0.5,\"g\":0.5,\"b\":0.5,\"a\":1.0}");
    for (int i = 0; i < small; ++i) {
        children << "," << i + 3;
        rect(i + 3, (i % 500) * 2.0, (i / 500) * 2.0, 1.5, 1.5, "{\"r\":0.1,\"g\":0.2,\"b\":0.9,\"a\":1.0}");
    }
    std::ofstream out(path);
    out << "{\"comments\":[],\"current_page\":1,\"document_colors\":[],\"format\":\"pelto\","
        << "\"imageIndex\":[],\"name\":\"Slow\",\"next_id\":" << small + 3 << ",\"pages\":[1],"
        << "\"styles\":[],\"variables\":{\"collections\":[],\"variables\":[]},\"version\":1,"
        << "\"nodes\":{\"1\":{\"id\":1,\"type\":\"page\",\"name\":\"Page 1\",\"width\":0.0,\"height\":0.0,"
        << "\"children\":[" << children.str() << "],\"flows\":[],\"guides\":[],"
        << "\"background\":{\"r\":1.0,\"g\":1.0,\"b\":1.0,\"a\":1.0}}" << nodes.str() << "}}";
}

// A page of `small` squares in a temporary folder (removed with it), opened by an editor under control.
struct SlowPageEditor {
    std::filesystem::path folder;
    ControlledEditor e;
    SlowPageEditor() = default;
    SlowPageEditor(SlowPageEditor&& o) noexcept : folder(std::exchange(o.folder, {})), e(std::move(o.e)) {}
    ~SlowPageEditor() {
        e = {};
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
};

std::optional<SlowPageEditor> start_slow_page_editor(const char* name, const char* file, int small) {
    std::string folder = (std::filesystem::temp_directory_path() / name).string();
    if (!::mkdtemp(folder.data())) return std::nullopt;
    SlowPageEditor out;
    out.folder = folder;
    write_slow_page(out.folder / file, small);
    out.e = start_controlled_editor((out.folder / file).string());
    return out;
}

// Edits are answered as soon as they ran, before the canvas has drawn them; a screenshot asked for right
// after one still shows it, on a page that the canvas takes many frames to draw.
TEST(EditorControl, AScreenshotRightAfterAnEditShowsIt) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto page = start_slow_page_editor("pelto-slow-page-XXXXXX", "slow.json", 8000);
    ASSERT_TRUE(page && page->e);
    ControlledEditor& e = page->e;
    Connection& c = *e.control;
    EXPECT_TRUE(wait_until("the refined page", [&] {
        const json::Json state = c.call("ui.inspect", json::Json::object());
        return state["result"]["canvas"]["quality"] == "refined";
    }));
    const json::Json before = c.call("ui.screenshot", json::Json::object());
    ASSERT_EQ(before["ok"], true) << before.dump();
    EXPECT_LT(red_share(before["result"]), 0.05);
    for (const char* fill : {"#FF0000", "#808080", "#FF0000"}) {
        json::Json set =
            c.call("engine.execute",
                   json::Json{{"command", "node.set"}, {"params", {{"ids", ids({2})}, {"fills", {fill}}}}});
        ASSERT_EQ(set["ok"], true) << set.dump();
        const json::Json after = c.call("ui.screenshot", json::Json::object());
        ASSERT_EQ(after["ok"], true) << after.dump();
        const double share = red_share(after["result"]);
        if (fill[1] == 'F')
            EXPECT_GE(share, 0.2) << fill;
        else
            EXPECT_LT(share, 0.05) << fill;
    }
    // So does one right after an undo or a redo.
    for (const char* step : {"edit.undo", "edit.redo"}) {
        const json::Json done = c.call("engine.execute", json::Json{{"command", step}});
        ASSERT_EQ(done["ok"], true) << done.dump();
        const json::Json after = c.call("ui.screenshot", json::Json::object());
        ASSERT_EQ(after["ok"], true) << after.dump();
        const double share = red_share(after["result"]);
        if (std::string_view(step) == "edit.redo")
            EXPECT_GE(share, 0.2) << step;
        else
            EXPECT_LT(share, 0.05) << step;
    }
    json::Json quit = c.call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(e.editor->wait_exit(30s), 0) << e.editor->stderr_text();
}

// Edits sent back to back are answered as they run, between frames, and keep their order with the
// reads between them, which may be answered on the connection's thread: each read sees the edit before it.
TEST(EditorControl, EditsBackToBackKeepTheirOrderWithTheReadsBetweenThem) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto page = start_slow_page_editor("pelto-edit-burst-XXXXXX", "page.json", 200);
    ASSERT_TRUE(page && page->e);
    ControlledEditor& e = page->e;
    Connection& c = *e.control;
    for (int i = 0; i < 60; ++i) {
        const std::uint64_t id = 3 + static_cast<std::uint64_t>(i % 4);
        const double opacity = 0.25 + 0.0078125 * i;  // exact in a float
        const json::Json set = c.call(
            "engine.execute",
            json::Json{{"command", "node.set"}, {"params", {{"ids", ids({id})}, {"opacity", opacity}}}});
        ASSERT_EQ(set["ok"], true) << set.dump();
        const json::Json read =
            c.call("engine.execute", json::Json{{"command", "node.get"}, {"params", {{"id", id}}}});
        ASSERT_EQ(read["ok"], true) << read.dump();
        ASSERT_EQ(read["result"]["opacity"].get<double>(), opacity) << i << ": " << read.dump();
    }
    json::Json quit = c.call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(e.editor->wait_exit(30s), 0) << e.editor->stderr_text();
}

// Undo, redo, tool changes and new and closed files sent back to back are answered as soon as they ran,
// each without a frame of its own: the window catches up at the next frame. Reads between them see each
// one's result.
TEST(EditorControl, HistoryToolAndFileCommandsBackToBackWaitForNoFrame) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto page = start_slow_page_editor("pelto-history-burst-XXXXXX", "page.json", 200);
    ASSERT_TRUE(page && page->e);
    ControlledEditor& e = page->e;
    Connection& c = *e.control;
    const json::Json set =
        c.call("engine.execute",
               json::Json{{"command", "node.set"}, {"params", {{"ids", ids({3})}, {"opacity", 0.5}}}});
    ASSERT_EQ(set["ok"], true) << set.dump();
    // The frames drawn while `burst` runs; `ui.inspect` itself is answered in a frame.
    const auto frames_during = [&](const std::function<void()>& burst) {
        const json::Json before = c.call("ui.inspect", json::Json::object());
        burst();
        const json::Json after = c.call("ui.inspect", json::Json::object());
        return after["result"]["framesDrawn"].get<std::int64_t>() -
               before["result"]["framesDrawn"].get<std::int64_t>() - 1;
    };
    constexpr int kTurns = 60;
    const std::int64_t history = frames_during([&] {
        for (int i = 0; i < kTurns; ++i) {
            const bool undo = i % 2 == 0;
            const json::Json step =
                c.call("engine.execute", json::Json{{"command", undo ? "edit.undo" : "edit.redo"}});
            ASSERT_EQ(step["ok"], true) << step.dump();
            ASSERT_EQ(step["result"][undo ? "undone" : "redone"], true) << i << ": " << step.dump();
            const json::Json read =
                c.call("engine.execute", json::Json{{"command", "node.get"}, {"params", {{"id", 3}}}});
            ASSERT_EQ(read["ok"], true) << read.dump();
            ASSERT_EQ(read["result"].value("opacity", 1.0), undo ? 1.0 : 0.5) << i << ": " << read.dump();
        }
    });
    const std::int64_t tools = frames_during([&] {
        for (int i = 0; i < kTurns; ++i) {
            const char* tool = i % 2 == 0 ? "rectangle" : "move";
            const json::Json chosen =
                c.call("engine.execute", json::Json{{"command", "tool.set"}, {"params", {{"tool", tool}}}});
            ASSERT_EQ(chosen["ok"], true) << chosen.dump();
        }
    });
    const std::size_t tabs = c.call("window.list", json::Json::object())["result"][0]["files"].size();
    const std::int64_t files = frames_during([&] {
        for (int i = 0; i < kTurns; ++i) {
            const json::Json done =
                c.call("engine.execute", json::Json{{"command", i % 2 == 0 ? "file.new" : "file.close"}});
            ASSERT_EQ(done["ok"], true) << done.dump();
        }
    });
    const json::Json windows = c.call("window.list", json::Json::object());
    EXPECT_EQ(windows["result"][0]["files"].size(), tabs) << windows.dump();
    EXPECT_EQ(windows["result"][0]["active"], "Slow") << windows.dump();
    // Waiting for a frame each, they drew one for every other command at least.
    EXPECT_LT(history, kTurns / 4) << "frames drawn during " << kTurns << " undo and redo";
    EXPECT_LT(tools, kTurns / 4) << "frames drawn during " << kTurns << " tool changes";
    EXPECT_LT(files, kTurns / 4) << "frames drawn during " << kTurns << " new and closed files";
    json::Json quit = c.call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(e.editor->wait_exit(30s), 0) << e.editor->stderr_text();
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

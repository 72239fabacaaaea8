// Scripts drive the real window as a user would: window points land where the canvas shows them, presses
// queued close together are the system's double clicks, and a command that waits for a server leaves the
// window answering.

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "platform/tcp.h"

namespace brendosta::app {
namespace {

json::Json rectangle_at(double x, double y, double side) {
    return json::Json{{"type", "rectangle"}, {"x", x}, {"y", y}, {"width", side}, {"height", side}};
}

// The window point where page point (x, y) shows, by the canvas rectangle and view the editor reports.
std::pair<double, double> window_point(Connection& c, double x, double y) {
    const json::Json rect = c.call("ui.inspect", json::Json::object())["result"]["canvas"]["rect"];
    const json::Json view = run(c, "view.get", json::Json::object());
    const double zoom = view["zoom"].get<double>();
    const double width = rect[2].get<double>() - rect[0].get<double>();
    const double height = rect[3].get<double>() - rect[1].get<double>();
    const double ox = view["cx"].get<double>() - width / (2 * zoom);
    const double oy = view["cy"].get<double>() - height / (2 * zoom);
    return {rect[0].get<double>() + zoom * (x - ox), rect[1].get<double>() + zoom * (y - oy)};
}

json::Json selection(Connection& c) {
    return c.call("ui.inspect", json::Json::object())["result"]["status"]["selection"];
}

bool wait_until(const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(AutomationWindow, WindowPointsAndScriptedDoubleClicksReachTheCanvas) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(started);
    auto& c = *started.control;
    run(c, "file.new", json::Json::object());
    const std::uint64_t square = created(run(c, "node.create", rectangle_at(0, 0, 100)));
    run(c, "view.set", json::Json{{"zoom", 2}, {"cx", 0}, {"cy", 0}});
    run(c, "select.none", json::Json::object());
    auto [sx, sy] = window_point(c, 50, 50);
    json::Json r = c.call("ui.pointer", json::Json{{"sx", sx}, {"sy", sy}});
    ASSERT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(r["result"]["selection"], ids({square})) << sx << ", " << sy;

    // A group of two; a double click made of four queued events enters it at the child under the pointer.
    const std::uint64_t other = created(run(c, "node.create", rectangle_at(150, 0, 100)));
    run(c, "select.set", json::Json{{"ids", ids({square, other})}});
    const std::uint64_t group = created(run(c, "object.group", json::Json::object()));
    run(c, "select.none", json::Json::object());
    std::tie(sx, sy) = window_point(c, 200, 50);
    const json::Json at = json::Json::array({sx, sy});
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"move", at}}}))["ok"], true);
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"down", at}}, json::Json{{"up", at}},
                                                  json::Json{{"down", at}}, json::Json{{"up", at}}}))["ok"],
              true);
    EXPECT_TRUE(wait_until([&] { return selection(c) == ids({other}); }))
        << selection(c).dump() << " (group " << group << ")";

    // Two presses in two requests are one double click too: on a text it starts editing.
    const std::uint64_t text =
        created(run(c, "node.create", json::Json{{"type", "text"}, {"x", 0}, {"y", 300}, {"text", "Hello"}}));
    run(c, "select.none", json::Json::object());
    const json::Json box = run(c, "node.get", json::Json{{"id", json::json_uint(text)}});
    std::tie(sx, sy) = window_point(c, 4, 300 + box["height"].get<double>() / 2);
    const json::Json on_text = json::Json::array({sx, sy});
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"move", on_text}}}))["ok"], true);
    ASSERT_EQ(c.call("ui.input",
                     ui_input_events({json::Json{{"down", on_text}}, json::Json{{"up", on_text}}}))["ok"],
              true);
    ASSERT_EQ(c.call("ui.input",
                     ui_input_events({json::Json{{"down", on_text}}, json::Json{{"up", on_text}}}))["ok"],
              true);
    EXPECT_TRUE(wait_until([&] {
        return c.call("engine.execute",
                      json::Json{{"command", "text.edit.caret"}, {"params", {{"index", 0}}}})["ok"] == true;
    })) << "no text editing after a scripted double click";
    run(c, "text.edit.end", json::Json::object());

    // ui.pointer's own double click enters the group as well: a click selects the group, the double
    // click its child.
    run(c, "select.none", json::Json::object());
    r = c.call("ui.pointer", json::Json{{"x", 50}, {"y", 50}});
    ASSERT_EQ(r["ok"], true) << r.dump();
    ASSERT_EQ(r["result"]["selection"].size(), 1u);
    EXPECT_NE(r["result"]["selection"][0], json::json_uint(square));
    r = c.call("ui.pointer", json::Json{{"x", 50}, {"y", 50}, {"kind", "double"}});
    ASSERT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(r["result"]["selection"], ids({square}));
    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
}

// On the prototype tab, the pointer resting on a selected layer's connection handle shows the crosshair
// a connection is dragged with; off it, the tool's own cursor comes back.
TEST(AutomationWindow, AConnectionHandleShowsTheCrosshair) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor("");
    ASSERT_TRUE(started);
    auto& c = *started.control;
    run(c, "file.new", json::Json::object());
    const std::uint64_t square = created(run(c, "node.create", rectangle_at(0, 0, 100)));
    run(c, "view.set", json::Json{{"zoom", 1}, {"cx", 50}, {"cy", 50}});
    run(c, "select.set", json::Json{{"ids", ids({square})}});
    ASSERT_EQ(c.call("ui.set", json::Json{{"rightTab", "prototype"}})["ok"], true);
    const auto cursor = [&] { return c.call("ui.inspect", json::Json::object())["result"]["cursor"]; };
    // The handle sits 11 points right of the layer's right edge, at its middle.
    const auto [hx, hy] = window_point(c, 100, 50);
    const json::Json on_handle = json::Json::array({hx + 11, hy});
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"move", on_handle}}}))["ok"], true);
    EXPECT_TRUE(wait_until([&] { return cursor() == "crosshair"; })) << cursor().dump();
    const auto [ax, ay] = window_point(c, 300, 300);
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"move", json::Json::array({ax, ay})}}}))["ok"],
              true);
    EXPECT_TRUE(wait_until([&] { return cursor() != "crosshair"; })) << cursor().dump();
    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
}

// Two states of a toggle, one under the other: dragging a connection from the selected one onto the
// other, under the selection's "44 × 24" label, makes it change to the other.
TEST(AutomationWindow, AConnectionDroppedOnAnotherVariantChangesToIt) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor("");
    ASSERT_TRUE(started);
    auto& c = *started.control;
    run(c, "file.new", json::Json::object());
    const auto frame = [&](double y, const char* name) {
        return created(run(c, "frame.create",
                           json::Json{{"x", 0}, {"y", y}, {"width", 44}, {"height", 24}, {"name", name}}));
    };
    const std::uint64_t on = frame(0, "State=On"), off = frame(40, "State=Off");
    run(c, "component.createMultiple", json::Json{{"ids", ids({on, off})}});
    run(c, "component.combineVariants", json::Json{{"ids", ids({on, off})}});
    run(c, "view.set", json::Json{{"zoom", 1}, {"cx", 22}, {"cy", 32}});
    run(c, "select.set", json::Json{{"ids", ids({on})}});
    ASSERT_EQ(c.call("ui.set", json::Json{{"rightTab", "prototype"}})["ok"], true);
    frames(c);
    const auto [hx, hy] = window_point(c, 44, 12);
    const auto [tx, ty] = window_point(c, 22, 46);  // the label hangs 8 below the selection
    const json::Json from = json::Json::array({hx + 11, hy}), to = json::Json::array({tx, ty});
    ASSERT_EQ(
        c.call("ui.input", ui_input_events({json::Json{{"move", from}}, json::Json{{"down", from}}}))["ok"],
        true);
    frames(c);
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"move", to}}}))["ok"], true);
    frames(c);
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"up", to}}}))["ok"], true);
    const auto interactions = [&] { return run(c, "node.get", json::Json{{"id", on}})["interactions"]; };
    EXPECT_TRUE(wait_until([&] { return interactions().size() == 1; })) << interactions().dump();
    const json::Json action = interactions()[0]["actions"][0];
    EXPECT_EQ(action["type"], "changeTo") << action.dump();
    EXPECT_EQ(action["dest"], off) << action.dump();
    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
}

TEST(AutomationWindow, ACommandWaitingOnASilentServerLeavesTheWindowAnswering) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    // Connections are taken into the backlog and never answered.
    auto silent = platform::TcpListener::bind_loopback(0);
    ASSERT_TRUE(silent);
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(started);
    auto& c = *started.control;
    const std::string link = "ws://127.0.0.1:" + std::to_string(silent->port()) + "/?file=library";
    const auto asked = std::chrono::steady_clock::now();
    json::Json r =
        c.call("engine.execute", json::Json{{"command", "library.add"}, {"params", {{"path", link}}}});
    EXPECT_EQ(r["ok"], false);
    EXPECT_EQ(r["error"], "waiting for the server") << r.dump();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
    // Meanwhile the window goes on: a reading request is answered within 50 ms (the best of five, as
    // the sanitised build on a busy machine has slow frames of its own), none waiting on the server.
    auto fastest = std::chrono::steady_clock::duration::max();
    for (int i = 0; i < 5; ++i) {
        const auto sent = std::chrono::steady_clock::now();
        json::Json view = c.call("engine.execute", json::Json{{"command", "view.get"}});
        const auto took = std::chrono::steady_clock::now() - sent;
        EXPECT_EQ(view["ok"], true) << view.dump();
        EXPECT_LT(took, std::chrono::seconds(1)) << "view.get " << i;
        fastest = std::min(fastest, took);
    }
    EXPECT_LT(fastest, std::chrono::milliseconds(50));
    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
}

// A misspelled key is not refused: the command runs and its answer says what was not taken, also for a
// batch's steps; a key the catalogue names, or `id` for a layer command's `ids`, draws no warning.
TEST(AutomationWindow, UnknownParametersComeBackAsWarnings) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(started);
    auto& c = *started.control;
    run(c, "file.new", json::Json::object());
    const std::uint64_t square = created(run(c, "node.create", rectangle_at(0, 0, 100)));
    json::Json templates = run(c, "file.newFromTemplate", json::Json{{"id", "mobile-app"}});
    EXPECT_EQ(templates["warnings"],
              json::Json::array({"file.newFromTemplate has no parameter `id` (it takes template, name)"}));
    EXPECT_TRUE(templates.contains("templates")) << templates.dump();
    json::Json added = run(c, "select.add", json::Json{{"id", square}});
    EXPECT_FALSE(added.contains("warnings")) << added.dump();
    EXPECT_EQ(added["selection"], ids({square}));
    json::Json batch = run(
        c, "command.batch",
        json::Json{
            {"commands",
             json::Json::array(
                 {json::Json{{"command", "transform.nudge"}, {"params", {{"ids", ids({square})}, {"dx", 1}}}},
                  json::Json{{"command", "transform.move"}, {"params", {{"dx", 1}, {"dz", 1}}}}})}});
    ASSERT_TRUE(batch.is_array() && batch.size() == 2) << batch.dump();
    EXPECT_FALSE(batch[0].contains("warnings")) << batch.dump();
    EXPECT_EQ(batch[1]["warnings"],
              json::Json::array({"transform.move has no parameter `dz` (it takes ids, dx, dy)"}))
        << batch.dump();
    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app

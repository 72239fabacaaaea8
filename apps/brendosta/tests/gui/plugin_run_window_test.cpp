// A plug-in that works for long does not stop the window: it goes on drawing frames, shows "Running
// {plugin}…" with a Cancel, and Cancel ends the run with nothing it changed left behind. Meanwhile the
// edits of control clients are refused, since the Cancel would undo them, and a client's own run goes
// on between frames as the menu's does.

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>

#include <gtest/gtest.h>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "base/base64.h"

namespace brendosta::app {
namespace {

// Imports the module of the fixture `wasm` as the plug-in `id` called `name`, with one command `go`.
void import_plugin(Connection& c, std::string_view wasm, std::string_view id, std::string_view name) {
    std::ifstream in(std::string(PELTO_WASM_FIXTURES) + "/" + std::string(wasm), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(bytes.empty()) << wasm;
    const json::Json manifest{
        {"api", 3u},       {"commands", json::Json::array({json::Json{{"id", "go"}, {"label", "Go"}}})},
        {"id", id},        {"main", wasm},
        {"name", name},    {"permissions", json::Json{{"access", "write"}}},
        {"version", "1.0"}};
    run(c, "plugin.import", json::Json{{"manifest", manifest}, {"wasm", base::base64_encode(bytes)}});
}

// Clicks the Cancel of the run's notice, once two frames in a row drew it in one place.
void cancel_run(Connection& c) {
    json::Json cancel;
    ASSERT_TRUE(wait_until("the notice's Cancel", [&] {
        const json::Json r = c.call("ui.inspect", json::Json::object())["result"];
        const json::Json drawn = r["pluginRun"].is_object() ? r["pluginRun"]["cancel"] : json::Json();
        const bool settled = drawn == cancel;
        cancel = drawn;
        return settled && cancel.is_array() && cancel[2].get<double>() > cancel[0].get<double>();
    }));
    const double x = (cancel[0].get<double>() + cancel[2].get<double>()) / 2;
    const double y = (cancel[1].get<double>() + cancel[3].get<double>()) / 2;
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"move", json::Json::array({x, y})}}}))["ok"],
              true);
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"down", json::Json::array({x, y})}},
                                                  json::Json{{"up", json::Json::array({x, y})}}}))["ok"],
              true);
}

const json::Json kRectangle{{"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}};

json::Json execute(Connection& c, std::string_view command, json::Json params) {
    return c.call("engine.execute",
                  json::Json{{"command", std::string(command)}, {"params", std::move(params)}});
}

TEST(PluginRunWindow, ALongRunShowsItsNoticeAndCancelPutsTheDocumentBack) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    std::ifstream in(std::string(PELTO_WASM_FIXTURES) + "/change_then_loop.wasm", std::ios::binary);
    const std::string wasm{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(wasm.empty());
    auto started = start_controlled_editor("");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = *started.control;
    run(c, "file.new", json::Json::object());
    const json::Json manifest{
        {"api", 3u},         {"commands", json::Json::array({json::Json{{"id", "go"}, {"label", "Go"}}})},
        {"id", "t.spin"},    {"main", "change_then_loop.wasm"},
        {"name", "Spinner"}, {"permissions", json::Json{{"access", "write"}}},
        {"version", "1.0"}};
    run(c, "plugin.import", json::Json{{"manifest", manifest}, {"wasm", base::base64_encode(wasm)}});
    const auto report = [&] { return c.call("ui.inspect", json::Json::object())["result"]; };
    const json::Json before = c.call("document.inspect", json::Json::object())["result"];
    ASSERT_FALSE(before.is_null());

    // Started as the menu starts it; the module draws a rectangle and then loops.
    ASSERT_EQ(
        c.call("ui.set", json::Json{{"pluginForm", json::Json{{"id", "t.spin"}, {"command", "go"}}}})["ok"],
        true);
    // Every inspect is answered in a frame of its own: frames go on being drawn while the module runs.
    // The budget is about two seconds of work, so the notice is clicked without delay.
    json::Json cancel;
    std::uint64_t first_frame = 0, last_frame = 0;
    ASSERT_TRUE(wait_until("the notice with its Cancel", [&] {
        const json::Json r = report();
        if (!r["pluginRun"].is_object()) return false;
        EXPECT_EQ(r["pluginRun"]["plugin"], "Spinner");
        if (first_frame == 0) first_frame = r["framesDrawn"].get<std::uint64_t>();
        last_frame = r["framesDrawn"].get<std::uint64_t>();
        // The window is placed once its size is known: the button is where two frames in a row drew it.
        const json::Json drawn = r["pluginRun"]["cancel"];
        const bool settled = drawn == cancel;
        cancel = drawn;
        return settled && cancel.is_array() && cancel[2].get<double>() > cancel[0].get<double>();
    }));
    EXPECT_GT(last_frame, first_frame);
    const double x = (cancel[0].get<double>() + cancel[2].get<double>()) / 2;
    const double y = (cancel[1].get<double>() + cancel[3].get<double>()) / 2;
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"move", json::Json::array({x, y})}}}))["ok"],
              true);
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"down", json::Json::array({x, y})}},
                                                  json::Json{{"up", json::Json::array({x, y})}}}))["ok"],
              true);
    ASSERT_TRUE(wait_until("the run to end", [&] { return report()["pluginRun"].is_null(); }));
    EXPECT_EQ(c.call("document.inspect", json::Json::object())["result"], before);
    EXPECT_EQ(report()["status"]["dirty"], false);
    // Cancelled, not run out of its budget: nothing to report.
    EXPECT_TRUE(report()["toast"].is_null()) << report()["toast"].dump();

    // The window takes input again, and the plug-in's commands run again.
    run(c, "shape.rectangle", json::Json{{"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}});
    EXPECT_EQ(report()["status"]["dirty"], true);

    json::Json quit = c.call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(60s), 0) << editor->stderr_text();
}

TEST(PluginRunWindow, AnEditOfAControlClientDuringARunIsRefusedNotUndoneByTheCancel) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor("");
    ASSERT_TRUE(started);
    auto& c = *started.control;
    run(c, "file.new", json::Json::object());
    ASSERT_NO_FATAL_FAILURE(import_plugin(c, "change_then_loop.wasm", "t.spin", "Spinner"));
    // A step to undo, which an undo during the run would take back with the run's own change.
    ASSERT_NE(created(run(c, "shape.rectangle", kRectangle)), 0u);
    const json::Json before = c.call("document.inspect", json::Json::object())["result"];
    ASSERT_EQ(
        c.call("ui.set", json::Json{{"pluginForm", json::Json{{"id", "t.spin"}, {"command", "go"}}}})["ok"],
        true);
    ASSERT_TRUE(wait_until("the run to go on between frames", [&] {
        return c.call("ui.inspect", json::Json::object())["result"]["pluginRun"].is_object();
    }));
    // The run's Cancel puts the whole session back, so an edit now would be answered and then lost.
    json::Json refused = execute(c, "shape.rectangle", kRectangle);
    EXPECT_EQ(refused["ok"], false) << refused.dump();
    EXPECT_EQ(refused["error"],
              "command `shape.rectangle` is not available right now: Spinner is still running");
    json::Json undo = execute(c, "edit.undo", json::Json::object());
    EXPECT_EQ(undo["error"], "command `edit.undo` is not available right now: Spinner is still running")
        << undo.dump();
    // Nor is the run's unfinished change written to a file, which no Cancel could take back.
    const std::string path = (std::filesystem::temp_directory_path() / "mid-run.pelto").string();
    EXPECT_EQ(execute(c, "file.saveAs", json::Json{{"path", path}})["error"],
              "command `file.saveAs` is not available right now: Spinner is still running");
    EXPECT_FALSE(std::filesystem::exists(path));
    std::filesystem::remove(path);
    // What changes nothing the run puts back is answered as ever.
    EXPECT_EQ(execute(c, "view.get", json::Json::object())["ok"], true);
    EXPECT_EQ(execute(c, "doc.list", json::Json::object())["ok"], true);
    ASSERT_NO_FATAL_FAILURE(cancel_run(c));
    ASSERT_TRUE(wait_until("the run to end", [&] {
        return c.call("ui.inspect", json::Json::object())["result"]["pluginRun"].is_null();
    }));
    EXPECT_EQ(c.call("document.inspect", json::Json::object())["result"], before);
    EXPECT_NE(created(run(c, "shape.rectangle", kRectangle)), 0u);

    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(60s), 0) << started.editor->stderr_text();
}

TEST(PluginRunWindow, AControlClientsRunGoesOnBetweenFramesAndIsAnsweredWhenItEnds) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor("");
    ASSERT_TRUE(started);
    auto& c = *started.control;
    run(c, "file.new", json::Json::object());
    ASSERT_NO_FATAL_FAILURE(import_plugin(c, "change_then_loop.wasm", "t.spin", "Spinner"));
    const json::Json before = c.call("document.inspect", json::Json::object())["result"];
    const auto report = [&] { return c.call("ui.inspect", json::Json::object())["result"]; };

    // A second client runs the plug-in as an MCP server attached to the editor would; its answer waits
    // for the end of the run, while the first one's requests are answered in frames that go on.
    const auto start = [&](json::Json params) {
        return std::async(std::launch::async, [port = *started.editor->port(), params = std::move(params)] {
            auto other = connect_control(port);
            return other ? execute(*other, "plugin.run", params) : json::Json();
        });
    };
    auto cancelled = start(json::Json{{"id", "t.spin"}});
    std::uint64_t first_frame = 0;
    ASSERT_TRUE(wait_until(
        "frames drawn while the client's run goes on",
        [&] {
            const json::Json r = report();
            if (!r["pluginRun"].is_object()) return false;
            const std::uint64_t frame = r["framesDrawn"].get<std::uint64_t>();
            if (first_frame == 0) first_frame = frame;
            return frame >= first_frame + 3;
        },
        60s));
    // The client's run is the session's run: another client's edit is refused as during the menu's.
    EXPECT_EQ(execute(c, "shape.rectangle", kRectangle)["error"],
              "command `shape.rectangle` is not available right now: Spinner is still running");
    ASSERT_NO_FATAL_FAILURE(cancel_run(c));
    json::Json told = cancelled.get();
    EXPECT_EQ(told["ok"], false) << told.dump();
    EXPECT_EQ(told["error"], "Spinner was cancelled: nothing it changed was kept");
    EXPECT_EQ(c.call("document.inspect", json::Json::object())["result"], before);

    // A run that spends its budget is answered with its failure, and puts back what it drew.
    auto spent = start(json::Json{{"id", "t.spin"}, {"fuel", 30000000}});
    json::Json failed = spent.get();
    EXPECT_EQ(failed["error"], "Spinner: the plugin ran out of its instruction budget (an endless loop?)")
        << failed.dump();
    EXPECT_EQ(c.call("document.inspect", json::Json::object())["result"], before);
    EXPECT_TRUE(report()["pluginRun"].is_null());

    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(60s), 0) << started.editor->stderr_text();
}

// A client's run that outlasts its wait (made short here) is told once that it goes on, with an id; a wait
// by that id gets the run's end, and asking by the id again never runs the plug-in a second time.
TEST(PluginRunWindow, AClientsLongRunIsToldWithAnIdThatWaitsForItsEndAndNeverRunsItAgain) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor("", {{"BRENDOSTA_PLUGIN_RUN_ANSWER_MS", "300"}});
    ASSERT_TRUE(started);
    auto& c = *started.control;
    run(c, "file.new", json::Json::object());
    ASSERT_NO_FATAL_FAILURE(import_plugin(c, "change_then_count.wasm", "t.count", "Counter"));
    const auto layers = [&] {
        return c.call("document.inspect", json::Json{{"depth", 1}})["result"]["pages"][0]["children"].size();
    };
    const std::size_t before = layers();

    json::Json first = execute(c, "plugin.run", json::Json{{"id", "t.count"}});
    ASSERT_EQ(first["ok"], true) << first.dump();
    const json::Json& told = first["result"];
    ASSERT_EQ(told["running"], true) << told.dump();
    EXPECT_EQ(told["plugin"], "Counter");
    ASSERT_TRUE(told["run"].is_string()) << told.dump();
    const std::string id = told["run"].get<std::string>();
    EXPECT_NE(told["message"].get<std::string>().find(id), std::string::npos) << told.dump();

    // Each wait is as short as the first: while the run goes on, it is told so again with the same id.
    json::Json end;
    ASSERT_TRUE(wait_until("the run's end", [&] {
        end = execute(c, "plugin.run", json::Json{{"id", "t.count"}, {"run", id}});
        // Read without operator[], which would add the members it asks for to the answer.
        const auto result = end.find("result");
        if (end.value("ok", false) && result != end.end() && result->contains("running")) {
            EXPECT_EQ(result->value("running", false), true) << end.dump();
            EXPECT_EQ(result->value("run", std::string()), id);
            return false;
        }
        return true;
    }));
    ASSERT_EQ(end["ok"], true) << end.dump();
    EXPECT_FALSE(end["result"].contains("running")) << end.dump();
    EXPECT_EQ(layers(), before + 1);
    EXPECT_TRUE(c.call("ui.inspect", json::Json::object())["result"]["pluginRun"].is_null());

    // Asked again by the id once it ended: the same end, no second run.
    json::Json again = execute(c, "plugin.run", json::Json{{"id", "t.count"}, {"run", id}});
    EXPECT_EQ(again, end);
    EXPECT_TRUE(c.call("ui.inspect", json::Json::object())["result"]["pluginRun"].is_null());
    EXPECT_EQ(layers(), before + 1);
    // An id never given is told as such, and runs nothing either.
    json::Json unknown = execute(c, "plugin.run", json::Json{{"id", "t.count"}, {"run", "0-0"}});
    EXPECT_EQ(unknown["ok"], false) << unknown.dump();
    EXPECT_EQ(layers(), before + 1);

    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(60s), 0) << started.editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app

// Renaming a layer by a double click on its row in the layers panel of the real editor.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "json/value.h"

namespace brendosta::app {
namespace {

// Drives the real editor through its control connection: a round starts a new document, creates
// one layer, finds that layer's row among the drawn controls, double clicks it and types a new
// name. The result is read back with node.get, so a pass means the name reached the document and
// not just the panel.
TEST(LayerRenameWindow, ADoubleClickOnARowRenamesItsLayer) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor("");
    ASSERT_TRUE(started);
    auto& c = *started.control;
    struct Case {
        const char* type;
        const char* row;
        // When true, select.set selects the layer before the double click; when false the
        // selection stays as node.create left it.
        bool selected;
    };
    for (const Case& k : {Case{"rectangle", "Rectangle", false}, Case{"frame", "Frame 1", true}}) {
        SCOPED_TRACE(k.row);
        // A new document for each round keeps the previous round's layer out of the search by row
        // name.
        run(c, "file.new", json::Json::object());
        const std::uint64_t layer =
            created(run(c, "node.create",
                        json::Json{{"type", k.type}, {"x", 10}, {"y", 20}, {"width", 100}, {"height", 50}}));
        ASSERT_NE(layer, 0u);
        if (k.selected) run(c, "select.set", json::Json{{"ids", ids({layer})}});
        std::optional<json::Json> at;
        ASSERT_TRUE(wait_until("the layer's row", [&] {
            const json::Json shot = c.call("ui.screenshot", json::Json{{"window", 0}, {"drawn", true}});
            for (const json::Json& control : shot["result"]["drawn"]["controls"]) {
                const json::Json& r = control["rect"];
                // Only a control whose left edge is under 300 counts, so one of the same name
                // farther right is passed over. The click goes 70 in from that edge at mid-height:
                // a rect of [0, 100, 240, 124] gives (70, 112).
                if (control["name"] == k.row && r[0].get<double>() < 300)
                    at = json::Json::array(
                        {r[0].get<double>() + 70, (r[1].get<double>() + r[3].get<double>()) / 2});
            }
            return at.has_value();
        }));
        // Both clicks travel in one request with no frame asked for between them, the fastest
        // double click this test can send.
        ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"move", *at}}, json::Json{{"down", *at}},
                                                      json::Json{{"up", *at}}, json::Json{{"down", *at}},
                                                      json::Json{{"up", *at}}}))["ok"],
                  true);
        frames(c);
        // Ctrl+A comes before the text so that "Toggle" replaces the old name instead of being
        // added to it; Enter ends the edit.
        ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"key", "A"}, {"ctrl", true}},
                                                      json::Json{{"text", "Toggle"}},
                                                      json::Json{{"key", "Enter"}}}))["ok"],
                  true);
        EXPECT_TRUE(wait_until("the new name", [&] {
            return run(c, "node.get", json::Json{{"id", json::json_uint(layer)}})["name"] == "Toggle";
        }));
    }
    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
}

// A person's double click: the two clicks are separate requests with frames drawn between them and the
// second press a person's pace after the first (the pace is the input here, not a wait for the editor).
TEST(LayerRenameWindow, TwoClicksAPersonsPaceApartRenameTheLayer) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor("");
    ASSERT_TRUE(started);
    auto& c = *started.control;
    // Milliseconds from the first press to the second, not from the first release.
    for (const int pace_ms : {90, 250, 380}) {
        SCOPED_TRACE(pace_ms);
        run(c, "file.new", json::Json::object());
        const std::uint64_t layer = created(
            run(c, "node.create",
                json::Json{{"type", "rectangle"}, {"x", 10}, {"y", 20}, {"width", 100}, {"height", 50}}));
        ASSERT_NE(layer, 0u);
        std::optional<json::Json> at;
        ASSERT_TRUE(wait_until("the layer's row", [&] {
            const json::Json shot = c.call("ui.screenshot", json::Json{{"window", 0}, {"drawn", true}});
            for (const json::Json& control : shot["result"]["drawn"]["controls"]) {
                const json::Json& r = control["rect"];
                if (control["name"] == "Rectangle" && r[0].get<double>() < 300)
                    at = json::Json::array(
                        {r[0].get<double>() + 70, (r[1].get<double>() + r[3].get<double>()) / 2});
            }
            return at.has_value();
        }));
        // The pointer is moved and frames are drawn before the clock starts, so the time this
        // takes is not part of the pace.
        ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"move", *at}}}))["ok"], true);
        frames(c);
        const auto first = std::chrono::steady_clock::now();
        ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"down", *at}}}))["ok"], true);
        frames(c, 1);
        ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"up", *at}}}))["ok"], true);
        frames(c, 1);
        // Sleeping until a fixed moment takes in the time already spent on the requests and
        // frames: if they took 40 ms of a 250 ms pace, 210 ms remain. If they took longer than the
        // pace the sleep returns at once, so the pace is the least gap, not an exact one.
        std::this_thread::sleep_until(first + std::chrono::milliseconds(pace_ms));
        ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"down", *at}}}))["ok"], true);
        frames(c, 1);
        ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"up", *at}}}))["ok"], true);
        frames(c);
        ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"key", "A"}, {"ctrl", true}},
                                                      json::Json{{"text", "Toggle"}},
                                                      json::Json{{"key", "Enter"}}}))["ok"],
                  true);
        frames(c);
        EXPECT_TRUE(wait_until(
            "the new name",
            [&] {
                return run(c, "node.get", json::Json{{"id", json::json_uint(layer)}})["name"] == "Toggle";
            },
            std::chrono::seconds(10)))
            << run(c, "node.get", json::Json{{"id", json::json_uint(layer)}}).dump();
    }
    // The quit is forced because the last document holds changes that were not saved.
    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app

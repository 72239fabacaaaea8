// A design panel number field in the real editor: its arrow keys step by the preferences' nudge amounts.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "json/value.h"

namespace brendosta::app {
namespace {

// Drives a separate editor process over its control connection: a rectangle at x 10 is made and
// selected, the X field is found in the drawn report and clicked, and Up then Enter are sent. The
// result is read back from the document, not from the field's text.
TEST(NumberFieldWindow, ArrowKeysStepByThePreferencesNudgeAmount) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(started);
    auto& c = *started.control;
    run(c, "file.new", json::Json::object());
    const std::uint64_t square =
        created(run(c, "node.create",
                    json::Json{{"type", "rectangle"}, {"x", 10}, {"y", 20}, {"width", 100}, {"height", 50}}));
    ASSERT_NE(square, 0u);
    run(c, "select.set", json::Json{{"ids", ids({square})}});
    // The two amounts are far apart so that a mix-up shows: a plain Up must give 10 + 5 = 15,
    // while the big amount would give 60.
    run(c, "pref.nudge", json::Json{{"small", 5}, {"big", 50}});

    // The X field of the design panel, once the panel shows the selection.
    std::optional<json::Json> field;
    // Holds the control names of the latest attempt only, so a failed search prints what the panel
    // showed at the end.
    json::Json names = json::Json::array();
    // The panel may not have been drawn for the new selection yet, so the report is taken again up
    // to 100 times with 50 ms between, about five seconds of sleep at most.
    for (int attempt = 0; attempt < 100 && !field; ++attempt) {
        const json::Json shot = c.call("ui.screenshot", json::Json{{"window", 0}, {"drawn", true}});
        names = json::Json::array();
        for (const json::Json& control : shot["result"]["drawn"]["controls"]) {
            names.push_back(control["name"]);
            // No break here: the loop goes on so that the list of names is complete, and with
            // several controls named X the last one counts.
            if (control["name"] == "X") field = control["rect"];
        }
        if (!field) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(field) << names.dump();
    // The rect holds left, top, right, bottom, so its middle is the mean of entries 0 and 2 and of
    // 1 and 3: [100, 40, 180, 60] gives (140, 50).
    const json::Json at = json::Json::array({((*field)[0].get<double>() + (*field)[2].get<double>()) / 2,
                                             ((*field)[1].get<double>() + (*field)[3].get<double>()) / 2});
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"move", at}}}))["ok"], true);
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"down", at}}, json::Json{{"up", at}}}))["ok"],
              true);
    ASSERT_EQ(
        c.call("ui.input", ui_input_events({json::Json{{"key", "Up"}}, json::Json{{"key", "Enter"}}}))["ok"],
        true);

    double x = 0;
    // Stops at the first value other than the starting 10, so a wrong step fails below with the
    // number it gave. If nothing changes, x stays 10 and the check fails too.
    for (int attempt = 0; attempt < 100; ++attempt) {
        x = run(c, "node.get", json::Json{{"id", json::json_uint(square)}})["x"].get<double>();
        if (x != 10) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(x, 15);

    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
}

// Click a field, type, Tab, type, Enter, sent at once as fast typing comes: both values are set and the
// Enter stays in the field. On the canvas Enter would turn a shape into a vector or select a frame's
// children.
TEST(NumberFieldWindow, EnterAfterTabStaysInTheFieldOfEachKind) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    struct Case {
        const char* type;
        bool auto_layout;
        const char *first, *second, *first_value, *second_value;
        const char *first_property, *second_property;
        double first_want, second_want;
    };
    // Each wanted value differs from what the layer starts with, so the wait below cannot end on
    // an untouched layer. Text and stored value may differ: 50 typed as opacity is stored as 0.5.
    // The padding row checks one side for each direction, left (3) and top (0).
    const Case cases[] = {
        {"rectangle", false, "Width", "Height", "44", "24", "width", "height", 44, 24},
        {"rectangle", false, "X", "Y", "30", "40", "x", "y", 30, 40},
        {"rectangle", false, "Opacity", "Corner radius", "50", "8", "opacity", "cornerRadius", 0.5, 8},
        {"frame", true, "Horizontal padding", "Vertical padding", "12", "6", "padding.3", "padding.0", 12, 6},
    };
    auto started = start_controlled_editor("");
    ASSERT_TRUE(started);
    auto& c = *started.control;
    // The cases share one editor, but each makes a new document and layer, so none works on what
    // the case before left.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.first);
        run(c, "file.new", json::Json::object());
        const std::uint64_t layer =
            created(run(c, "node.create",
                        json::Json{{"type", k.type}, {"x", 10}, {"y", 20}, {"width", 100}, {"height", 50}}));
        ASSERT_NE(layer, 0u);
        // The padding fields need a frame with a layout. The child also gives a stray Enter
        // something to select, which the selection check at the end would notice.
        if (k.auto_layout) {
            run(c, "node.create",
                json::Json{{"type", "rectangle"},
                           {"width", 10},
                           {"height", 10},
                           {"parent", json::json_uint(layer)}});
            run(c, "node.set",
                json::Json{{"id", json::json_uint(layer)}, {"layout", "vertical"}, {"padding", 2}});
        }
        run(c, "select.set", json::Json{{"ids", ids({layer})}});
        const std::optional<json::Json> at = control_centre(c, k.first);
        ASSERT_TRUE(at);
        ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"move", *at}}, json::Json{{"down", *at}},
                                                      json::Json{{"up", *at}}}))["ok"],
                  true);
        frames(c);
        // Ctrl+A lets the first value replace the field's old text. The second field is reached by
        // Tab alone, so the two fields of a case must follow each other in tab order, and its old
        // text must give way to the typing without another Ctrl+A.
        ASSERT_EQ(c.call("ui.input",
                         ui_input_events({json::Json{{"key", "A"}, {"ctrl", true}},
                                          json::Json{{"text", k.first_value}}, json::Json{{"key", "Tab"}},
                                          json::Json{{"text", k.second_value}},
                                          json::Json{{"key", "Enter"}}}))["ok"],
                  true);
        // A property of the layer, or "padding.i": side i (top, right, bottom, left) of its padding.
        const auto value = [](const json::Json& node, std::string_view name) -> json::Json {
            // The side is the last character as a digit, so "padding.3" reads entry 3. A layer
            // without a layout or padding gives null, which equals no wanted number, and the wait
            // goes on.
            if (name.starts_with("padding.")) {
                const json::Json& layout = node["layout"];
                const std::size_t side = static_cast<std::size_t>(name.back() - '0');
                return layout.is_object() && layout.contains("padding") ? layout["padding"][side]
                                                                        : json::Json();
            }
            return node.contains(name) ? node[std::string(name)] : json::Json();
        };
        // Declared outside the wait so that a failure prints the last state read.
        json::Json node;
        EXPECT_TRUE(wait_until("both values set", [&] {
            node = run(c, "node.get", json::Json{{"id", json::json_uint(layer)}});
            return value(node, k.first_property) == k.first_want &&
                   value(node, k.second_property) == k.second_want;
        })) << node.dump();
        // Enter is the last key sent, so its effect could come after the values are set. The layer
        // is read again after more frames to catch that.
        frames(c);
        node = run(c, "node.get", json::Json{{"id", json::json_uint(layer)}});
        // A rectangle turned into a vector by Enter would no longer have this type.
        EXPECT_EQ(node["type"], k.auto_layout ? "FRAME" : "RECTANGLE");
        EXPECT_EQ(c.call("ui.inspect", json::Json::object())["result"]["status"]["selection"], ids({layer}));
    }
    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
}

// A design panel dropdown opened by a click has the keys a menu takes: Enter and Escape close it, the
// arrows are its own, and none reaches the canvas, where Enter would select the frame's children and an
// arrow would nudge the frame.
TEST(NumberFieldWindow, AnOpenDropdownKeepsItsKeysFromTheCanvas) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor("");
    ASSERT_TRUE(started);
    auto& c = *started.control;
    const auto popup_open = [&] {
        const json::Json shot = c.call("ui.screenshot", json::Json{{"window", 0}, {"drawn", true}});
        for (const json::Json& w : shot["result"]["drawn"]["windows"])
            if (w["kind"] == "popup") return true;
        return false;
    };
    // The list holds character pointers; copying each into a std::string makes the comparisons
    // with "Enter" and "Escape" below compare text.
    for (const std::string key : {"Enter", "Escape", "Down", "Up", "Right"}) {
        SCOPED_TRACE(key);
        run(c, "file.new", json::Json::object());
        const std::uint64_t frame =
            created(run(c, "node.create",
                        json::Json{{"type", "frame"}, {"x", 10}, {"y", 20}, {"width", 100}, {"height", 50}}));
        ASSERT_NE(frame, 0u);
        run(c, "node.create",
            json::Json{
                {"type", "rectangle"}, {"width", 10}, {"height", 10}, {"parent", json::json_uint(frame)}});
        run(c, "node.set", json::Json{{"id", json::json_uint(frame)}, {"layout", "vertical"}});
        run(c, "select.set", json::Json{{"ids", ids({frame})}});
        // The gap's spacing mode, named "Auto gap".
        const std::optional<json::Json> at = control_centre(c, "Auto gap");
        ASSERT_TRUE(at);
        ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"move", *at}}, json::Json{{"down", *at}},
                                                      json::Json{{"up", *at}}}))["ok"],
                  true);
        frames(c);
        // Without an open menu the checks after the key would prove nothing about it.
        ASSERT_TRUE(popup_open());
        ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"key", key}}}))["ok"], true);
        frames(c);
        // Only these two keys must close the menu. For the arrows the test asks just that the
        // frame and the selection stay as they were.
        if (key == "Enter" || key == "Escape") EXPECT_FALSE(popup_open());
        const json::Json node = run(c, "node.get", json::Json{{"id", json::json_uint(frame)}});
        // A leaked Right would change x from 10, a leaked Up or Down y from 20.
        EXPECT_EQ(node["x"], 10) << node.dump();
        EXPECT_EQ(node["y"], 20) << node.dump();
        EXPECT_EQ(c.call("ui.inspect", json::Json::object())["result"]["status"]["selection"], ids({frame}));
        // The menu closed again before the next case.
        c.call("ui.input", ui_input_events({json::Json{{"key", "Escape"}}}));
        // After an arrow key the menu may still be open and would be in the way of the next click.
        // After Enter or Escape it is already closed, and the extra Escape comes too late to
        // affect this case's checks.
        EXPECT_TRUE(wait_until("the menu closed", [&] { return !popup_open(); }));
    }
    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app

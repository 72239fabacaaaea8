// The main window's fields keep their keys while a window of the editor's own stands beside it: the
// local variables, a presentation, a plug-in's panel, More info.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "base/base64.h"
#include "json/value.h"

namespace brendosta::app {
namespace {

// Four secondary windows are opened in turn beside one running editor, and the same typing into
// the main window's Width field is checked against the document each time. A table row says how to
// open its window, how to tell that it is there and how to close it, and the loop runs the same
// steps for each row. The lookup by tool name gives nothing when the window is absent, so it
// serves both the wait for opening and the wait for closing. The plug-in row needs the script
// plug-in imported before the loop starts.
std::optional<json::Json> tool_window(Connection& c, std::string_view tool) {
    const json::Json list = c.call("window.list", json::Json::object())["result"];
    for (const json::Json& w : list)
        if (w.contains("tool") && w["tool"] == std::string(tool)) return w["id"];
    return std::nullopt;
}

// Escape in the tool window ends it.
void escape_in(Connection& c, std::string_view tool) {
    // The key is addressed to the tool window by its id, so it does not depend on which window has
    // the focus. With no such window nothing is sent and the wait below ends at once.
    if (const std::optional<json::Json> id = tool_window(c, tool))
        c.call("ui.input",
               json::Json{{"window", *id}, {"events", json::Json::array({json::Json{{"key", "Escape"}}})}});
    EXPECT_TRUE(wait_until("the window closed", [&] { return !tool_window(c, tool); }));
}

void import_script_plugin(Connection& c) {
    std::ifstream in(std::string(PELTO_WASM_FIXTURES) + "/script.wasm", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // A fixture that could not be opened reads as an empty string and stops here, before the
    // import.
    ASSERT_FALSE(bytes.empty());
    // The id t.script is the one the plug-in row passes to run, query and close the panel.
    const json::Json manifest{
        {"api", 3u},        {"commands", json::Json::array({json::Json{{"id", "go"}, {"label", "Go"}}})},
        {"id", "t.script"}, {"main", "script.wasm"},
        {"name", "Script"}, {"permissions", json::Json{{"access", "write"}}},
        {"version", "1.0"}};
    // The module travels as base64 because a JSON string cannot carry arbitrary bytes.
    run(c, "plugin.import", json::Json{{"manifest", manifest}, {"wasm", base::base64_encode(bytes)}});
}

// With each window open, W, Ctrl+A, 50, Tab, 30, Enter sets the width to 50 and the height to 30: Tab
// moved to H and Enter took what was typed there.
TEST(SecondaryWindowKeys, TabAndEnterStayWithTheMainWindowsFields) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor("");
    ASSERT_TRUE(started);
    auto& c = *started.control;
    // An ASSERT inside a helper returns from the helper only; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(import_script_plugin(c));
    struct Case {
        const char* name;
        std::function<void(std::uint64_t frame)> open;
        std::function<bool()> shown;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"local variables",
         [&](std::uint64_t) {
             c.call("ui.set", json::Json{{"variablesWindow", true}});
         },
         [&] { return tool_window(c, "localVariables").has_value(); },
         [&] {
             c.call("ui.set", json::Json{{"variablesWindow", false}});
         }},
        {"presentation",
         [&](std::uint64_t frame) {
             run(c, "proto.present", json::Json{{"start", json::json_uint(frame)}});
         },
         [&] { return tool_window(c, "presentation").has_value(); }, [&] { escape_in(c, "presentation"); }},
        {"plug-in panel",
         [&](std::uint64_t) {
             run(c, "plugin.run",
                 json::Json{
                     {"id", "t.script"},
                     {"params", json::Json{{"script",
                                            "N ui {\"title\":\"Tools\",\"controls\":[{\"name\":\"size\","
                                            "\"type\":\"number\"}]}\n"}}}});
         },
         [&] {
             // The panel is looked for through the plug-in's own command, not in the window list
             // as in the other rows.
             return run(c, "plugin.ui", json::Json{{"id", "t.script"}}).is_object();
         },
         [&] {
             run(c, "plugin.close", json::Json{{"id", "t.script"}});
         }},
        {"more info",
         [&](std::uint64_t) {
             c.call("ui.set", json::Json{{"moreInfo", true}});
         },
         [&] { return tool_window(c, "moreInfo").has_value(); }, [&] { escape_in(c, "moreInfo"); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new file and a new 100 by 70 rectangle for each row keep the 50 and 30 set in one row
        // from satisfying the waits of the next.
        run(c, "file.new", json::Json::object());
        const std::uint64_t frame = created(
            run(c, "node.create",
                json::Json{{"type", "frame"}, {"x", 400}, {"y", 0}, {"width", 200}, {"height", 100}}));
        const std::uint64_t square = created(
            run(c, "node.create",
                json::Json{{"type", "rectangle"}, {"x", 10}, {"y", 20}, {"width", 100}, {"height", 70}}));
        ASSERT_NE(square, 0u);
        k.open(frame);
        ASSERT_TRUE(wait_until(std::string(k.name) + " open", k.shown, std::chrono::seconds(20)))
            << c.call("window.list", json::Json::object()).dump();
        // The selection follows the opening, and Width is looked up only after that, since the
        // field must be showing the rectangle before its centre can be clicked.
        run(c, "select.set", json::Json{{"ids", ids({square})}});
        const std::optional<json::Json> at = control_centre(c, "Width");
        ASSERT_TRUE(at);
        ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"move", *at}}, json::Json{{"down", *at}},
                                                      json::Json{{"up", *at}}}))["ok"],
                  true);
        // Frames pass between the click and the typing, so the field has taken the click before
        // the first key arrives.
        frames(c);
        // Ctrl+A makes 50 replace the old 100 instead of joining it. If Tab went to the other
        // window, 30 would not reach the height, which would stay 70.
        ASSERT_EQ(c.call("ui.input",
                         ui_input_events({json::Json{{"key", "A"}, {"ctrl", true}},
                                          json::Json{{"text", "50"}}, json::Json{{"key", "Tab"}},
                                          json::Json{{"text", "30"}}, json::Json{{"key", "Enter"}}}))["ok"],
                  true);
        json::Json node;
        // This wait ends on any width other than 100, so a failure here means the typing never
        // reached Width; a failure in the next wait points to a wrong value or to the height.
        ASSERT_TRUE(wait_until("a new width", [&] {
            node = run(c, "node.get", json::Json{{"id", json::json_uint(square)}});
            return node["width"] != 100;
        })) << node.dump();
        EXPECT_TRUE(wait_until(
            "both values set",
            [&] {
                node = run(c, "node.get", json::Json{{"id", json::json_uint(square)}});
                return node["width"] == 50 && node["height"] == 30;
            },
            std::chrono::seconds(10)))
            << node.dump();
        // The window must still be open after the typing, or the row would not have tested two
        // windows side by side.
        EXPECT_TRUE(k.shown());
        k.close();
    }
    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app

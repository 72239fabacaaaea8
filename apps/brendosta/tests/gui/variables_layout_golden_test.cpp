// The local variables window and the layout section against goldens: two collections, one of three
// modes with the group color/brand chosen and an alias cell; and a text layer inside an auto-layout
// frame, whose layout rows stand above the Typography section.

#include <gtest/gtest.h>

#include <thread>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "apps/brendosta/tests/gui/golden_files.h"
#include "json/text_reader.h"

namespace brendosta::app {
namespace {

// Drives a running editor over its control connection and judges the result from what it draws.
// Both tests build their variables, frames and text with commands and let the editor settle before
// taking a picture. They find the separate variables window by its tool name in the window list,
// because screenshots and input for it need its id. The first test compares pixels, the second
// compares the text boxes in a screenshot's report, and each ends by quitting the editor. parse
// turns the inline JSON into parameters and dereferences the result unchecked, so its text must be
// valid JSON.
json::Json parse(std::string_view text) {
    return *json::json_value_from_text(text);
}

TEST(VariablesLayoutGolden, VariablesWindowAndLayoutRows) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_sample_editor();
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;

    run(*c, "variable.createCollection", parse(R"({"name": "Brand", "modes": ["Light", "Dark", "Dim"]})"));
    run(*c, "variable.createCollection", parse(R"({"name": "Spacing", "modes": ["Default"]})"));
    run(*c, "variable.create",
        parse(R"({"collection": "Brand", "name": "color/brand/primary", "type": "color",
        "values": {"Light": "#0A84FF", "Dark": "#409CFF", "Dim": "#3A7BD580"}})"));
    run(*c, "variable.create",
        parse(R"({"collection": "Brand", "name": "color/brand/secondary", "type": "color",
        "values": {"Light": "#FF9F0A", "Dark": "#FFB340", "Dim": "#C77C02"}})"));
    // Replaces the Dark value #FFB340 given just above with a reference to the primary variable.
    // The secondary row then holds one alias cell between two plain colours.
    run(*c, "variable.set",
        parse(
            R"({"variable": "color/brand/secondary", "mode": "Dark", "value": {"alias": "color/brand/primary"}})"));
    run(*c, "variable.create",
        parse(R"({"collection": "Brand", "name": "color/bg", "type": "color", "value": "#FFFFFF"})"));
    run(*c, "variable.create",
        parse(R"({"collection": "Spacing", "name": "space/md", "type": "number", "value": 16})"));
    json::Json shown =
        c->call("ui.set", parse(R"({"variablesWindow": {"collection": "Brand", "group": "color/brand"}})"));
    ASSERT_EQ(shown["ok"], true) << shown.dump();
    // The pointer rests at a fixed place, so what it hovers over does not vary between runs.
    c->call("ui.input",
            json::Json{{"events", json::Json::array({json::Json{{"move", json::Json::array({20, 990})}}})}});
    settle(*c);
    // The variables window in a window of its own: 880 × 480 beside a main window this large.
    std::optional<json::Json> window;
    // The result is copied into a named value because the loop below walks it. A reference into
    // the temporary answer would dangle.
    const json::Json list = c->call("window.list", json::Json::object())["result"];
    // An entry may lack a tool, so contains is asked before the key is read.
    for (const json::Json& w : list)
        if (w.contains("tool") && w["tool"] == "localVariables") window = w;
    ASSERT_TRUE(window);
    json::Json shot = c->call("ui.screenshot", json::Json{{"window", (*window)["id"]}});
    ASSERT_EQ(shot["ok"], true) << shot.dump();
    auto drawn = screenshot_pixels(shot["result"]);
    ASSERT_TRUE(drawn);
    // The size is checked before the picture, so a window of another size fails here with its
    // numbers.
    ASSERT_EQ(drawn->width, 880u);
    ASSERT_EQ(drawn->height, 480u);
    expect_golden("variables_window_group", *drawn);

    // Closes the variables window before the second picture, which is of the main window's right
    // edge.
    c->call("ui.set", parse(R"({"variablesWindow": false})"));
    const std::uint64_t frame =
        created(run(*c, "frame.create", parse(R"({"x": 100, "y": 400, "width": 300, "height": 200})")));
    ASSERT_NE(frame, 0u);
    json::Json text_params = parse(R"({"text": "Title", "x": 10, "y": 10})");
    // The parent id is known only once the frame exists, so it is added to the parsed parameters
    // here.
    text_params["parent"] = json::json_uint(frame);
    const std::uint64_t text = created(run(*c, "text.create", text_params));
    run(*c, "layout.add", json::Json{{"ids", ids({frame})}, {"direction", "vertical"}});
    // The text is selected and not the frame: the picture needs the layout rows and the text's own
    // rows in one panel.
    run(*c, "select.set", json::Json{{"ids", ids({text})}});
    settle(*c);
    auto rows = screenshot_edge(*c, ScreenEdge::right, 240);
    ASSERT_TRUE(rows);
    expect_golden("layout_rows_beside_typography", *rows);

    // A clean exit is part of the test: the process must end with code 0 within 30 seconds, or its
    // error output is printed.
    json::Json quit = c->call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(std::chrono::seconds(30)), 0) << editor->stderr_text();
}

// The drawn text `text` in the report of a screenshot of `window`, with its box and clip.
std::optional<json::Json> drawn_text(Connection& c, const json::Json& window, std::string_view text) {
    // A failed call and a text that is not drawn both give nullopt, so a caller that polls can
    // simply try again. The match is on the whole string, and the first one found is returned.
    json::Json shot = c.call("ui.screenshot", json::Json{{"window", window}, {"drawn", true}});
    if (shot["ok"] != true) return std::nullopt;
    for (const json::Json& t : shot["result"]["drawn"]["texts"])
        if (t["text"] == text) return t;
    return std::nullopt;
}

// A collection of three modes is wider than the window leaves the table: the third mode's values are
// cut at the table's edge until a sideways scroll (Shift and the wheel) brings them in.
TEST(VariablesLayoutGolden, AThirdModeColumnScrollsIntoView) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_sample_editor();
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;
    run(*c, "variable.createCollection", parse(R"({"name": "Brand", "modes": ["Light", "Dark", "Dim"]})"));
    run(*c, "variable.create", parse(R"({"collection": "Brand", "name": "color/primary", "type": "color",
        "values": {"Light": "#0A84FF", "Dark": "#409CFF", "Dim": "#3A7BD5"}})"));
    ASSERT_EQ(c->call("ui.set", parse(R"({"variablesWindow": {"collection": "Brand"}})"))["ok"], true);
    settle(*c);
    json::Json window;
    const json::Json windows = c->call("window.list", json::Json::object())["result"];
    for (const json::Json& w : windows)
        if (w.contains("tool") && w["tool"] == "localVariables") window = w["id"];
    ASSERT_FALSE(window.is_null());

    // Element 2 of a box or clip is its right edge; both come from the same report, so they can be
    // compared directly.
    const auto right = [](const json::Json& t, const char* rect) { return t[rect][2].get<double>(); };
    // The cell draws the colour without its leading #, and the exact match needs it written that
    // way.
    std::optional<json::Json> dim = drawn_text(*c, window, "3A7BD5");
    ASSERT_TRUE(dim);
    EXPECT_EQ((*dim)["scrolls"], true) << dim->dump();
    // Shows that the value starts out cut off. Without this check the wait below could pass with
    // no scrolling at all.
    EXPECT_GT(right(*dim, "box"), right(*dim, "clip")) << dim->dump();

    // The move comes first so that the pointer is over the table when the wheel turns. The wheel
    // delta is vertical, 0 across and -10 down, and Shift makes it scroll sideways.
    json::Json scrolled = c->call(
        "ui.input",
        json::Json{{"window", window},
                   {"events", json::Json::array(
                                  {json::Json{{"move", json::Json::array({500, 160})}},
                                   json::Json{{"scroll", json::Json::array({0, -10})}, {"shift", true}}})}});
    ASSERT_EQ(scrolled["ok"], true) << scrolled.dump();
    // Each try takes a new report, since the old boxes do not move. A report without the text
    // counts as not yet in view.
    ASSERT_TRUE(wait_until("the third mode's value in view", [&] {
        dim = drawn_text(*c, window, "3A7BD5");
        return dim && right(*dim, "box") <= right(*dim, "clip");
    }));

    json::Json quit = c->call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(std::chrono::seconds(30)), 0) << editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app

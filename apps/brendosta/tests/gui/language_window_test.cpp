// The preferences' Language list in the real editor: in a window 900 points tall every language can be
// reached (the list scrolls), and the one chosen shows from the next frame, without a restart.

#include <gtest/gtest.h>

#include <string>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "json/value.h"

namespace brendosta::app {
namespace {

// The centre of the drawn text (the whole text of a galley) or control of that name; none when not drawn.
std::optional<json::Json> drawn_centre(Connection& c, const std::string& name, const char* list) {
    const json::Json shot = c.call("ui.screenshot", json::Json{{"window", 0}, {"drawn", true}});
    for (const json::Json& item : shot["result"]["drawn"][list]) {
        const bool named =
            item.contains("name") ? item["name"] == name : item["text"].get<std::string>().ends_with(name);
        if (!named) continue;
        const json::Json& r = item.contains("rect") ? item["rect"] : item["box"];
        return json::Json::array(
            {(r[0].get<double>() + r[2].get<double>()) / 2, (r[1].get<double>() + r[3].get<double>()) / 2});
    }
    return std::nullopt;
}

TEST(LanguageWindow, EveryLanguageIsReachableAndTheChoiceShowsAtOnce) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor("", {}, "-screen 0 1440x900x24");
    ASSERT_TRUE(started);
    auto& c = *started.control;
    run(c, "file.new", json::Json::object());
    ASSERT_EQ(c.call("ui.menu.invoke", json::Json{{"id", "app.preferences"}})["ok"], true);
    std::optional<json::Json> field;
    ASSERT_TRUE(wait_until("the Language field",
                           [&] { return (field = drawn_centre(c, "Language", "controls")).has_value(); }));
    const auto click = [&](const json::Json& at) {
        ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"move", at}}, json::Json{{"down", at}},
                                                      json::Json{{"up", at}}}))["ok"],
                  true);
    };
    click(*field);
    // The list opens under the field; the last languages come into view as it scrolls.
    std::optional<json::Json> first;
    ASSERT_TRUE(wait_until("the open list",
                           [&] { return (first = drawn_centre(c, "English", "texts")).has_value(); }));
    std::optional<json::Json> swedish;
    EXPECT_TRUE(wait_until("Svenska in view", [&] {
        c.call("ui.input", ui_input_events({json::Json{{"move", *first}},
                                            json::Json{{"scroll", json::Json::array({0, -3})}}}));
        frames(c, 2);
        swedish = drawn_centre(c, "Svenska", "texts");
        return swedish && (*swedish)[1].get<double>() < 892;
    }));
    ASSERT_TRUE(swedish);
    click(*swedish);
    // The next frames speak Swedish: the preferences' own title among them.
    EXPECT_TRUE(wait_until("the interface in Swedish", [&] {
        return !drawn_centre(c, "Language", "controls").has_value() && !drawn_centre(c, "Pages", "controls");
    }));
    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app

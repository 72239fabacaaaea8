// Copies of components and of what was just copied, made with the keys in the real editor, and the texts
// of instances: Ctrl+D of a main component gives an instance of it, Ctrl+C then Ctrl+V three times on a
// frame gives three frames side by side, a text of an instance emptied with the keys stays in the
// instance, and the main's property rows set the properties' defaults.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "json/value.h"

namespace brendosta::app {
namespace {

struct TopLayer {
    std::string type;
    double x = 0;
};

// The current page's top-level layers, bottom first.
std::vector<TopLayer> top_layers(Connection& c) {
    json::Json report = c.call("document.inspect", json::Json{{"depth", 1}});
    std::vector<TopLayer> out;
    const json::Json& page = report["result"]["pages"][0];
    if (page.is_object() && page.contains("children"))
        for (const json::Json& child : page["children"])
            out.push_back({child.value("type", std::string()), child.value("x", 0.0)});
    return out;
}

::testing::AssertionResult page_shows(Connection& c, const std::vector<std::string>& types,
                                      const std::vector<double>& xs) {
    std::vector<TopLayer> layers;
    auto r = wait_until("the page's layers", [&] {
        layers = top_layers(c);
        if (layers.size() != types.size()) return false;
        for (std::size_t i = 0; i < layers.size(); ++i)
            if (layers[i].type != types[i] || layers[i].x != xs[i]) return false;
        return true;
    });
    if (!r) {
        std::string listed;
        for (const TopLayer& l : layers)
            listed += l.type + "@" + std::to_string(l.x) + " ";
        r << "; the page holds: " << listed;
    }
    return r;
}

void keys(Connection& c, std::initializer_list<json::Json> events) {
    ASSERT_EQ(c.call("ui.input", ui_input_events(events))["ok"], true);
    frames(c);
}

json::Json chord(const char* key) {
    return json::Json{{"key", key}, {"ctrl", true}};
}

json::Json layer(Connection& c, std::uint64_t id) {
    return run(c, "node.get", json::Json{{"id", json::json_uint(id)}});
}

void click(Connection& c, const json::Json& at) {
    keys(c, {json::Json{{"move", at}}, json::Json{{"down", at}}, json::Json{{"up", at}}});
}

json::Json property(Connection& c, std::uint64_t main, const std::string& name) {
    const json::Json report = run(c, "component.properties", json::Json{{"id", json::json_uint(main)}});
    for (const json::Json& p : report["properties"])
        if (p["name"] == name) return p;
    return json::Json();
}

TEST(ComponentCopiesWindow, DuplicatePasteAndInstanceTextsWithTheKeys) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor("", {}, "-screen 0 1440x900x24");
    ASSERT_TRUE(started);
    Connection& c = *started.control;
    run(c, "file.new", json::Json::object());

    // Ctrl+D of a main component: an instance of it beside it.
    const std::uint64_t card =
        created(run(c, "frame.create",
                    json::Json{{"x", 0}, {"y", 0}, {"width", 200}, {"height", 100}, {"name", "Plan card"}}));
    ASSERT_NE(card, 0u);
    const std::uint64_t price =
        created(run(c, "text.create",
                    json::Json{{"text", "€9"}, {"x", 20}, {"y", 20}, {"parent", json::json_uint(card)}}));
    ASSERT_NE(price, 0u);
    const std::uint64_t main = created(run(c, "component.create", json::Json{{"ids", ids({card})}}));
    run(c, "select.set", json::Json{{"ids", ids({main})}});
    keys(c, {chord("D")});
    ASSERT_TRUE(page_shows(c, {"COMPONENT", "INSTANCE"}, {0, 300}));

    // Ctrl+C, then Ctrl+V three times on a frame: three frames side by side, none inside another.
    const std::uint64_t frame =
        created(run(c, "frame.create",
                    json::Json{{"x", 0}, {"y", 300}, {"width", 200}, {"height", 100}, {"name", "Hero"}}));
    run(c, "select.set", json::Json{{"ids", ids({frame})}});
    keys(c, {chord("C"), chord("V"), chord("V"), chord("V")});
    ASSERT_TRUE(page_shows(c, {"COMPONENT", "INSTANCE", "FRAME", "FRAME", "FRAME", "FRAME"},
                           {0, 300, 0, 300, 600, 900}));

    // The instance's text emptied with the keys: the instance keeps it, empty.
    const json::Json report = c.call("document.inspect", json::Json{{"depth", 3}});
    std::uint64_t copy = 0;
    for (const json::Json& top : report["result"]["pages"][0]["children"])
        if (top["type"] == "INSTANCE")
            for (const json::Json& inner : top["children"])
                copy = inner["id"].get<std::uint64_t>();
    ASSERT_NE(copy, 0u) << report.dump();
    run(c, "text.edit.begin", json::Json{{"id", json::json_uint(copy)}});
    keys(c, {json::Json{{"key", "Backspace"}}, json::Json{{"key", "Escape"}}});
    ASSERT_TRUE(wait_until("the edit to end",
                           [&] { return run(c, "text.edit.selection", json::Json::object()).is_null(); }));
    const json::Json kept =
        c.call("engine.execute",
               json::Json{{"command", "node.get"}, {"params", json::Json{{"id", json::json_uint(copy)}}}});
    ASSERT_EQ(kept["ok"], true) << "the instance lost its text: " << kept.dump();
    EXPECT_EQ(kept["result"]["characters"], "");
    EXPECT_EQ(layer(c, price)["characters"], "€9");

    // A text property made with "+" and bound to the price takes the price as its default; the main's
    // property rows then set the defaults.
    run(c, "component.addProperty",
        json::Json{{"id", json::json_uint(main)}, {"name", "Price"}, {"type", "text"}, {"default", "Text"}});
    run(c, "component.bindProperty", json::Json{{"layer", json::json_uint(price)}, {"property", "Price"}});
    EXPECT_EQ(property(c, main, "Price")["default"], "€9");
    run(c, "component.addProperty",
        json::Json{
            {"id", json::json_uint(main)}, {"name", "Featured"}, {"type", "boolean"}, {"default", true}});
    run(c, "select.set", json::Json{{"ids", ids({main})}});
    c.call("ui.set", json::Json{{"rightTab", "design"}});

    const std::optional<json::Json> flag = control_centre(c, "True");
    ASSERT_TRUE(flag);
    click(c, *flag);
    ASSERT_TRUE(wait_until("the boolean default off",
                           [&] { return property(c, main, "Featured")["default"] == false; }));

    const std::optional<json::Json> text = control_centre(c, "Price");
    ASSERT_TRUE(text);
    click(c, *text);
    keys(c, {chord("A")});
    keys(c, {json::Json{{"text", "€12"}}, json::Json{{"key", "Enter"}}});
    ASSERT_TRUE(
        wait_until("the text default", [&] { return property(c, main, "Price")["default"] == "€12"; }));
    EXPECT_EQ(layer(c, price)["characters"], "€12");

    EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app

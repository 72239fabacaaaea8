// Copy and paste through the system clipboard in the real editor: within one editor, whose own clipboard
// is read without asking the display, and between two editors on one display.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "json/value.h"

namespace brendosta::app {
namespace {

// The types of the current page's top-level layers, in order.
std::vector<std::string> layer_types(Connection& c) {
    json::Json report = c.call("document.inspect", json::Json{{"depth", 1}});
    std::vector<std::string> out;
    const json::Json& page = report["result"]["pages"][0];
    if (page.is_object() && page.contains("children"))
        for (const json::Json& child : page["children"])
            out.push_back(child.contains("type") ? child["type"].get<std::string>() : "");
    return out;
}

void chord(Connection& c, const char* key) {
    ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"key", key}, {"ctrl", true}}}))["ok"], true);
}

// Waits until the page holds `count` layers, the last of type `type`; a screenshot taken meanwhile shows
// the editor still answers.
::testing::AssertionResult page_holds(Connection& c, std::size_t count, const std::string& type) {
    std::vector<std::string> types;
    auto r = wait_until("a pasted " + type, [&] {
        types = layer_types(c);
        return types.size() == count && types.back() == type;
    });
    if (!r) {
        std::string listed;
        for (const std::string& t : types)
            listed += t + " ";
        return r << "; the page holds: " << listed;
    }
    if (!take_screenshot(c)) return ::testing::AssertionFailure() << "no screenshot";
    return r;
}

TEST(ClipboardWindow, LayersTextsAndImagesPasteWithinOneEditorAndBetweenTwo) {
    // Both editors need one display: the test runs itself again inside a virtual display.
    if (!std::getenv("DISPLAY")) {
        if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
        EXPECT_EQ(rerun_under_xvfb("ClipboardWindow.*", "", "1280x800x24"), 0);
        return;
    }
    auto first = start_controlled_editor("", {}, "");
    ASSERT_TRUE(first);
    auto second = start_controlled_editor("", {}, "");
    ASSERT_TRUE(second);
    Connection& a = *first.control;
    Connection& b = *second.control;
    run(a, "file.new", json::Json::object());
    run(b, "file.new", json::Json::object());
    const std::uint64_t square =
        created(run(a, "node.create",
                    json::Json{{"type", "rectangle"}, {"x", 10}, {"y", 20}, {"width", 100}, {"height", 50}}));
    ASSERT_NE(square, 0u);

    // A layer: pasted in the same editor from its own clipboard, in the other as the copied SVG.
    run(a, "select.set", json::Json{{"ids", ids({square})}});
    chord(a, "C");
    chord(a, "V");
    ASSERT_TRUE(page_holds(a, 2, "RECTANGLE"));
    chord(b, "V");
    ASSERT_TRUE(page_holds(b, 1, "FRAME"));  // the copied SVG, imported

    // A text layer copies as its characters.
    const std::uint64_t note =
        created(run(a, "text.create", json::Json{{"text", "Settings"}, {"x", 200}, {"y", 20}}));
    ASSERT_NE(note, 0u);
    run(a, "select.set", json::Json{{"ids", ids({note})}});
    chord(a, "C");
    chord(a, "V");
    ASSERT_TRUE(page_holds(a, 4, "TEXT"));
    chord(b, "V");
    ASSERT_TRUE(page_holds(b, 2, "TEXT"));

    // An image: "Copy as PNG", pasted as an image layer in either editor.
    run(a, "select.set", json::Json{{"ids", ids({square})}});
    ASSERT_EQ(a.call("ui.menu.invoke", json::Json{{"id", "edit.copyAsPng"}})["ok"], true);
    chord(a, "V");
    ASSERT_TRUE(page_holds(a, 5, "RECTANGLE"));  // an image fills a rectangle
    chord(b, "V");
    ASSERT_TRUE(page_holds(b, 3, "RECTANGLE"));

    // And back: what the second editor copies pastes in the first, twice over.
    chord(b, "C");
    for (std::size_t n : {6u, 7u}) {
        chord(a, "V");
        ASSERT_TRUE(page_holds(a, n, "FRAME"));
    }

    for (auto* e : {&first, &second}) {
        EXPECT_EQ(e->control->call("app.quit", json::Json{{"force", true}})["ok"], true);
        const std::string err = e->editor->stderr_text();
        EXPECT_EQ(e->editor->wait_exit(std::chrono::seconds(30)), 0) << err;
        EXPECT_EQ(err.find("X Error"), std::string::npos) << err;
    }
}

}  // namespace
}  // namespace brendosta::app

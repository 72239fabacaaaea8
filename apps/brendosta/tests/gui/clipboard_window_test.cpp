// Copy and paste through the system clipboard in the real editor: within one editor, whose own clipboard
// is read without asking the display, and between two editors on one display.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "base/base64.h"
#include "json/value.h"
#include "render/codecs/image_encoders.h"
#include "ui-support/x11_clipboard.h"
#include "ui/menus/clipboard_copy.h"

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
        EXPECT_EQ(rerun_under_xvfb("ClipboardWindow.LayersTextsAndImages*", "", "1280x800x24"), 0);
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

    // A layer: pasted in the same editor from its own clipboard, in the other from the layers the first
    // offered beside the SVG.
    run(a, "select.set", json::Json{{"ids", ids({square})}});
    chord(a, "C");
    chord(a, "V");
    ASSERT_TRUE(page_holds(a, 2, "RECTANGLE"));
    chord(b, "V");
    ASSERT_TRUE(page_holds(b, 1, "RECTANGLE"));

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

    // And back: what the second editor copies (the image it pasted) pastes in the first, twice over.
    chord(b, "C");
    for (std::size_t n : {6u, 7u}) {
        chord(a, "V");
        ASSERT_TRUE(page_holds(a, n, "RECTANGLE"));
    }

    for (auto* e : {&first, &second}) {
        EXPECT_EQ(e->control->call("app.quit", json::Json{{"force", true}})["ok"], true);
        const std::string err = e->editor->stderr_text();
        EXPECT_EQ(e->editor->wait_exit(std::chrono::seconds(30)), 0) << err;
        EXPECT_EQ(err.find("X Error"), std::string::npos) << err;
    }
}

// A child of the layer report's `children` by name.
std::optional<json::Json> child_named(const json::Json& layer, std::string_view name) {
    if (!layer.contains("children")) return std::nullopt;
    for (const json::Json& child : layer["children"])
        if (child["name"] == name) return child;
    return std::nullopt;
}

// A frame with a rectangle painted with an image, a main component and an instance of it, copied in one
// editor and pasted in another: the same tree arrives, the instance still an instance of the pasted
// component and the image's bytes with it. Other programs still read the frame as SVG text.
TEST(ClipboardWindow, LayersOfAFrameKeepTheirTreeInAnotherEditor) {
    if (!std::getenv("DISPLAY")) {
        if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
        EXPECT_EQ(rerun_under_xvfb("ClipboardWindow.LayersOfAFrame*", "", "1280x800x24"), 0);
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
    const std::uint64_t card = created(run(a, "node.create",
                                           json::Json{{"type", "frame"},
                                                      {"x", 40},
                                                      {"y", 40},
                                                      {"width", 300},
                                                      {"height", 200},
                                                      {"props", {{"name", "Card"}}}}));
    ASSERT_NE(card, 0u);
    std::vector<std::uint8_t> red(4 * 4 * 4, 255);
    for (std::size_t i = 0; i < red.size(); i += 4)
        red[i + 1] = red[i + 2] = 0;
    const auto png = render::encode_png_rgba(red, 4, 4, std::nullopt);
    ASSERT_TRUE(png);
    const std::uint64_t photo =
        created(run(a, "file.placeImage",
                    json::Json{{"data", base::base64_encode(std::string_view(
                                            reinterpret_cast<const char*>(png->data()), png->size()))},
                               {"parent", json::json_uint(card)},
                               {"x", 50},
                               {"y", 50},
                               {"name", "Photo"}}));
    ASSERT_NE(photo, 0u);
    const std::uint64_t badge = created(run(a, "node.create",
                                            json::Json{{"type", "frame"},
                                                       {"x", 150},
                                                       {"y", 50},
                                                       {"width", 40},
                                                       {"height", 20},
                                                       {"parent", json::json_uint(card)},
                                                       {"props", {{"name", "Badge"}}}}));
    run(a, "component.create", json::Json{{"ids", ids({badge})}});
    const std::uint64_t instance = created(run(a, "instance.create",
                                               json::Json{{"component", json::json_uint(badge)},
                                                          {"parent", json::json_uint(card)},
                                                          {"x", 150},
                                                          {"y", 100}}));
    ASSERT_NE(instance, 0u);
    run(a, "select.set", json::Json{{"ids", ids({card})}});
    chord(a, "C");
    // The system clipboard: SVG text for every program, and the layers under this program's own target.
    std::optional<std::string> text;
    ASSERT_TRUE(wait_until("the copied text", [&] {
        text = ui_support::read_x11_clipboard("UTF8_STRING", std::chrono::seconds(5));
        return text && text->find("<svg") != std::string::npos;
    }));
    EXPECT_TRUE(ui_support::read_x11_clipboard(ui::kPeltoLayersTarget, std::chrono::seconds(5)));

    chord(b, "V");
    ASSERT_TRUE(page_holds(b, 1, "FRAME"));
    const json::Json page = b.call("document.inspect", json::Json{{"depth", 1}})["result"]["pages"][0];
    const std::uint64_t pasted = page["children"][0]["id"].get<std::uint64_t>();
    const json::Json frame = run(b, "node.get", json::Json{{"id", json::json_uint(pasted)}});
    EXPECT_EQ(frame["name"], "Card");
    ASSERT_EQ(frame["children"].size(), 3u) << frame.dump();
    const std::optional<json::Json> photo_b = child_named(frame, "Photo");
    const std::optional<json::Json> badge_b = child_named(frame, "Badge");
    ASSERT_TRUE(photo_b && badge_b) << frame.dump();
    std::optional<json::Json> instance_b;
    for (const json::Json& child : frame["children"])
        if (child["type"] == "INSTANCE") instance_b = child;
    ASSERT_TRUE(instance_b) << frame.dump();
    EXPECT_EQ((*badge_b)["type"], "COMPONENT");
    const json::Json inst = run(b, "node.get", json::Json{{"id", (*instance_b)["id"]}});
    EXPECT_EQ(inst["mainComponent"], (*badge_b)["id"]) << inst.dump();
    // The image came with its bytes: the pasted rectangle paints it.
    const json::Json image = run(b, "node.get", json::Json{{"id", (*photo_b)["id"]}});
    ASSERT_TRUE(image["fills"].is_array() && !image["fills"].empty()) << image.dump();
    const json::Json copied = run(a, "node.get", json::Json{{"id", json::json_uint(photo)}});
    EXPECT_EQ(image["fills"][0]["type"], "image") << image.dump();
    EXPECT_EQ(image["fills"][0]["image"], copied["fills"][0]["image"]) << image.dump();
    EXPECT_EQ(b.call("document.inspect", json::Json::object())["result"]["images"], 1) << image.dump();

    for (auto* e : {&first, &second}) {
        EXPECT_EQ(e->control->call("app.quit", json::Json{{"force", true}})["ok"], true);
        const std::string err = e->editor->stderr_text();
        EXPECT_EQ(e->editor->wait_exit(std::chrono::seconds(30)), 0) << err;
    }
}

}  // namespace
}  // namespace brendosta::app

/*
 * Pins down how widget and panel JSON is read, by comparing error messages word for word and a few
 * of the values that come out. Texts go straight to read_widget_render and read_panel, so only
 * reading is tested here, not the limits checked later. A change in a message's wording or in the
 * order of the reader's checks shows up as a failure.
 */
#include <string>

#include <gtest/gtest.h>

#include "json/print.h"
#include "plugin/widget_render.h"

namespace brendosta::plugin {
namespace {

// Folds both outcomes into one string, so that a table row can expect either "ok" or a message.
std::string render_error(std::string_view text) {
    auto r = read_widget_render(text);
    return r ? std::string("ok") : r.error().message;
}

TEST(WidgetRead, Cases) {
    struct Case {
        const char* text;
        const char* message;
    };
    // `root` is required, `state` may be missing or null, and unknown keys pass. An array is read
    // by position, state first and then root; `[]` and `[{}]` both report length 1, so that number
    // isn't the count of elements.
    const Case cases[] = {
        {R"({"root":{}})", "ok"},
        {R"({})", "missing field `root`"},
        {R"({"state":{"a":1}})", "missing field `root`"},
        {R"({"root":{"type":"Frame"}})",
         "unknown variant `Frame`, expected one of `frame`, `text`, `rectangle`, `ellipse`, `image`"},
        {R"({"root":{"fill":null}})", "ok"},
        {R"({"root":{"name":null}})", "invalid type: null, expected a string"},
        {R"({"root":{"x":"10"}})", "invalid type: string \"10\", expected f64"},
        {R"({"state":null,"root":{}})", "ok"},
        {R"({"state":[1],"root":{}})", "invalid type: sequence, expected a map"},
        {R"({"root":{},"root":{}})", "duplicate field `root`"},
        {R"({"root":{"u":true,"v":{"w":[1]},"children":[{"z":[]}]}})", "ok"},
        {R"({"root":{"type":{"text":null}}})", "ok"},
        {R"([null,{}])", "ok"},
        {R"([])", "invalid length 1, expected struct WidgetRender with 2 elements"},
        {R"([{}])", "invalid length 1, expected struct WidgetRender with 2 elements"},
        {R"({"root":{"layout":"diagonal"}})",
         "unknown variant `diagonal`, expected `horizontal` or `vertical`"},
        {R"({"root":{"align":"left"}})", "unknown variant `left`, expected one of `min`, `center`, `max`"},
        {R"("root")", "invalid type: string \"root\", expected struct WidgetRender"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render_error(c.text), c.message) << c.text;
}

// Unlike a second `root`, which is refused, a repeated key inside the state replaces the earlier
// one.
TEST(WidgetRead, StateKeepsTheLastOfARepeatedKey) {
    auto r = read_widget_render(R"({"state":{"a":1,"a":2},"root":{"type":{"text":null}}})");
    ASSERT_TRUE(r) << r.error().to_string();
    EXPECT_EQ(json::json_to_compact_text(*r->state), R"({"a":2})");
    EXPECT_EQ(r->root.type, WidgetNodeType::text);
}

TEST(WidgetRead, NestingStopsAt128Levels) {
    // `levels` must be at least 2, as the subtraction is unsigned. The two objects count too: 127
    // levels means 125 arrays, and one more is refused.
    auto nested = [](std::size_t levels) {
        std::string s = R"({"root":{"x":null,"u":)";  // two levels before the unknown value
        return s + std::string(levels - 2, '[') + std::string(levels - 2, ']') + "}}";
    };
    EXPECT_EQ(render_error(nested(127)), "ok");
    EXPECT_EQ(render_error(nested(128)), "recursion limit exceeded");
}

// `value` and `default` fill the same field: a lone `value` ends up in default_value, and both
// together are a duplicate.
TEST(PanelRead, ControlsAreParams) {
    auto p = read_panel(R"({})");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->title, "");
    EXPECT_TRUE(p->controls.empty());
    p = read_panel(R"({"title":"T","controls":[{"name":"n","value":3}]})");
    ASSERT_TRUE(p) << p.error().to_string();
    ASSERT_EQ(p->controls.size(), 1u);
    EXPECT_EQ(json::json_to_compact_text(*p->controls[0].default_value), "3");
    p = read_panel(R"({"controls":[{"default":1,"value":3}]})");
    ASSERT_FALSE(p);
    EXPECT_EQ(p.error().message, "duplicate field `default`");
    p = read_panel(R"({"controls":null})");
    ASSERT_FALSE(p);
    EXPECT_EQ(p.error().message, "invalid type: null, expected a sequence");
}

}  // namespace
}  // namespace brendosta::plugin

/*
 * Pins the exact messages and the cleaned-up results of the manifest, panel and widget validators.
 * Small builders splice JSON fragments into otherwise acceptable text, and the `*_result` helpers
 * reduce a validation to `ok` or its error string, so a plain string comparison covers both
 * outcomes. Tests that look at cleaned values call the validators directly and assert success
 * before reading the result. The tests share no mutable state, so their order doesn't matter.
 */
#include <string>

#include <gtest/gtest.h>

#include "json/print.h"
#include "plugin/validation.h"

namespace brendosta::plugin {
namespace {

// `extra` lands just before the closing brace, so it must be empty or start with a comma. The
// fixed part is 38 characters long, and the duplicate `id` case relies on that: its comma is
// column 39 and the second `"id"` ends at column 43. Changing the base text moves the expected
// column.
std::string manifest_with(std::string_view extra) {
    return R"({"id":"a.b","name":"A","main":"m.wasm")" + std::string(extra) + "}";
}

std::string manifest_result(std::string_view text) {
    auto m = validate_manifest(text);
    return m ? std::string("ok") : m.error();
}

// Rows sit next to the limits they test: an id of 64 letters passes and 65 fails, equal `min` and
// `max` pass while 2 over 1 fails.
TEST(ValidateManifest, Messages) {
    struct Case {
        std::string text;
        std::string want;
    };
    // One letter over the limit. The message quotes the first 40 letters followed by an ellipsis,
    // so a long id can't flood the error text.
    const std::string long_id(65, 'a');
    // Escapes inside the raw strings reach the JSON reader as written, so `\t` becomes a tab there
    // and not in C++. That is why tabs around `ab` are trimmed and accepted, while one between `a`
    // and `b` is a control character. The row with two `a b` commands also fixes an order: the
    // duplicate is reported ahead of the malformed id, which the next row shows is an error by
    // itself.
    const Case cases[] = {
        {R"({"id":")" + long_id + R"(","name":"A","main":"m.wasm"})",
         "manifest: id `" + std::string(40, 'a') +
             "\u2026` must be 1\u201364 letters, digits, `.`, `-` or `_`"},
        {R"({"id":")" + std::string(64, 'a') + R"(","name":"A","main":"m.wasm"})", "ok"},
        {R"({"id":"a b","name":"A","main":"m.wasm"})",
         "manifest: id `a b` must be 1\u201364 letters, digits, `.`, `-` or `_`"},
        {R"({"id":"a","name":"   ","main":"m.wasm"})", "manifest: `name` is empty"},
        {R"({"id":"a","name":"a\tb","main":"m.wasm"})", "manifest: name contains control characters"},
        {R"({"id":"a","name":"\tab\t","main":"m.wasm"})", "ok"},
        {R"({"id":"a","name":"A","main":"m.wasm","description":"one.\ntwo."})",
         "manifest: description contains control characters"},
        {manifest_with(R"(,"version":")" + std::string(33, 'v') + R"(")"),
         "manifest: version is longer than 32 characters"},
        {R"({"id":"a","name":"A","main":"M.WASM"})", "ok"},
        {R"({"id":"a","name":"A","main":"sub/./m.wasm"})", "ok"},
        {R"({"id":"a","name":"A","main":"../x.wasm"})",
         "manifest: `main` must be a relative path to a .wasm file inside the plugin's folder (got "
         "`../x.wasm`)"},
        {R"({"id":"a","name":"A","main":"/x.wasm"})",
         "manifest: `main` must be a relative path to a .wasm file inside the plugin's folder (got "
         "`/x.wasm`)"},
        {R"({"id":"a","name":"A","main":"\\x.wasm"})",
         "manifest: `main` must be a relative path to a .wasm file inside the plugin's folder (got "
         "`\\x.wasm`)"},
        {R"({"id":"a","name":"A","main":"c:x.wasm"})",
         "manifest: `main` must be a relative path to a .wasm file inside the plugin's folder (got "
         "`c:x.wasm`)"},
        {R"({"id":"a","name":"A","main":"a//x.wasm"})",
         "manifest: `main` must be a relative path to a .wasm file inside the plugin's folder (got "
         "`a//x.wasm`)"},
        {R"({"id":"a","name":"A","main":"a/../x.wasm"})",
         "manifest: `main` must be a relative path to a .wasm file inside the plugin's folder (got "
         "`a/../x.wasm`)"},
        {R"({"id":"a","name":"A","main":"x.wat"})",
         "manifest: `main` must be a relative path to a .wasm file inside the plugin's folder (got `x.wat`)"},
        {manifest_with(R"(,"api":4)"), "manifest: plugin API 4 isn't supported (this Pelto runs API 3)"},
        {manifest_with(R"(,"api":0)"), "manifest: plugin API 0 isn't supported (this Pelto runs API 3)"},
        {manifest_with(R"(,"api":2,"widget":true)"), "manifest: a widget needs plugin API 3 (`\"api\": 3`)"},
        {manifest_with(R"(,"permissions":{"commands":["node.*","*","select_all"]})"), "ok"},
        {manifest_with(R"(,"permissions":{"commands":["node-set"]})"),
         "manifest: `node-set` in `permissions.commands` isn't a command id or `prefix.*`"},
        {manifest_with(R"(,"permissions":{"commands":["*.x"]})"),
         "manifest: `*.x` in `permissions.commands` isn't a command id or `prefix.*`"},
        {manifest_with(R"(,"commands":[{"id":"a b","label":"x"},{"id":"a b","label":"y"}])"),
         "manifest: two commands are called `a b`"},
        {manifest_with(R"(,"commands":[{"id":"a b","label":"x"}])"),
         "manifest: command id `a b` must be 1\u201364 letters, digits, `.`, `-` or `_`"},
        {manifest_with(R"(,"commands":[{"id":"r","label":"x","params":[{"name":"go","type":"button"}]}])"),
         "manifest: parameter `go`: buttons and notes only go in panels"},
        {manifest_with(R"(,"commands":[{"id":"r","label":"x","params":[{"name":"s","type":"select"}]}])"),
         "manifest: parameter `s` has no options"},
        {manifest_with(R"(,"commands":[{"id":"r","label":"x","params":[{"name":"n","min":2,"max":1}]}])"),
         "manifest: parameter `n` has bad bounds"},
        {manifest_with(R"(,"commands":[{"id":"r","label":"x","params":[{"name":"n","min":2,"max":2}]}])"),
         "ok"},
        {manifest_with(R"(,"commands":[{"id":"r","label":"x","params":[{"name":"n"},{"name":"n"}]}])"),
         "manifest: command `r` declares `n` twice"},
        {manifest_with(R"(,"id":"b")"), "manifest: duplicate field `id` at line 1 column 43"},
        {R"({"name":"A"})", "manifest: missing field `id` at line 1 column 12"},
    };
    // EXPECT lets the loop go on after a mismatch, and the streamed text tells which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(manifest_result(c.text), c.want) << c.text;
}

TEST(ValidateManifest, SizeLimitComesBeforeReading) {
    std::string text = manifest_with("");
    // Pads with spaces before the closing brace, where JSON allows whitespace, so the text reaches
    // the limit exactly and still parses.
    text.insert(text.size() - 1, kMaxManifestBytes - text.size(), ' ');
    EXPECT_EQ(text.size(), kMaxManifestBytes);
    EXPECT_EQ(manifest_result(text), "ok");
    text.insert(text.size() - 1, " ");
    EXPECT_EQ(manifest_result(text), "the manifest is larger than 256 KB");
    // A run of open brackets could never parse. Getting the size message here shows that the
    // length is tested before the reader sees the text.
    EXPECT_EQ(manifest_result(std::string(kMaxManifestBytes + 1, '[')), "the manifest is larger than 256 KB");
}

// Follows one manifest through the clean-up: surrounding spaces go, a blank label falls back to
// the command's id, and defaults are normalised or dropped.
TEST(ValidateManifest, CleansInPlace) {
    auto m = validate_manifest(
        R"({"id":"a.b","main":"m.wasm","name":" Grid ","commands":[{"id":"r","label":"  ","params":[{"name":"s","label":" S ",)"
        R"("type":"select","options":[" A ","B"],"default":"C"},{"name":"c","type":"color","default":"f00"}]}]})");
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(m->name, "Grid");
    const PluginCommand& c = m->commands.at(0);
    EXPECT_EQ(c.label, "r");
    EXPECT_EQ(c.params[0].label, "S");
    EXPECT_EQ(c.params[0].options, (std::vector<std::string>{"A", "B"}));
    // The options become `A` and `B` after trimming. The default `C` matches neither, so it is
    // discarded without failing the manifest.
    EXPECT_FALSE(c.params[0].default_value);
    // Each digit of the short form is doubled and upper-cased, so `f00` becomes `#FF0000`. The
    // expected text includes the quotes because the value is printed as JSON.
    EXPECT_EQ(json::json_to_compact_text(*c.params[1].default_value), R"("#FF0000")");
}

// A manifest that lists no commands gets a single `run` command, unless it declares a widget, in
// which case the list stays empty.
TEST(ValidateManifest, DefaultCommandOnlyWithoutWidget) {
    auto m = validate_manifest(manifest_with(""));
    ASSERT_TRUE(m);
    // Stops the test on a wrong size, so the indexing below can't run past the end.
    ASSERT_EQ(m->commands.size(), 1u);
    EXPECT_EQ(m->commands[0].id, "run");
    EXPECT_EQ(m->commands[0].label, "Run");
    // The API number is spelled out because a widget is refused under API 2.
    m = validate_manifest(manifest_with(R"(,"api":3,"widget":true)"));
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->commands.empty());
}

// A manifest passed as a JSON value must get the same trimming and the same messages as one passed
// as text.
TEST(ValidateManifest, ValueFormGoesThroughTheText) {
    auto read = deserialize_manifest(R"({"id":"a","name":" N ","main":"m.wasm"})");
    ASSERT_TRUE(read);
    auto m = validate_manifest_value(manifest_to_json(*read));
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(m->name, "N");
    // Starts from the manifest as read, so the API number is the one thing that can make this
    // value fail.
    Json bad = manifest_to_json(*read);
    bad["api"] = json::json_uint(7);
    EXPECT_EQ(validate_manifest_value(bad).error(),
              "manifest: plugin API 7 isn't supported (this Pelto runs API 3)");
}

std::string panel_result(std::string_view text) {
    auto p = validate_panel(text);
    return p ? std::string("ok") : p.error();
}

// The note's value is dropped even though the panel is accepted. The number control keeps its
// value, turned from the string `4` into a number that prints as `4.0`.
TEST(ValidatePanel, ButtonsAndNotesKeepNoDefault) {
    auto p = validate_panel(
        R"({"controls":[{"type":"note","value":"0f0"},{"name":"n","type":"number","value":"4"}]})");
    ASSERT_TRUE(p) << p.error();
    EXPECT_FALSE(p->controls[0].default_value);
    EXPECT_EQ(json::json_to_compact_text(*p->controls[1].default_value), "4.0");
}

TEST(ValidatePanel, Messages) {
    EXPECT_EQ(panel_result(R"({"controls":[{"name":"a"},{"name":"a"}]})"),
              "panel: two controls are called `a`");
    // Notes may go unnamed, and two of them don't count as duplicates. A button does need a name,
    // as the next check shows.
    EXPECT_EQ(
        panel_result(
            R"({"controls":[{"type":"note","label":"x"},{"type":"note"},{"type":"button","name":"go"}]})"),
        "ok");
    EXPECT_EQ(panel_result(R"({"controls":[{"type":"button"}]})"),
              "panel: parameter name `` must be 1\u201364 letters, digits, `.`, `-` or `_`");
    EXPECT_EQ(panel_result(R"({"title":")" + std::string(65, 't') + R"("})"),
              "panel: title is longer than 64 characters");
    // Left open so the closing brackets can be added after the loop. The names run from `c0` to
    // `c64`, 65 distinct ones, so the duplicate check can't fire before the count check.
    std::string many = R"({"controls":[)";
    for (int i = 0; i < 65; ++i)
        many += (i ? "," : "") + std::string(R"({"name":"c)") + std::to_string(i) + R"("})";
    EXPECT_EQ(panel_result(many + "]}"), "panel: more than 64 controls");
    // Blank text holds no JSON value, so the size message again means the length is tested first.
    EXPECT_EQ(panel_result(std::string(kMaxPanelBytes + 1, ' ')), "the panel is larger than 64 KB");
    // A reader error is passed on with the `panel: ` prefix and its position.
    EXPECT_EQ(panel_result("{"), "panel: EOF while parsing an object at line 1 column 1");
}

std::string widget_result(std::string_view text) {
    auto w = validate_widget_render(text);
    return w ? std::string("ok") : w.error();
}

// `keys` fills the root object from its start, so unlike `manifest_with` it takes no leading
// comma.
std::string root_with(std::string_view keys) {
    return R"({"root":{)" + std::string(keys) + "}}";
}

// Wraps an innermost `{}` in `depth` parents, giving `depth` + 1 layers counting the root. So
// `chain(15)` is 16 layers and passes, while `chain(16)` is 17 and fails.
std::string chain(std::size_t depth) {
    std::string s = R"({"root":)";
    for (std::size_t i = 0; i < depth; ++i)
        s += R"({"children":[)";
    s += "{}";
    for (std::size_t i = 0; i < depth; ++i)
        s += "]}";
    return s + "}";
}

// `bytes` counts base64 characters, not decoded bytes; four characters carry three bytes.
std::string image(std::size_t bytes) {
    return R"({"type":"image","data":")" + std::string(bytes, 'A') + R"("})";
}

TEST(ValidateWidget, Messages) {
    // The root counts as a layer too, so 256 children make 257 and cross the limit of 256.
    std::string wide = R"({"root":{"children":[)";
    for (int i = 0; i < 256; ++i)
        wide += std::string(i ? "," : "") + "{}";
    struct Case {
        std::string text;
        std::string want;
    };
    // A layer without a `type` is treated as a frame. For images, 1 MB takes 349526 groups of
    // four, or 1398104 characters: one such image passes its own limit, but two exceed 2 MB
    // together. Two of 1398100 decode to 2097150 bytes, just under 2097152, and pass; a single one
    // of 1398108 is too long.
    const Case cases[] = {
        {"{}", "widget: missing field `root` at line 1 column 2"},
        {root_with(R"("type":"Frame")"),
         "widget: unknown variant `Frame`, expected one of `frame`, `text`, `rectangle`, `ellipse`, `image` "
         "at line 1 column 23"},
        {root_with(R"("type":"text")"), "widget: the root must be a frame"},
        {wide + "]}}", "widget: more than 256 layers"},
        {chain(15), "ok"},
        {chain(16), "widget: layers nest more than 16 deep"},
        {root_with(R"("x":4000)"), "ok"},
        {root_with(R"("x":4000.5)"), "widget: `x` must be a number from -4000 to 4000"},
        {root_with(R"("opacity":1.5)"), "widget: `opacity` must be a number from 0 to 1"},
        {root_with(R"("strokeWeight":65)"), "widget: `strokeWeight` must be a number from 0 to 64"},
        {root_with(R"("fill":"red")"), "widget: `fill` must be a hex colour like #FF5A5F"},
        {root_with(R"("bold":true)"), "widget: `text` doesn't apply to a Frame layer"},
        {root_with(R"("children":[{"type":"text","gap":1}])"),
         "widget: `layout` doesn't apply to a Text layer"},
        {root_with(R"("children":[{"type":"rectangle","gap":1}])"),
         "widget: `layout` doesn't apply to a Rectangle layer"},
        {root_with(R"("children":[{"type":"text","children":[]}])"), "ok"},
        {root_with(R"("children":[{"type":"text","children":[{}]}])"),
         "widget: `children` doesn't apply to a Text layer"},
        {root_with(R"("children":[{"type":"text","text":"a\nb"}])"), "ok"},
        {root_with(R"("children":[{"type":"text","text":"a\tb"}])"),
         "widget: a text contains control characters"},
        {root_with(R"("children":[{"type":"text","text":"a\rb"}])"),
         "widget: a text contains control characters"},
        {root_with(R"("target":"btn.save-1")"), "ok"},
        {root_with(R"("target":"save button")"),
         "widget: target `save button` must be 1\u201364 letters, digits, `.`, `-` or `_`"},
        {root_with(R"("children":[{"type":"image","data":"  "}])"),
         "widget: an image needs `data` (base64) of at most 1024 KB"},
        {root_with("\"children\":[" + image(1398104) + "," + image(1398104) + "]"),
         "widget: the images are larger than 2 MB together"},
        {root_with("\"children\":[" + image(1398100) + "," + image(1398100) + "]"), "ok"},
        {root_with("\"children\":[" + image(1398108) + "]"),
         "widget: an image needs `data` (base64) of at most 1024 KB"},
        {R"({"state":{"":1},"root":{}})",
         "widget: a state key must be 1\u2013128 characters without control characters"},
        {R"({"state":{")" + std::string(129, 'k') + R"(":1},"root":{}})",
         "widget: a state key must be 1\u2013128 characters without control characters"},
    };
    // The image rows run to over a million characters, so a failure prints just the first 200.
    for (const Case& c : cases)
        EXPECT_EQ(widget_result(c.text), c.want) << c.text.substr(0, 200);
}

TEST(ValidateWidget, StateSizeAndWholeTextLimits) {
    // {"s":"..."} of exactly 16384 bytes as compact text.
    const std::string state_of = R"({"s":")";
    // The opening part is 6 bytes and the closing quote and brace are 2, which leaves 16376 for
    // the filler. One more `x` in the second check crosses the limit.
    const std::size_t fill = 16384 - state_of.size() - 2;
    EXPECT_EQ(widget_result(R"({"state":)" + state_of + std::string(fill, 'x') + R"("},"root":{}})"), "ok");
    EXPECT_EQ(widget_result(R"({"state":)" + state_of + std::string(fill + 1, 'x') + R"("},"root":{}})"),
              "widget: the state is larger than 16 KB");
    std::string text = R"({"root":{}})";
    // Trailing spaces are legal after the JSON value, so this reaches the whole-text limit without
    // touching the state limit.
    text.append(kMaxWidgetBytes - text.size(), ' ');
    EXPECT_EQ(widget_result(text), "ok");
    EXPECT_EQ(widget_result(text + " "), "the widget is larger than 4 MB");
}

// Colours come out upper-case with a leading `#`. An alpha of `80` is kept, while a fully opaque
// `FF` is removed, so `#FF0000FF` ends as `#FF0000`.
TEST(ValidateWidget, CleansNamesAndColours) {
    auto w = validate_widget_render(root_with(
        R"("name":"  )" + std::string(60, 'n') +
        R"(  ","fill":"f00","stroke":"#ff000080","children":[{"type":"text","color":"#FF0000FF"}])"));
    ASSERT_TRUE(w) << w.error();
    EXPECT_EQ(w->root.name, std::string(60, 'n'));
    EXPECT_EQ(*w->root.fill, "#FF0000");
    EXPECT_EQ(*w->root.stroke, "#FF000080");
    EXPECT_EQ(*w->root.children[0].color, "#FF0000");
}

TEST(ValidateWidget, NestingBeyondTheReaderIsItsError) {
    // Two enclosing objects and 126 arrays make 128 open levels, enough to trip the reader's own
    // limit before the 16-layer rule is reached.
    std::string deep = R"({"root":{"u":)" + std::string(126, '[') + std::string(126, ']') + "}}";
    // `rfind` from position 0 can match only at the start, so this is a prefix test that leaves
    // the rest of the message open.
    EXPECT_EQ(widget_result(deep).rfind("widget: recursion limit exceeded", 0), 0u) << widget_result(deep);
}

}  // namespace
}  // namespace brendosta::plugin

// The file preview's light layer map: only each layer's background is kept.

#include <string>

#include <gtest/gtest.h>

#include "json/print.h"
#include "model/json/preview_codec.h"

namespace brendosta::model::json {
namespace {

// Each entry as "key=background" ("key=-" without one), or the error.
std::string shown(std::string_view text) {
    TextReader r(text);
    auto m = deserialize_preview_node_map(r);
    if (!m) return m.error().to_string();
    // Reading the map stops at its closing brace, so what follows it is checked separately.
    if (auto end = r.finish(); !end) return end.error().to_string();
    std::string out;
    // Entries come out in text order of their keys, not file order: "01" is listed before "1".
    for (const auto& [key, node] : *m) {
        if (!out.empty()) out += ' ';
        // A background of null and a missing one both print as "-", so the outcome can't tell them
        // apart.
        out += key + "=" + (node.background ? json_to_compact_text(*node.background) : "-");
    }
    return out;
}

TEST(PreviewCodec, KeepsOnlyBackgrounds) {
    struct Case {
        std::string_view text;
        std::string_view outcome;
    };
    // Columns point at the last character read. In the duplicate row the second `background` ends
    // at column 36, and the null before it already counts as the first. In array form a layer has
    // one position, its background, so `[1,2]` fails at the 2, column 9.
    const Case cases[] = {
        {R"({"1":{"type":"page","background":{"r":1,"g":0.5,"b":0,"a":1},"children":[2]},"2":{"name":"x"}})",
         R"(1={"a":1,"b":0,"g":0.5,"r":1} 2=-)"},
        {R"({"3":{"background":null},"4":{}})", "3=- 4=-"},
        {R"({"5":[{"r":0}],"6":[]})", R"(5={"r":0} 6=-)"},
        // A repeated layer keeps the later record; keys stay text.
        {R"({"1":{"background":1},"01":{"background":2},"1":{"background":3}})", "01=2 1=3"},
        {R"({"":{"background":"#fff"},"7":{"background":[1,"x",true]}})", R"(="#fff" 7=[1,"x",true])"},
        {"{}", ""},
        {R"({"1":{"background":null,"background":2}})", "duplicate field `background` at line 1 column 36"},
        {R"({"1":"page"})", "invalid type: string \"page\", expected struct Node at line 1 column 11"},
        {R"({"1":null})", "invalid type: null, expected struct Node at line 1 column 9"},
        {R"({"1":[1,2]})", "trailing characters at line 1 column 9"},
        {R"([{"background":1}])", "invalid type: sequence, expected a map at line 1 column 0"},
        {R"({"1":{"background":nul}})", "expected ident at line 1 column 23"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(shown(c.text), c.outcome);
    }
}

TEST(PreviewCodec, BackgroundsAreBoundedByTheNestingBudget) {
    std::string deep = R"({"1":{"background":)" + std::string(200, '[') + std::string(200, ']') + "}}";
    // The text before the brackets is 19 characters long and opens two objects. Column 145 is
    // therefore the 126th bracket, which would be the 128th open level.
    EXPECT_EQ(shown(deep), "recursion limit exceeded at line 1 column 145");
    // Everything else a layer holds is skipped without building it, at any depth.
    std::string skipped = R"({"1":{"children":)" + std::string(200, '[') + std::string(200, ']') + "}}";
    EXPECT_EQ(shown(skipped), "1=-");
}

TEST(PreviewCodec, OptionalValue) {
    TextReader a("  null");
    auto none = deserialize_optional_json_value(a);
    // Two layers are at work: the result says whether reading succeeded, the optional inside it
    // whether there was a value. A null is a successful read of nothing.
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());
    TextReader b(R"( {"k":[1.5,-2]} )");
    auto some = deserialize_optional_json_value(b);
    ASSERT_TRUE(some && some->has_value());
    // The first star opens the result, the second the optional.
    EXPECT_EQ(json_to_compact_text(**some), R"({"k":[1.5,-2]})");
}

}  // namespace
}  // namespace brendosta::model::json

// Shared styles (their kind flattened into the style's object) and style references, read from value
// trees, buffered content and text, and written back.

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/tests/json_toys.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/style_codec.h"

namespace brendosta::model {

// Writes `v` with the given serializer and returns the text. The leading :: starts the writer's
// name from the global namespace; inside brendosta::model a plain json:: means the nested
// brendosta::model::json, as it does for the serializers passed in below.
template <class T, class Write>
static std::string compact(const T& v, Write&& write) {
    std::string out;
    ::brendosta::json::JsonWriter w(out);
    write(w, v);
    return out;
}
static std::string render(const Style& v) {
    return compact(v, json::serialize_style);
}
static std::string render(const StyleRefs& v) {
    return compact(v, json::serialize_style_refs);
}

}  // namespace brendosta::model

namespace brendosta::model::json {
namespace {

using toys::Golden;
using toys::read_three;

// The kinds in the order of their indexes, counted from 0, which is why the tag 2 in the table
// reads as `effect`. The changed order of names would show in the unknown-kind message too.
constexpr std::string_view kKinds = "expected one of `paint`, `text`, `effect`, `grid`";

// The style's own fields are checked as they are met; other entries are kept, and the kind picks
// from them when the object ends. The text columns show it: a null `description` is reported at
// column 41, the end of that value, but a null `effects` at column 54, the closing brace. Entries
// the chosen kind does not use are dropped, such as "paints":[1] beside the type grid. A style has
// no array form, and an empty `bound` is not written.
constexpr Golden kStyleRows[] = {
    {R"({"id":"S:1","name":"Fill","type":"paint","paints":[]})",
     R"(ok {"id":"S:1","name":"Fill","description":"","type":"paint","paints":[]})"},
    {R"({"type":"grid","grids":[],"paints":[1],"name":"G","id":"S:4","bound":{}})",
     R"(ok {"id":"S:4","name":"G","description":"","type":"grid","grids":[]})"},
    {R"({"id":"S:1","name":"n","type":"paint","paints":[],"extra":true,"description":"d",)"
     R"("bound":{"fills/0/color":"VariableID:2","fill":"VariableID:1"}})",
     R"(ok {"id":"S:1","name":"n","description":"d","type":"paint","paints":[],"bound":{"fill":"VariableID:1",)"
     R"("fills/0/color":"VariableID:2"}})"},
    // The kind's tag may be its index when read from the kept entries, in every source.
    {R"({"id":"S:2","name":"n","type":2,"effects":[]})",
     R"(ok {"id":"S:2","name":"n","description":"","type":"effect","effects":[]})"},
    {R"({"id":"S:1","name":"n","type":"paint"})",
     "missing field `paints`",
     {},
     "missing field `paints` at line 1 column 38"},
    {R"({"id":"S:1","name":"n","type":"text"})",
     "missing field `style`",
     {},
     "missing field `style` at line 1 column 37"},
    {R"({"id":"S:1","name":"n","type":"text","paints":[]})",
     "missing field `style`",
     {},
     "missing field `style` at line 1 column 49"},
    {R"({"id":"S:1","name":"n","type":"effect","effects":null})",
     "invalid type: null, expected a sequence",
     {},
     "invalid type: null, expected a sequence at line 1 column 54"},
    {R"({"name":"n","paints":[]})", "missing field `id`", {}, "missing field `id` at line 1 column 24"},
    {R"({"id":"S:1","type":"paint","paints":[]})",
     "missing field `name`",
     {},
     "missing field `name` at line 1 column 39"},
    {R"({"id":"S:1","name":"n","paints":[]})",
     "missing field `type`",
     {},
     "missing field `type` at line 1 column 35"},
    {R"({"id":"S:1","name":"n","type":4})",
     "invalid value: integer `4`, expected variant index 0 <= i < 4",
     {},
     "invalid value: integer `4`, expected variant index 0 <= i < 4 at line 1 column 32"},
    {R"({"id":"S:1","name":"n","type":-1})",
     "invalid type: integer `-1`, expected variant identifier",
     {},
     "invalid type: integer `-1`, expected variant identifier at line 1 column 33"},
    {R"({"id":"S:1","name":"n","description":null,"type":"paint","paints":[]})",
     "invalid type: null, expected a string",
     {},
     "invalid type: null, expected a string at line 1 column 41"},
    {R"({"id":"S:1","name":"n","bound":{"fill":3},"type":"paint","paints":[]})",
     "invalid type: integer `3`, expected a string",
     {},
     "invalid type: integer `3`, expected a string at line 1 column 40"},
    {R"({"id":"S:1","name":"n","bound":[],"type":"paint","paints":[]})",
     "invalid type: sequence, expected a map",
     {},
     "invalid type: sequence, expected a map at line 1 column 31"},
    {R"(["S:1","n"])",
     "invalid type: sequence, expected struct Style",
     {},
     "invalid type: sequence, expected struct Style at line 1 column 0"},
    // A tree keeps the last `type`; text keeps both and the kind refuses the second.
    {R"({"id":"S:1","name":"n","type":"text","type":"paint","paints":[]})",
     R"(ok {"id":"S:1","name":"n","description":"","type":"paint","paints":[]})",
     {},
     "duplicate field `type` at line 1 column 64"},
    {R"({"id":"S:1","id":"S:2","name":"n","type":"paint","paints":[]})",
     R"(ok {"id":"S:2","name":"n","description":"","type":"paint","paints":[]})",
     {},
     "duplicate field `id` at line 1 column 16"},
};

TEST(StyleCodec, StyleAcrossSources) {
    toys::expect_rows(kStyleRows, read_three<StyleCodec>);
    // The message is joined at run time, so this case stands apart from the constexpr table.
    const std::string unknown = "unknown variant `Paint`, " + std::string(kKinds);
    auto got = read_three<StyleCodec>(R"({"id":"S:1","name":"n","type":"Paint","paints":[]})");
    EXPECT_EQ(got.value, unknown);
    EXPECT_EQ(got.buffered, unknown);
    // The tag itself ends at column 37. Column 50 is the closing brace, because the kind is judged
    // from the kept entries after the object has ended.
    EXPECT_EQ(got.text, unknown + " at line 1 column 50");
}

TEST(StyleCodec, TextStyleBodyTakesDefaults) {
    TextReader r(R"({"id":"S:3","name":"Body","type":"text","style":{"font_size":14}})");
    auto s = StyleCodec::from_text(r);
    ASSERT_TRUE(s) << s.error().to_string();
    // get_if gives a null pointer when the style holds another kind, so the pointer is checked
    // before it is used.
    const auto* text = std::get_if<StyleText>(&s->kind);
    ASSERT_TRUE(text);
    // The expected body starts from the defaults and changes the one field given, so a new default
    // needs no edit here.
    TextStyle want;
    want.font_size = 14;
    EXPECT_EQ(text->style, want);
}

// Five references in the order fill, stroke, effect, grid, text. An unset one is written as null
// and not left out, hence five keys in each "ok" row. An array may be short, and a null in it
// passes over a place: [null,"S:2"] sets the stroke alone. A sixth element is refused, and text
// points to column 22, where "f" starts.
constexpr Golden kRefsRows[] = {
    {R"({})", R"(ok {"fill":null,"stroke":null,"effect":null,"grid":null,"text":null})"},
    {R"([])", R"(ok {"fill":null,"stroke":null,"effect":null,"grid":null,"text":null})"},
    {R"(["S:1"])", R"(ok {"fill":"S:1","stroke":null,"effect":null,"grid":null,"text":null})"},
    {R"([null,"S:2"])", R"(ok {"fill":null,"stroke":"S:2","effect":null,"grid":null,"text":null})"},
    {R"({"corner":"x","text":"S:3","fill":null})",
     R"(ok {"fill":null,"stroke":null,"effect":null,"grid":null,"text":"S:3"})"},
    {R"(["a","b","c","d","e","f"])", "invalid length 6, expected fewer elements in array",
     "invalid length 6, expected 5 elements in sequence", "trailing characters at line 1 column 22"},
    {R"({"fill":3})",
     "invalid type: integer `3`, expected a string",
     {},
     "invalid type: integer `3`, expected a string at line 1 column 9"},
    {R"(null)",
     "invalid type: null, expected struct StyleRefs",
     {},
     "invalid type: null, expected struct StyleRefs at line 1 column 4"},
};

TEST(StyleCodec, StyleRefsAcrossSources) {
    toys::expect_rows(kRefsRows, read_three<StyleRefsCodec>);
}

TEST(StyleCodec, WrittenForms) {
    EXPECT_EQ(json_to_compact_text(style_refs_to_value(StyleRefs{})),
              R"({"effect":null,"fill":null,"grid":null,"stroke":null,"text":null})");
    Style s{"S:9", "Grid", "", StyleGrid{}, {}};
    // The kind adds two members to the flat object, its tag and its own list. There are no
    // bindings yet, so `bound` is absent.
    EXPECT_EQ(render(s), R"({"id":"S:9","name":"Grid","description":"","type":"grid","grids":[]})");
    EXPECT_EQ(json_to_compact_text(style_to_value(s)),
              R"({"description":"","grids":[],"id":"S:9","name":"Grid","type":"grid"})");
    // One binding is enough to make `bound` appear. The slashes are part of one plain key; nothing
    // splits it into nested objects.
    s.bound["layoutGrids/0/size"] = "VariableID:4";
    EXPECT_EQ(json_to_compact_text(style_to_value(s).at("bound")),
              R"({"layoutGrids/0/size":"VariableID:4"})");
}

// PELTO_TEST_DATA has to end in "/tests/data": its last 11 characters are cut by length alone,
// without comparing them, and the codecs' own data folder is put in their place. A file that
// cannot be opened gives an empty string, so callers check for that.
std::string read_file(const std::string& name) {
    std::string_view model_data = PELTO_TEST_DATA;
    model_data.remove_suffix(std::string_view("/tests/data").size());
    // Binary mode keeps the bytes as they are on disk, without translating line ends.
    std::ifstream in(std::string(model_data) + "/json/tests/data/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One style of each kind, with bindings: read from text, written, and read again to the same records;
// the same through a value tree and buffered content.
TEST(StyleCodec, EveryKindRoundTrips) {
    const std::string text = read_file("styles.json");
    ASSERT_FALSE(text.empty());
    TextReader r(text);
    auto styles = deserialize_style_list(r);
    ASSERT_TRUE(styles) << styles.error().to_string();
    // A list that was read does not show that the text ended with it, so the reader must also
    // finish.
    ASSERT_TRUE(r.finish());
    ASSERT_EQ(styles->size(), 4u);
    // The kind's index has to equal the position in the file, so the fixture holds the four kinds
    // in the order of the variant's alternatives. Moving a style or adding a fifth breaks the
    // test.
    for (std::size_t i = 0; i < styles->size(); ++i)
        EXPECT_EQ((*styles)[i].kind.index(), i);

    for (const Style& s : *styles) {
        // Names the style in any failure below. A failed ASSERT leaves the whole test, so the
        // styles after it are not tried.
        SCOPED_TRACE(s.id);
        const std::string written = render(s);
        TextReader again(written);
        auto back = StyleCodec::from_text(again);
        ASSERT_TRUE(back) << back.error().to_string();
        EXPECT_EQ(*back, s);
        // Writing the record that was read back must give the same text, which also covers the
        // form of the output and not just the equality of records.
        EXPECT_EQ(render(*back), written);

        Json tree = style_to_value(s);
        auto from_tree = StyleCodec::from_value(tree);
        ASSERT_TRUE(from_tree) << from_tree.error().to_string();
        EXPECT_EQ(*from_tree, s);
        // This content is made from the tree, so it holds each key once, unlike content captured
        // from text.
        auto content = content_from_json_value(tree);
        ASSERT_TRUE(content);
        auto from_content = StyleCodec::from_buffered(*content);
        ASSERT_TRUE(from_content) << from_content.error().to_string();
        EXPECT_EQ(*from_content, s);
    }
}

}  // namespace
}  // namespace brendosta::model::json

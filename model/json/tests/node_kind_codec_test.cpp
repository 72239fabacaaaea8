// Layer kinds read on their own (the kind a change carries) from each source, and their writers.

#include <string>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/tests/json_toys.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/node_kind_codec.h"

namespace brendosta::model {

// Checks the reading and writing of a layer's kind when it stands alone, without the layer around
// it. A large table sends bodies through the value tree, buffered content and text, and pins the
// result or the exact error for each source. Results are shown by render, which goes through a
// value tree and so lists keys alphabetically. The later tests use compact_kind, which calls the
// direct writer and shows its own order, with the type first.
std::string render(const NodeKind& k) {
    return ::brendosta::json::json_to_compact_text(json::node_kind_to_value(k));
}

namespace json {
namespace {

using toys::Golden;

// The names stand in index order, counted from zero, and form the end of the unknown-kind message.
// A new or renamed kind changes that message, so this list must change with it.
constexpr std::string_view kSixteen =
    "expected one of `page`, `frame`, `group`, `section`, `rectangle`, `ellipse`, `polygon`, `star`, "
    "`line`, `vector`, `text`, `booleanOp`, `component`, `componentSet`, `instance`, `slice`";

// Bodies come in two shapes, an object with a `type` key or an array whose first element is the
// tag. Both shapes must give the same kind.
TEST(NodeKindCodec, BodyRows) {
    const std::string unknown = "unknown variant `Frame`, " + std::string(kSixteen);
    // Column 15 is the end of the tag's value in `{"type":"Frame"}`, before the closing brace.
    // Standing alone, the tag is refused as soon as it is read, whereas in a whole layer the same
    // error waits for the end of the object.
    const std::string unknown_at = unknown + " at line 1 column 15";
    // In the array shape the fields follow the tag in declared order, so `["ellipse",1]` sets
    // start to 1 and leaves sweep and inner at their defaults. Lengths in errors leave the tag
    // out: `["polygon",3,4]` counts as 2 and `["polygon"]` as 0. An unknown key in an object is
    // dropped, but an extra array element is refused, as with the fifth one for a page. A polygon
    // count is a u32, so 4294967296, which is 2^32, is one too many, while 0 is accepted.
    const Golden rows[] = {
        {R"({"type":"ellipse"})",
         R"(ok {"inner":0.0,"start":0.0,"sweep":6.283185307179586,"type":"ellipse"})"},
        {R"(["ellipse",1])", R"(ok {"inner":0.0,"start":1.0,"sweep":6.283185307179586,"type":"ellipse"})"},
        {R"({"type":"ellipse","sweep":3})", R"(ok {"inner":0.0,"start":0.0,"sweep":3.0,"type":"ellipse"})"},
        {R"({"type":"ellipse","sweep":"3"})",
         R"(invalid type: string "3", expected f64)",
         {},
         R"(invalid type: string "3", expected f64 at line 1 column 30)"},
        {R"(["ellipse",0,"x"])",
         R"(invalid type: string "x", expected f64)",
         {},
         R"(invalid type: string "x", expected f64 at line 1 column 17)"},
        {R"({"type":"section"})", R"(ok {"contents_hidden":false,"type":"section"})"},
        {R"({"type":"section","contents_hidden":1})",
         "invalid type: integer `1`, expected a boolean",
         {},
         "invalid type: integer `1`, expected a boolean at line 1 column 38"},
        {R"({"type":"star","inner_ratio":0.5})",
         "missing field `count`",
         {},
         "missing field `count` at line 1 column 33"},
        {R"({"type":"star","count":5})",
         "missing field `inner_ratio`",
         {},
         "missing field `inner_ratio` at line 1 column 25"},
        // Values are read before absent fields are looked at.
        {R"({"type":"star","inner_ratio":"x"})",
         R"(invalid type: string "x", expected f64)",
         {},
         R"(invalid type: string "x", expected f64 at line 1 column 33)"},
        {R"({"type":"star","count":5,"inner_ratio":1})", R"(ok {"count":5,"inner_ratio":1.0,"type":"star"})"},
        {R"(["polygon"])",
         "invalid length 0, expected struct variant NodeKind::Polygon with 1 element",
         {},
         "invalid length 0, expected struct variant NodeKind::Polygon with 1 element at line 1 column 11"},
        {R"(["polygon",3,4])",
         "invalid length 2, expected 1 element in sequence",
         {},
         "invalid length 2, expected 1 element in sequence at line 1 column 15"},
        {R"({"type":"polygon","count":0})", R"(ok {"count":0,"type":"polygon"})"},
        {R"({"type":"polygon","count":3.0})",
         "invalid type: floating point `3.0`, expected u32",
         {},
         "invalid type: floating point `3.0`, expected u32 at line 1 column 30"},
        {R"({"type":"polygon","count":-1})",
         "invalid value: integer `-1`, expected u32",
         {},
         "invalid value: integer `-1`, expected u32 at line 1 column 29"},
        {R"({"type":"polygon","count":4294967296})",
         "invalid value: integer `4294967296`, expected u32",
         {},
         "invalid value: integer `4294967296`, expected u32 at line 1 column 37"},
        {R"(["booleanOp"])",
         "invalid length 0, expected struct variant NodeKind::BooleanOp with 1 element",
         {},
         "invalid length 0, expected struct variant NodeKind::BooleanOp with 1 element at line 1 column 13"},
        {R"(["booleanOp","union"])", R"(ok {"op":"union","type":"booleanOp"})"},
        {R"({"type":"booleanOp","op":{"subtract":null}})", R"(ok {"op":"subtract","type":"booleanOp"})"},
        {R"({"type":"booleanOp","op":"xor"})",
         "unknown variant `xor`, expected one of `union`, `subtract`, `intersect`, `exclude`",
         {},
         "unknown variant `xor`, expected one of `union`, `subtract`, `intersect`, `exclude` at line 1 "
         "column 31"},
        {R"({"type":"instance"})",
         "missing field `component`",
         {},
         "missing field `component` at line 1 column 19"},
        {R"({"type":"instance","component":-3})",
         "invalid value: integer `-3`, expected u64",
         {},
         "invalid value: integer `-3`, expected u64 at line 1 column 34"},
        {R"({"type":"instance","component":2})", R"(ok {"component":2,"props":{},"type":"instance"})"},
        // Instance properties are free values; a repeated name keeps the last.
        {R"({"type":"instance","component":2,"props":{"a":1,"b":[true,null,1.5,"s"],"a":-2}})",
         R"(ok {"component":2,"props":{"a":-2,"b":[true,null,1.5,"s"]},"type":"instance"})"},
        {R"({"type":"component"})", R"(ok {"description":"","props":{},"type":"component"})"},
        {R"({"type":"component","props":null})",
         "invalid type: null, expected a map",
         {},
         "invalid type: null, expected a map at line 1 column 33"},
        {R"({"type":"componentSet","description":null})",
         "invalid type: null, expected a string",
         {},
         "invalid type: null, expected a string at line 1 column 42"},
        // A body is read from buffered content in every source, so a definition's tag may be its index.
        {R"({"type":"component","props":{"on":{"type":4}}})",
         R"(ok {"description":"","props":{"on":{"preferred":[],"type":"slot"}},"type":"component"})"},
        {R"({"type":"vector"})",
         "missing field `network`",
         {},
         "missing field `network` at line 1 column 17"},
        {R"({"type":"vector","network":{"vertices":[{"x":1,"y":2}],"segments":[]}})",
         R"(ok {"network":{"regions":[],"segments":[],"vertices":[{"radius":0.0,"x":1.0,"y":2.0}]},"type":"vector"})"},
        // The tag: a name from a tree and from text, also an index from buffered content.
        {R"({"type":3})", "invalid type: integer `3`, expected variant identifier",
         R"(ok {"contents_hidden":false,"type":"section"})",
         "invalid type: integer `3`, expected variant identifier at line 1 column 9"},
        {R"({"type":16})", "invalid type: integer `16`, expected variant identifier",
         "invalid value: integer `16`, expected variant index 0 <= i < 16",
         "invalid type: integer `16`, expected variant identifier at line 1 column 10"},
        {R"({"type":"Frame"})", unknown, {}, unknown_at},
        {R"({"zzz":[1,2],"type":"frame","count":5})", R"(ok {"type":"frame"})"},
        {R"(["frame",1])",
         "invalid length 1, expected 0 elements in sequence",
         {},
         "invalid length 1, expected 0 elements in sequence at line 1 column 11"},
        {R"([])", "missing field `type`", {}, "missing field `type` at line 1 column 2"},
        {R"("frame")",
         R"(invalid type: string "frame", expected internally tagged enum NodeKind)",
         {},
         R"(invalid type: string "frame", expected internally tagged enum NodeKind at line 1 column 7)"},
        {R"({"type":"page","background":null})",
         "data did not match any variant of untagged enum ColorRepr",
         {},
         "data did not match any variant of untagged enum ColorRepr at line 1 column 33"},
        {R"(["page",[1,1,1],[],{},[],5])",
         "invalid length 5, expected 4 elements in sequence",
         {},
         "invalid length 5, expected 4 elements in sequence at line 1 column 27"},
        {R"({"type":"page","flows":null})",
         "invalid type: null, expected a sequence",
         {},
         "invalid type: null, expected a sequence at line 1 column 28"},
    };
    // Tree, buffered content and text have separate expectations, which matters most for a numeric
    // tag: buffered content takes 3 as the index of a section, while the other two want a name.
    toys::expect_rows(rows, toys::read_three<NodeKindCodec>);
}

// This stands apart from the table because the repeat exists in text alone; parsing to a tree
// first would leave a single sweep.
TEST(NodeKindCodec, RepeatedBodyKeyInText) {
    // A tree holds a key once; text and buffered content made from text refuse the second.
    const std::string text = R"({"type":"ellipse","sweep":1,"sweep":1})";
    TextReader r(text);
    // The second sweep ends at column 37, but the error carries column 38, the closing brace,
    // because the body is collected before its fields are read.
    EXPECT_EQ(NodeKindCodec::from_text(r).error().to_string(), "duplicate field `sweep` at line 1 column 38");
}

// A page body with no fields of its own is complete, as all four have defaults.
TEST(NodeKindCodec, PageDefaults) {
    // `count` belongs to stars and polygons, so for a page it is an unknown key and is dropped.
    auto page = node_kind_from_value(json_value_from_text(R"({"type":"page","count":5})").value());
    ASSERT_TRUE(page) << page.error().to_string();
    const auto& p = std::get<Page>(*page);
    EXPECT_EQ(p.background, kDefaultPageBackground);
    // The constant is checked against its number as well, so a changed default cannot pass by
    // agreeing with itself. In single precision 245 / 255 is about 0.9608.
    EXPECT_EQ(p.background.r, 245.0f / 255.0f);
    EXPECT_TRUE(p.flows.empty());
    EXPECT_TRUE(p.guides.empty());
    EXPECT_EQ(*p.prototype, PrototypeSettings{});
    // The prototype settings have a background of their own, much darker than the page's: 30 / 255
    // is about 0.118.
    EXPECT_EQ(p.prototype->background.r, 30.0f / 255.0f);
}

// Wraps a kind's entries in an object so they can be compared as text.
std::string compact_kind(const NodeKind& k) {
    std::string out;
    JsonWriter w(out);
    // serialize_node_kind adds entries to an object that is already open. That is what lets a kind
    // share the braces of its layer, and it is why the object is opened and closed here.
    JsonObject o = w.object();
    serialize_node_kind(o, k);
    // Writes the closing brace, so it has to come before the text is returned.
    o.end();
    return out;
}

// Fields follow the type in declared order, start, sweep, inner, and not in the alphabetical order
// of the table above.
TEST(NodeKindCodec, CompactText) {
    EXPECT_EQ(compact_kind(Ellipse{0, 3.141592653589793, 0.5}),
              R"({"type":"ellipse","start":0.0,"sweep":3.141592653589793,"inner":0.5})");
    // A full sweep is the default, yet it is written out. Unlike the layer's own keys, the fields
    // of a kind are not left out when they hold their defaults.
    EXPECT_EQ(compact_kind(Ellipse{0, kFullSweep, 0}),
              R"({"type":"ellipse","start":0.0,"sweep":6.283185307179586,"inner":0.0})");
    // Empty values are written too, here the description and the props.
    EXPECT_EQ(compact_kind(Component{}), R"({"type":"component","description":"","props":{}})");
    EXPECT_EQ(compact_kind(Frame{}), R"({"type":"frame"})");
    // The enumerator ends in an underscore because `union` is a C++ keyword; the name in JSON has
    // none.
    EXPECT_EQ(compact_kind(BooleanOp{BoolOp::union_}), R"({"type":"booleanOp","op":"union"})");
    EXPECT_EQ(compact_kind(Star{5, 0.5}), R"({"type":"star","count":5,"inner_ratio":0.5})");
    EXPECT_EQ(compact_kind(Section{true}), R"({"type":"section","contents_hidden":true})");
    Instance inst{9, {}};
    // `b` goes in before `a`, and `z` stands before `y` inside the value, yet both levels come out
    // sorted. The text therefore does not depend on the order in which properties were set.
    inst.props["b"] = PropValue(Json(true));
    inst.props["a"] = PropValue(json_value_from_text(R"({"z":1,"y":[2.5]})").value());
    EXPECT_EQ(compact_kind(inst),
              R"({"type":"instance","component":9,"props":{"a":{"y":[2.5],"z":1},"b":true}})");
    Page page;
    page.background = kDefaultPageBackground;
    // The first 79 characters run from the opening brace to the end of the background object, so
    // later page fields can change without touching this check. Each channel is 245 / 255 written
    // with the digits a float needs, 0.9607843.
    EXPECT_EQ(compact_kind(page).substr(0, 79),
              R"({"type":"page","background":{"r":0.9607843,"g":0.9607843,"b":0.9607843,"a":1.0})");
}

}  // namespace
}  // namespace json
}  // namespace brendosta::model

// One table of cases per reading form, each read from a value tree, from buffered content made of that
// tree and straight from the text. The sources agree except where the formats differ: surplus array
// elements, tags given by index, an empty map as a unit value, key order, and positions in text.

#include <gtest/gtest.h>

#include "json/tests/json_toys.h"

namespace brendosta::json {
namespace {

using toys::expect_rows;
using toys::Golden;

constexpr Golden kRecordRows[] = {
    {R"({"name":"a","radius":3,"showBehind":true,"other":[1,{"x":null}]})",
     "ok a 3.000000 behind count=none"},
    {R"({"name":"a","count":null})", "ok a 4.000000 front count=none"},
    {R"({"radius":2})", "missing field `name`", {}, "missing field `name` at line 1 column 12"},
    {R"({"name":"a","show_behind":true,"showBehind":false})",
     "duplicate field `show_behind`",
     {},
     "duplicate field `show_behind` at line 1 column 43"},
    {R"({"name":"a","count":2.0})",
     "invalid type: floating point `2.0`, expected u32",
     {},
     "invalid type: floating point `2.0`, expected u32 at line 1 column 23"},
    {R"({"name":"a","count":4294967296})",
     "invalid value: integer `4294967296`, expected u32",
     {},
     "invalid value: integer `4294967296`, expected u32 at line 1 column 30"},
    // A tree presents its keys in byte order, so the fault under the smaller key is the one reported.
    {R"({"name":5,"count":-1})",
     "invalid value: integer `-1`, expected u32",
     {},
     "invalid type: integer `5`, expected a string at line 1 column 9"},
    {R"({"name":"q\"\n","radius":"5"})",
     R"(invalid type: string "5", expected f64)",
     {},
     R"(invalid type: string "5", expected f64 at line 1 column 28)"},
    // A declared default covers an absent key only; null is read by the field's reader.
    {R"({"name":"a","radius":null})",
     "invalid type: null, expected f64",
     {},
     "invalid type: null, expected f64 at line 1 column 25"},
    {R"(["a",null])",
     "invalid type: null, expected f64",
     {},
     "invalid type: null, expected f64 at line 1 column 9"},
    // Numbers keep the class the text gave them: -0 and integers past 64 bits are floats.
    {R"({"name":"a","count":4294967295})", "ok a 4.000000 front count=4294967295"},
    {R"({"name":"a","count":-0})",
     "invalid type: floating point `-0.0`, expected u32",
     {},
     "invalid type: floating point `-0.0`, expected u32 at line 1 column 22"},
    {R"({"name":"a","count":18446744073709551616})",
     "invalid type: floating point `18446744073709552000.0`, expected u32",
     {},
     "invalid type: floating point `18446744073709552000.0`, expected u32 at line 1 column 40"},
    {R"({"name":"a","count":1e21})",
     "invalid type: floating point `1000000000000000000000.0`, expected u32",
     {},
     "invalid type: floating point `1000000000000000000000.0`, expected u32 at line 1 column 24"},
    {R"({"name":"a","radius":"a\"b\n\u0001"})",
     R"(invalid type: string "a\"b\n\u{1}", expected f64)",
     {},
     R"(invalid type: string "a\"b\n\u{1}", expected f64 at line 1 column 35)"},
    // The alias met first: the repeat still names the primary key.
    {R"({"showBehind":true,"show_behind":false,"name":"a"})",
     "duplicate field `show_behind`",
     {},
     "duplicate field `show_behind` at line 1 column 32"},
    {R"(["a",2,true,7])", "ok a 2.000000 behind count=7"},
    {R"(["a",2,true,null])", "ok a 2.000000 behind count=none"},
    {R"(["a",2,true,7,1])", "invalid length 5, expected fewer elements in array",
     "invalid length 5, expected 4 elements in sequence", "trailing characters at line 1 column 15"},
    {R"([])",
     "invalid length 0, expected struct Toy with 4 elements",
     {},
     "invalid length 0, expected struct Toy with 4 elements at line 1 column 2"},
    // The optional count has no declared default, so the array form needs it.
    {R"(["a"])",
     "invalid length 3, expected struct Toy with 4 elements",
     {},
     "invalid length 3, expected struct Toy with 4 elements at line 1 column 5"},
    {R"(5)",
     "invalid type: integer `5`, expected struct Toy",
     {},
     "invalid type: integer `5`, expected struct Toy at line 1 column 1"},
    {R"(null)",
     "invalid type: null, expected struct Toy",
     {},
     "invalid type: null, expected struct Toy at line 1 column 4"},
};

TEST(JsonGolden, RecordFormsAcrossSources) {
    expect_rows(kRecordRows, [](std::string_view t) { return toys::read_three<toys::ToyCodec>(t); });
}

constexpr Golden kTaggedRows[] = {
    {R"({"type":"back","destination":1})", "ok back"},
    {R"({"dest":7,"type":"navigate","preserveScroll":true})", "ok navigate 7 preserve"},
    {R"(["navigate",5])", "ok navigate 5"},
    {R"(["back"])", "ok back"},
    {R"(["back",1])",
     "invalid length 1, expected 0 elements in sequence",
     {},
     "invalid length 1, expected 0 elements in sequence at line 1 column 10"},
    {R"(["navigate",5,true,1])",
     "invalid length 3, expected 2 elements in sequence",
     {},
     "invalid length 3, expected 2 elements in sequence at line 1 column 21"},
    {R"(["navigate"])",
     "invalid length 0, expected struct variant ToyAction::Navigate with 2 elements",
     {},
     "invalid length 0, expected struct variant ToyAction::Navigate with 2 elements at line 1 column 12"},
    // A tag inside buffered content may be the declaration index; straight from a tree or text only a name.
    {R"({"type":1})", "invalid type: integer `1`, expected variant identifier", "ok back",
     "invalid type: integer `1`, expected variant identifier at line 1 column 9"},
    {R"({"type":3})", "invalid type: integer `3`, expected variant identifier",
     "invalid value: integer `3`, expected variant index 0 <= i < 3",
     "invalid type: integer `3`, expected variant identifier at line 1 column 9"},
    {R"({"type":-1})",
     "invalid type: integer `-1`, expected variant identifier",
     {},
     "invalid type: integer `-1`, expected variant identifier at line 1 column 10"},
    {R"({"dest":5})", "missing field `type`", {}, "missing field `type` at line 1 column 10"},
    {R"([])", "missing field `type`", {}, "missing field `type` at line 1 column 2"},
    {R"({"type":"navigate"})", "missing field `dest`", {}, "missing field `dest` at line 1 column 19"},
    {R"("back")",
     R"(invalid type: string "back", expected internally tagged enum ToyAction)",
     {},
     R"(invalid type: string "back", expected internally tagged enum ToyAction at line 1 column 6)"},
    {R"({"type":"Back"})",
     "unknown variant `Back`, expected one of `navigate`, `back`, `openUrl`",
     {},
     "unknown variant `Back`, expected one of `navigate`, `back`, `openUrl` at line 1 column 14"},
};

TEST(JsonGolden, InternallyTaggedAcrossSources) {
    expect_rows(kTaggedRows, [](std::string_view t) { return toys::read_three<toys::ToyActionCodec>(t); });
}

constexpr Golden kFlattenedRows[] = {
    {R"({"type":"solid","opacity":0.5,"color":7})", "ok 0.500000 solid 7"},
    // The kind of a flattened record is read from kept entries, so its tag may be the index.
    {R"({"opacity":0.5,"type":1})", "ok 0.500000 clear"},
    {R"({"opacity":0.5,"type":2})",
     "invalid value: integer `2`, expected variant index 0 <= i < 2",
     {},
     "invalid value: integer `2`, expected variant index 0 <= i < 2 at line 1 column 24"},
    // Own keys are read first; the kind's errors come after them.
    {R"({"color":1.5,"opacity":"x"})",
     R"(invalid type: string "x", expected f32)",
     {},
     R"(invalid type: string "x", expected f32 at line 1 column 26)"},
    {R"({"opacity":1})", "missing field `type`", {}, "missing field `type` at line 1 column 13"},
    {R"([1])",
     "invalid type: sequence, expected struct ToyPaint",
     {},
     "invalid type: sequence, expected struct ToyPaint at line 1 column 0"},
};

TEST(JsonGolden, FlattenedKindAcrossSources) {
    expect_rows(kFlattenedRows, [](std::string_view t) { return toys::read_three<toys::ToyPaintCodec>(t); });
}

// Buffered content captured from text keeps repeated keys, which a tree cannot hold.
TEST(JsonGolden, RepeatedTagInCapturedContent) {
    constexpr std::string_view kText = R"({"type":"back","type":"back"})";
    TextReader capture(kText);
    auto content = capture.read_content();
    ASSERT_TRUE(content);
    EXPECT_EQ(toys::show(toys::ToyActionCodec::from_buffered(*content)), "duplicate field `type`");
    EXPECT_EQ(toys::read_three<toys::ToyActionCodec>(kText).text,
              "duplicate field `type` at line 1 column 21");
    EXPECT_EQ(toys::read_three<toys::ToyActionCodec>(kText).value, "ok back");  // the tree kept one key
}

}  // namespace
}  // namespace brendosta::json

// Component property definitions: the internally tagged PropDef from each source, and its writers.

#include <string>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/tests/json_toys.h"
#include "json/writer.h"
#include "model/json/prop_def_codec.h"

namespace brendosta::model {

// Prints by way of a value tree, whose objects come out in key order, so `default` stands before
// `type`. The `compact` helper below skips the tree and keeps the order in which the writer emits
// keys.
std::string render(const PropDef& d) {
    return ::brendosta::json::json_to_compact_text(json::prop_def_to_value(d));
}

namespace json {
namespace {

using toys::Golden;

// The names stand in index order, which matters for numeric tags: index 4 is `slot`, and 5 is the
// first one out of range.
constexpr std::string_view kFiveNames =
    "expected one of `boolean`, `text`, `instanceSwap`, `variant`, `slot`";

TEST(PropDefCodec, Rows) {
    const std::string unknown = std::string("unknown variant `Boolean`, ") + std::string(kFiveNames);
    // The text reader reports the tag once its closing quote is read: `{"type":` takes 8
    // characters and `"Boolean"` 9 more, giving column 17.
    const std::string unknown_at = unknown + " at line 1 column 17";
    // Each row gives the input, then the outcome from the tree, from buffered content and from the
    // text reader; errors of the last carry a position. In array form the tag is taken off before
    // the rest is counted, so `["variant",["a","b"]]` has length 1 and `["slot",[],7]` has length
    // 2. Fields may stand before or after one another in objects, but an array needs them in their
    // fixed order.
    const Golden rows[] = {
        {R"({"type":"slot"})", R"(ok {"preferred":[],"type":"slot"})"},
        {R"({"default":true,"type":"boolean"})", R"(ok {"default":true,"type":"boolean"})"},
        {R"(["instanceSwap",12])", R"(ok {"default":12,"type":"instanceSwap"})"},
        {R"({"type":"instanceSwap","default":3,"preferred":[4,5]})",
         R"(ok {"default":3,"preferred":[4,5],"type":"instanceSwap"})"},
        // Keys of other variants are skipped.
        {R"({"type":"text","default":"x","label":"y","options":[]})", R"(ok {"default":"x","type":"text"})"},
        {R"({"type":"variant","options":[],"default":""})",
         R"(ok {"default":"","options":[],"type":"variant"})"},
        {R"({"type":"boolean"})",
         "missing field `default`",
         {},
         "missing field `default` at line 1 column 18"},
        {R"({"type":"variant","default":"a"})",
         "missing field `options`",
         {},
         "missing field `options` at line 1 column 32"},
        {R"({"type":"Boolean","default":true})", unknown, {}, unknown_at},
        // The tag's index is taken from buffered content only, as inside a component's body.
        {R"({"type":4})", "invalid type: integer `4`, expected variant identifier",
         R"(ok {"preferred":[],"type":"slot"})",
         "invalid type: integer `4`, expected variant identifier at line 1 column 9"},
        {R"({"type":5})", "invalid type: integer `5`, expected variant identifier",
         "invalid value: integer `5`, expected variant index 0 <= i < 5",
         "invalid type: integer `5`, expected variant identifier at line 1 column 9"},
        {R"({"type":"instanceSwap","default":-1})",
         "invalid value: integer `-1`, expected u64",
         {},
         "invalid value: integer `-1`, expected u64 at line 1 column 36"},
        {R"({"type":"boolean","default":"true"})",
         R"(invalid type: string "true", expected a boolean)",
         {},
         R"(invalid type: string "true", expected a boolean at line 1 column 35)"},
        {R"(["variant",["a","b"]])",
         "invalid length 1, expected struct variant PropDef::Variant with 2 elements",
         {},
         "invalid length 1, expected struct variant PropDef::Variant with 2 elements at line 1 column 21"},
        {R"(["slot",[],7])",
         "invalid length 2, expected 1 element in sequence",
         {},
         "invalid length 2, expected 1 element in sequence at line 1 column 13"},
        {R"([])", "missing field `type`", {}, "missing field `type` at line 1 column 2"},
        {"5",
         "invalid type: integer `5`, expected internally tagged enum PropDef",
         {},
         "invalid type: integer `5`, expected internally tagged enum PropDef at line 1 column 1"},
        // A tree keeps one of two equal keys; text refuses the second.
        {R"({"type":"slot","type":"text","default":"a"})",
         R"(ok {"default":"a","type":"text"})",
         {},
         "duplicate field `type` at line 1 column 21"},
    };
    // The table is checked against a reader instantiated for this codec, so the same rows cover
    // its three ways in.
    toys::expect_rows(rows, toys::read_three<PropDefCodec>);
}

// Writes straight to text without building a tree, which makes the order of keys visible to the
// tests. The parameter is the general PropDef, so a test can pass one of the alternatives
// directly.
std::string compact(const PropDef& d) {
    std::string out;
    JsonWriter w(out);
    serialize_prop_def(w, d);
    return out;
}

TEST(PropDefCodec, Writers) {
    // An empty `preferred` is still written for a slot but left out for an instance swap, as the
    // next check shows. Treating the two alike would change the output of one of them.
    EXPECT_EQ(compact(PropSlot{}), R"({"type":"slot","preferred":[]})");
    EXPECT_EQ(compact(PropInstanceSwap{7, {}}), R"({"type":"instanceSwap","default":7})");
    EXPECT_EQ(compact(PropInstanceSwap{7, {8, 9}}),
              R"({"type":"instanceSwap","default":7,"preferred":[8,9]})");
    // The writer puts `options` before `default`, the same order the array form is read in.
    EXPECT_EQ(compact(PropVariant{{"S", "M"}, "M"}),
              R"({"type":"variant","options":["S","M"],"default":"M"})");
    EXPECT_EQ(compact(PropText{"say \"hi\""}), R"({"type":"text","default":"say \"hi\""})");
    EXPECT_EQ(compact(PropBoolean{false}), R"({"type":"boolean","default":false})");
    // The tree writer follows the same rule on empty lists; only the key order differs from the
    // direct writer.
    EXPECT_EQ(render(PropSlot{}), R"({"preferred":[],"type":"slot"})");
    EXPECT_EQ(render(PropInstanceSwap{7, {}}), R"({"default":7,"type":"instanceSwap"})");
}

TEST(PropDefCodec, MapKeepsTheLastOfARepeatedName) {
    // The name "b" comes twice, first as a slot and then as a text property in array form. Repeats
    // are accepted between entries of the map, whereas a repeated field inside one definition is
    // refused by the text reader.
    const std::string text =
        R"({"b":{"type":"slot"},"a":{"type":"boolean","default":true},"b":["text","x"]})";
    TextReader r(text);
    auto defs = PropDefMapCodec::from_text(r);
    ASSERT_TRUE(defs) << defs.error().to_string();
    // Two entries from three: the second "b" replaces the first instead of adding to it.
    ASSERT_EQ(defs->size(), 2u);
    EXPECT_EQ(defs->at("b"), PropDef(PropText{"x"}));
    std::string out;
    JsonWriter w(out);
    serialize_prop_defs(w, *defs);
    // Although "b" was read first, "a" is written first, so file order isn't kept. The definition
    // read from an array is written back as an object.
    EXPECT_EQ(out, R"({"a":{"type":"boolean","default":true},"b":{"type":"text","default":"x"}})");
    TextReader bad(R"([])");
    // Column 0 means the value was refused before its opening bracket was consumed.
    EXPECT_EQ(PropDefMapCodec::from_text(bad).error().to_string(),
              "invalid type: sequence, expected a map at line 1 column 0");
}

}  // namespace
}  // namespace json
}  // namespace brendosta::model

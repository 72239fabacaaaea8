// Stroke records read from a value tree, buffered content and text, and written back.

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/value.h"
#include "model/json/stroke_codec.h"
#include "model/json/tests/record_rows.h"

namespace brendosta::model::json {
namespace {

using rows::Golden;

// Outcome text for a stroke read with nothing set: the prefix "ok " and then the record as the
// writer prints it. The keys stand in the writer's order and floats keep a decimal point (1.0,
// 4.0). An unset `sides` is written as null, while an unset `width_profile` or `brush` leaves no
// key at all. A change to a default or to the order of fields has to be made here too.
constexpr std::string_view kDefaultStroke =
    R"(ok {"weight":1.0,"align":"inside","sides":null,"cap_start":"none","cap_end":"none","join":"miter",)"
    R"("miter_limit":4.0,"dashes":[]})";

// Columns: the input, then the outcome from the value tree, from buffered content and from text.
// An array gives the ten fields by position, `weight` first and `brush` last, and a short one
// leaves the rest at their defaults: "[2]" sets the weight alone. Unknown keys are skipped, so
// "strokeWeight":5 leaves the weight at 1.0. Text errors add the place where reading stopped: in
// {"weight":null} the value takes columns 11 to 14, hence column 14.
constexpr Golden kStrokeRows[] = {
    {"{}", kDefaultStroke},
    {"[]", kDefaultStroke},
    {R"({"strokeWeight":5,"startCap":"round","sides":null,"width_profile":null,"brush":null})",
     kDefaultStroke},
    {"[2]",
     R"(ok {"weight":2.0,"align":"inside","sides":null,"cap_start":"none","cap_end":"none","join":"miter",)"
     R"("miter_limit":4.0,"dashes":[]})"},
    {R"([2,"center",[1,2,3,4],"round",{"square":null},"bevel",8,[1,2.5],{"points":[[0,1],[1,2,0.5]]},["ink"]])",
     R"(ok {"weight":2.0,"align":"center","sides":[1.0,2.0,3.0,4.0],"cap_start":"round","cap_end":"square",)"
     R"("join":"bevel","miter_limit":8.0,"dashes":[1.0,2.5],"width_profile":{"points":[{"t":0.0,"scale":1.0},)"
     R"({"t":1.0,"scale":2.0,"bias":0.5}]},"brush":{"preset":"ink","spacing":1.5,"size_jitter":0.0,)"
     R"("rotation_jitter":0.0,"scatter":0.0,"seed":0}})"},
    {R"({"weight":3,"width_profile":{}})",
     R"(ok {"weight":3.0,"align":"inside","sides":null,"cap_start":"none","cap_end":"none","join":"miter",)"
     R"("miter_limit":4.0,"dashes":[],"width_profile":{"points":[]}})"},
    // Field values.
    {R"({"weight":null})",
     "invalid type: null, expected f64",
     {},
     "invalid type: null, expected f64 at line 1 column 14"},
    {R"({"weight":"2"})",
     "invalid type: string \"2\", expected f64",
     {},
     "invalid type: string \"2\", expected f64 at line 1 column 13"},
    {R"({"sides":[1,2,3]})",
     "invalid length 3, expected an array of length 4",
     {},
     "invalid length 3, expected an array of length 4 at line 1 column 16"},
    {R"({"sides":[1,2,3,4,5]})", "invalid length 5, expected fewer elements in array",
     "invalid length 5, expected 4 elements in sequence", "trailing characters at line 1 column 19"},
    {R"({"sides":1})",
     "invalid type: integer `1`, expected an array of length 4",
     {},
     "invalid type: integer `1`, expected an array of length 4 at line 1 column 10"},
    {R"({"dashes":null})",
     "invalid type: null, expected a sequence",
     {},
     "invalid type: null, expected a sequence at line 1 column 14"},
    {R"({"cap_end":"Round"})",
     "unknown variant `Round`, expected one of `none`, `round`, `square`, `lineArrow`, `triangleArrow`, "
     "`reversedTriangle`, `circleFilled`, `diamondFilled`",
     {},
     "unknown variant `Round`, expected one of `none`, `round`, `square`, `lineArrow`, `triangleArrow`, "
     "`reversedTriangle`, `circleFilled`, `diamondFilled` at line 1 column 18"},
    {R"({"join":"square"})",
     "unknown variant `square`, expected one of `miter`, `bevel`, `round`",
     {},
     "unknown variant `square`, expected one of `miter`, `bevel`, `round` at line 1 column 16"},
    {R"({"join":2})",
     "invalid type: integer `2`, expected string or map",
     {},
     "expected value at line 1 column 9"},
    {R"({"join":{"round":1}})",
     "invalid type: integer `1`, expected unit",
     {},
     "invalid type: integer `1`, expected unit at line 1 column 18"},
    {R"({"join":{}})",
     "invalid value: map, expected map with a single key",
     {},
     "expected value at line 1 column 10"},
    {R"("x")",
     "invalid type: string \"x\", expected struct StrokeProps",
     {},
     "invalid type: string \"x\", expected struct StrokeProps at line 1 column 3"},
    // Of two faults a tree reports the one under the smaller key; text the first in the file.
    {R"({"weight":null,"align":3})",
     "invalid type: integer `3`, expected string or map",
     {},
     "invalid type: null, expected f64 at line 1 column 14"},
    // Ten fields and one more; eleven numbers fail at the second.
    {R"([1,"inside",null,"none","none","miter",4,[],null,null,0])",
     "invalid length 11, expected fewer elements in array",
     "invalid length 11, expected 10 elements in sequence", "trailing characters at line 1 column 55"},
    {"[1,2,3,4,5,6,7,8,9,10,11]",
     "invalid type: integer `2`, expected string or map",
     {},
     "expected value at line 1 column 4"},
    // A tree keeps the last of a repeated key; text refuses it when the key is read.
    {R"({"weight":2,"weight":2})",
     R"(ok {"weight":2.0,"align":"inside","sides":null,"cap_start":"none","cap_end":"none","join":"miter",)"
     R"("miter_limit":4.0,"dashes":[]})",
     {},
     "duplicate field `weight` at line 1 column 20"},
};

// An enumeration may come as a bare name or as a map with one key whose value is null, as "round"
// and {"square":null} do for the two caps. Wrong forms are worded by source: for "join":2 the tree
// names the integer, while text stops at column 9 with "expected value".
TEST(StrokeCodec, StrokePropsFromEverySource) {
    // The codec reads the input and the serializer named beside it prints the record, so an "ok"
    // row checks reading and writing together.
    rows::expect_rows(kStrokeRows, rows::three<StrokePropsCodec, serialize_stroke_props>);
}

// No brush field is required. Spacing is the one number here whose default is not zero, so a
// reader that merely cleared the record would fail these rows.
constexpr std::string_view kDefaultBrush =
    R"(ok {"preset":"","spacing":1.5,"size_jitter":0.0,"rotation_jitter":0.0,"scatter":0.0,"seed":0})";

// `seed` is an unsigned 32-bit integer: 4294967295 is the largest accepted, and 4294967296 or -1
// is an invalid value, while 1.5 is an invalid type because a float is not taken for it. `spacing`
// has no lower bound at zero, so -2 is read as it stands. The array form holds at most six
// elements; given seven, text stops at column 16, on the seventh.
constexpr Golden kBrushRows[] = {
    {"{}", kDefaultBrush},
    {"[]", kDefaultBrush},
    {R"({"preset":"ink"})",
     R"(ok {"preset":"ink","spacing":1.5,"size_jitter":0.0,"rotation_jitter":0.0,"scatter":0.0,"seed":0})"},
    {R"({"seed":4294967295,"spacing":-2})",
     R"(ok {"preset":"","spacing":-2.0,"size_jitter":0.0,"rotation_jitter":0.0,"scatter":0.0,)"
     R"("seed":4294967295})"},
    {R"({"seed":4294967296})",
     "invalid value: integer `4294967296`, expected u32",
     {},
     "invalid value: integer `4294967296`, expected u32 at line 1 column 18"},
    {R"({"seed":-1})",
     "invalid value: integer `-1`, expected u32",
     {},
     "invalid value: integer `-1`, expected u32 at line 1 column 10"},
    {R"({"seed":1.5})",
     "invalid type: floating point `1.5`, expected u32",
     {},
     "invalid type: floating point `1.5`, expected u32 at line 1 column 11"},
    {R"({"preset":null})",
     "invalid type: null, expected a string",
     {},
     "invalid type: null, expected a string at line 1 column 14"},
    {"[\"a\",1,2,3,4,5,6]", "invalid length 7, expected fewer elements in array",
     "invalid length 7, expected 6 elements in sequence", "trailing characters at line 1 column 16"},
};

TEST(StrokeCodec, BrushFromEverySource) {
    rows::expect_rows(kBrushRows, rows::three<BrushCodec, serialize_brush>);
}

// `t` and `scale` are required; `bias` defaults to zero and is not written when zero. So [0.5,2]
// reads, although the message for a shorter array speaks of 3 elements. That a key is missing is
// known once the object ends, so for {"scale":1} text reports column 11, the closing brace. When
// both are missing, `t` is the one named.
constexpr Golden kWidthPointRows[] = {
    {R"({"t":0.5,"scale":2})", R"(ok {"t":0.5,"scale":2.0})"},
    {R"({"scale":2,"t":0.25,"bias":-0.5,"extra":[{}]})", R"(ok {"t":0.25,"scale":2.0,"bias":-0.5})"},
    {"[0.5,2]", R"(ok {"t":0.5,"scale":2.0})"},
    {"{}", "missing field `t`", {}, "missing field `t` at line 1 column 2"},
    {R"({"scale":1})", "missing field `t`", {}, "missing field `t` at line 1 column 11"},
    {R"({"t":1})", "missing field `scale`", {}, "missing field `scale` at line 1 column 7"},
    {"[]",
     "invalid length 0, expected struct WidthPoint with 3 elements",
     {},
     "invalid length 0, expected struct WidthPoint with 3 elements at line 1 column 2"},
    {"[0.5]",
     "invalid length 1, expected struct WidthPoint with 3 elements",
     {},
     "invalid length 1, expected struct WidthPoint with 3 elements at line 1 column 5"},
    {"[0.5,2,0.1,9]", "invalid length 4, expected fewer elements in array",
     "invalid length 4, expected 3 elements in sequence", "trailing characters at line 1 column 12"},
    {"null",
     "invalid type: null, expected struct WidthPoint",
     {},
     "invalid type: null, expected struct WidthPoint at line 1 column 4"},
};

TEST(StrokeCodec, WidthPointFromEverySource) {
    rows::expect_rows(kWidthPointRows, rows::three<WidthPointCodec, serialize_width_point>);
}

// The record has the single field `points`, so its array form nests three deep: in [[[0,1]]] the
// outer array is the record, the next one its list and the inner one a point. In [[],[]] the
// second list is one element too many, and text stops at its bracket, column 5. A missing list
// reads as empty, but null is refused.
constexpr Golden kWidthProfileRows[] = {
    {"{}", R"(ok {"points":[]})"},
    {"[]", R"(ok {"points":[]})"},
    {"[[[0,1]]]", R"(ok {"points":[{"t":0.0,"scale":1.0}]})"},
    {"[[],[]]", "invalid length 2, expected fewer elements in array",
     "invalid length 2, expected 1 element in sequence", "trailing characters at line 1 column 5"},
    {R"({"points":null})",
     "invalid type: null, expected a sequence",
     {},
     "invalid type: null, expected a sequence at line 1 column 14"},
    {R"({"points":[[0.5]]})",
     "invalid length 1, expected struct WidthPoint with 3 elements",
     {},
     "invalid length 1, expected struct WidthPoint with 3 elements at line 1 column 16"},
};

TEST(StrokeCodec, WidthProfileFromEverySource) {
    rows::expect_rows(kWidthProfileRows, rows::three<WidthProfileCodec, serialize_width_profile>);
}

// Captured content keeps repeated entries, where a tree would hold the last one, so the record's
// reader has to catch the repeat.
TEST(StrokeCodec, RepeatedKeyInCapturedContent) {
    // The two values are equal and the repeat is still refused. The message has no line or column,
    // which belong to the text outcomes.
    EXPECT_EQ(
        (rows::from_captured<StrokePropsCodec, serialize_stroke_props>(R"({"join":"round","join":"round"})")),
        "duplicate field `join`");
    // A key that names no field may repeat: `x` is skipped both times and the brush keeps its
    // defaults.
    EXPECT_EQ((rows::from_captured<BrushCodec, serialize_brush>(R"({"x":1,"x":2})")), kDefaultBrush);
}

// These two readers return a result that holds an optional, so success and presence are checked
// apart: the outer test says the read worked, the inner one whether a record was there.
TEST(StrokeCodec, WholeValueReadersTakeNullAsNone) {
    auto brush = brush_from_value(Json());
    ASSERT_TRUE(brush);
    EXPECT_FALSE(brush->has_value());
    auto profile = width_profile_from_value(Json());
    ASSERT_TRUE(profile);
    EXPECT_FALSE(profile->has_value());
    // An empty object is not the same as null: it gives a profile that is present and has no
    // points.
    auto present = width_profile_from_value(Json::object());
    ASSERT_TRUE(present && present->has_value());
    EXPECT_TRUE((*present)->points.empty());
    // A whole stroke or width point has no "none" form, so null is a type error for them.
    EXPECT_EQ(stroke_props_from_value(Json()).error().message,
              "invalid type: null, expected struct StrokeProps");
    EXPECT_EQ(width_point_from_value(Json()).error().message,
              "invalid type: null, expected struct WidthPoint");
}

// The index is the field's place in the array form, counted from 0, and a key that matches no
// field gets the field count instead. A stroke has ten fields, so "brush" is 9 and an unknown key
// is 10.
TEST(StrokeCodec, FieldIndexOfKeys) {
    EXPECT_EQ(stroke_field_from_str("brush"), 9u);
    EXPECT_EQ(stroke_field_from_str("strokeWeight"), 10u);
    EXPECT_EQ(brush_field_from_str("seed"), 5u);
    // Case counts: "seed" is the last of six fields at 5, while "Seed" gets 6, the index for
    // unknown keys.
    EXPECT_EQ(brush_field_from_str("Seed"), 6u);
}

// The error text lists the accepted names in order, so adding, renaming or moving a variant
// changes these strings and the matching table rows.
TEST(StrokeCodec, EnumerationNamesAndValues) {
    EXPECT_EQ(stroke_cap_from_str("diamondFilled").value(), StrokeCap::diamondFilled);
    EXPECT_EQ(stroke_join_from_str("Round").error().message,
              "unknown variant `Round`, expected one of `miter`, `bevel`, `round`");
    EXPECT_EQ(stroke_align_from_str("middle").error().message,
              "unknown variant `middle`, expected one of `inside`, `center`, `outside`");
    EXPECT_EQ(json_to_compact_text(stroke_side_to_value(StrokeSide::right)), R"("right")");
    EXPECT_EQ(json_to_compact_text(stroke_join_to_value(StrokeJoin::bevel)), R"("bevel")");
    // The one-key map is accepted by the reader of a single enumeration too, not just inside a
    // whole record.
    EXPECT_EQ(stroke_cap_from_value(Json::parse(R"({"lineArrow":null})")).value(), StrokeCap::lineArrow);
    // A variant's position is not accepted: 1 does not stand for `center`, though that is the
    // second name.
    EXPECT_EQ(stroke_align_from_value(json_uint(1)).error().message,
              "invalid type: integer `1`, expected string or map");
}

// Fills `sides`, the width profile and the brush, the parts that can be unset, so the round trips
// below cover them. The fractions are exact in binary (2.5, 0.25), so equality after a trip needs
// no tolerance.
StrokeProps full_stroke() {
    StrokeProps s;
    s.weight = 2.5;
    s.align = StrokeAlign::outside;
    s.sides = std::array<double, 4>{1, 2, 3, 4};
    s.cap_start = StrokeCap::triangleArrow;
    s.join = StrokeJoin::round;
    s.miter_limit = 10;
    s.dashes = {4, 2};
    // The outer points have a bias of 0, which is left out when written and must come back as 0;
    // the middle one, -0.25, is written.
    s.width_profile = WidthProfile{{{0, 1, 0}, {0.5, 2, -0.25}, {1, 1, 0}}};
    s.brush = Brush{"leaves", 2, 0.5, 0.25, 1, 77};
    return s;
}

TEST(StrokeCodec, ValueTreeKeepsOmissionsAndReadsBack) {
    StrokeProps plain;
    // The tree sorts its keys, so the text runs from "align" to "weight" and not in the text
    // writer's order. What is omitted is the same in both forms.
    EXPECT_EQ(json_to_compact_text(stroke_props_to_value(plain)),
              R"({"align":"inside","cap_end":"none","cap_start":"none","dashes":[],"join":"miter",)"
              R"("miter_limit":4.0,"sides":null,"weight":1.0})");
    // The preset alone is given; the other five fields come from their defaults and are still
    // written.
    EXPECT_EQ(
        json_to_compact_text(brush_to_value(Brush{"ink"})),
        R"({"preset":"ink","rotation_jitter":0.0,"scatter":0.0,"seed":0,"size_jitter":0.0,"spacing":1.5})");
    EXPECT_EQ(json_to_compact_text(width_point_to_value({0.5, 2, 0})), R"({"scale":2.0,"t":0.5})");

    auto full = full_stroke();
    auto back = stroke_props_from_value(stroke_props_to_value(full));
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, full);
    std::string text = rows::written<serialize_stroke_props>(full);
    // The same record now goes through text, whose writer is separate from the one that builds the
    // tree.
    TextReader reader(text);
    auto from_text = deserialize_stroke_props(reader);
    ASSERT_TRUE(from_text) << from_text.error().to_string();
    EXPECT_EQ(*from_text, full);
}

// A float that is not finite would be null, which these readers refuse: the default is written instead,
// and the record reads back.
TEST(StrokeCodec, NonFiniteNumbersWriteDefaults) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    StrokeProps s;
    // A number that is not finite falls back to its own field's default and not to zero: weight to
    // 1.0, miter limit to 4.0, brush spacing to 1.5.
    s.weight = kNaN;
    s.miter_limit = kInf;
    // An element of a list has no field default, so the NaN becomes 0.0. The list keeps its length
    // and the 3 its place.
    s.dashes = {kNaN, 3};
    s.brush = Brush{"ink", kInf};
    std::string text = rows::written<serialize_stroke_props>(s);
    EXPECT_EQ(
        text,
        R"({"weight":1.0,"align":"inside","sides":null,"cap_start":"none","cap_end":"none","join":"miter",)"
        R"("miter_limit":4.0,"dashes":[0.0,3.0],"brush":{"preset":"ink","spacing":1.5,"size_jitter":0.0,)"
        R"("rotation_jitter":0.0,"scatter":0.0,"seed":0}})");
    TextReader reader(text);
    EXPECT_TRUE(deserialize_stroke_props(reader));
    // The tree form makes the same replacement, which its reader relies on, since it refuses null
    // for a float.
    auto tree = stroke_props_to_value(s);
    auto back = stroke_props_from_value(tree);
    ASSERT_TRUE(back) << back.error().message;
    // Fields are compared one by one because the record read cannot equal `s`, which still holds
    // NaN, a value unequal even to itself.
    EXPECT_EQ(back->weight, 1.0);
    EXPECT_EQ(back->brush->spacing, 1.5);
}

}  // namespace
}  // namespace brendosta::model::json

// The text records read from a value tree, from buffered content made of it and from text, and written
// back as value trees and compact text.

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/tests/json_toys.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/text_codec.h"

namespace brendosta::model {

// Records are shown as the compact writer prints them (the readings' defaults made visible).
template <class T, class Write>
static std::string compact(const T& v, Write&& write) {
    // The writer puts its text into this string, so the string is declared first and outlives it.
    std::string out;
    ::brendosta::json::JsonWriter w(out);
    write(w, v);
    return out;
}
// One overload for each record type picks the serializer from the argument, so a test can show a
// record without naming its writer.
static std::string render(const LineHeight& v) {
    return compact(v, json::serialize_line_height);
}
// Letter spacing is a type apart from line height: it has the units pixels and percent, but no
// auto.
static std::string render(const LetterSpacing& v) {
    return compact(v, json::serialize_letter_spacing);
}
static std::string render(const DecorationLook& v) {
    return compact(v, json::serialize_decoration_look);
}
static std::string render(const TextStyle& v) {
    return compact(v, json::serialize_text_style);
}
static std::string render(const StyleRun& v) {
    return compact(v, json::serialize_style_run);
}
static std::string render(const ParaList& v) {
    return compact(v, json::serialize_para_list);
}
static std::string render(const TextPath& v) {
    return compact(v, json::serialize_text_path);
}
// This form carries no "type" tag; a caller that needs one writes it first. The value tree made by
// text_data_to_value does include it.
static std::string render(const TextData& v) {
    return compact(v, json::serialize_text_data);
}

}  // namespace brendosta::model

namespace brendosta::model::json {
namespace {

using toys::Golden;
using toys::read_three;

// The default style as the writer prints it. It has no "ok " prefix, so that it can also be set
// inside the text of a larger record. Unset `fills` and `link` appear as null, while
// `decoration_look`, `variations` and `style_id` leave no key when unset.
constexpr std::string_view kDefaultStyle =
    R"({"font_family":"Inter","font_style":"Regular","font_size":12.0,"line_height":{"unit":"auto"},)"
    R"("letter_spacing":{"unit":"percent","value":0.0},"decoration":"none","case":"original","fills":null,)"
    R"("link":null})";

// `auto` takes no value: a missing or null one is fine, anything else is refused. The object form
// accepts the two keys in either order, and a value that comes first is judged once the unit is
// known: for {"value":{},"unit":"auto"} text reports column 25, the end of the unit, not the map
// at column 10. The array form is [unit, value] and needs both places even for `auto`, so
// ["auto",null] reads and ["auto"] does not.
constexpr Golden kLineHeightRows[] = {
    {R"({"unit":"pixels","value":24})", R"(ok {"unit":"pixels","value":24.0})"},
    // The value before the unit is held until the unit is known.
    {R"({"value":3,"unit":"pixels"})", R"(ok {"unit":"pixels","value":3.0})"},
    {R"({"value":120,"note":[1,{"x":2}],"unit":"percent"})", R"(ok {"unit":"percent","value":120.0})"},
    {R"({"unit":"auto"})", R"(ok {"unit":"auto"})"},
    {R"({"unit":"auto","value":null})", R"(ok {"unit":"auto"})"},
    {R"({"unit":{"pixels":null},"value":2.5})", R"(ok {"unit":"pixels","value":2.5})"},
    {R"({"unit":"auto","value":3})",
     "invalid type: integer `3`, expected unit variant LineHeight::Auto",
     {},
     "invalid type: integer `3`, expected unit variant LineHeight::Auto at line 1 column 24"},
    {R"({"value":{},"unit":"auto"})",
     "invalid type: map, expected unit variant LineHeight::Auto",
     {},
     "invalid type: map, expected unit variant LineHeight::Auto at line 1 column 25"},
    {R"({"unit":"pixels"})", "missing field `value`", {}, "missing field `value` at line 1 column 17"},
    {R"({"value":1})", "missing field `unit`", {}, "missing field `unit` at line 1 column 11"},
    {R"({})", "missing field `unit`", {}, "missing field `unit` at line 1 column 2"},
    {R"({"unit":"pixels","value":1,"extra":true})", R"(ok {"unit":"pixels","value":1.0})"},
    {R"({"unit":"px","value":2})",
     "unknown variant `px`, expected one of `auto`, `pixels`, `percent`",
     {},
     "unknown variant `px`, expected one of `auto`, `pixels`, `percent` at line 1 column 12"},
    {R"({"unit":"pixels","value":"1"})",
     R"(invalid type: string "1", expected f64)",
     {},
     R"(invalid type: string "1", expected f64 at line 1 column 28)"},
    // A tree keeps the last of a repeated key; text refuses the repeat when it reads the key.
    {R"({"unit":"pixels","unit":"percent","value":1})",
     R"(ok {"unit":"percent","value":1.0})",
     {},
     "duplicate field `unit` at line 1 column 23"},
    {R"(["percent",120])", R"(ok {"unit":"percent","value":120.0})"},
    {R"(["auto",null])", R"(ok {"unit":"auto"})"},
    {R"(["auto"])",
     "invalid length 1, expected adjacently tagged enum LineHeight",
     {},
     "invalid length 1, expected adjacently tagged enum LineHeight at line 1 column 8"},
    {R"([])",
     "invalid length 0, expected adjacently tagged enum LineHeight",
     {},
     "invalid length 0, expected adjacently tagged enum LineHeight at line 1 column 2"},
    {R"(["pixels",1,2])", "invalid length 3, expected fewer elements in array",
     "invalid length 3, expected 2 elements in sequence", "trailing characters at line 1 column 13"},
    {R"("pixels")",
     R"(invalid type: string "pixels", expected adjacently tagged enum LineHeight)",
     {},
     R"(invalid type: string "pixels", expected adjacently tagged enum LineHeight at line 1 column 8)"},
    {R"(12)",
     "invalid type: integer `12`, expected adjacently tagged enum LineHeight",
     {},
     "invalid type: integer `12`, expected adjacently tagged enum LineHeight at line 1 column 2"},
};

TEST(TextCodec, LineHeightAcrossSources) {
    // read_three takes each input through the tree, buffered content and text, and expect_rows
    // compares the three outcomes with the row.
    toys::expect_rows(kLineHeightRows, read_three<LineHeightCodec>);
}

// The rules are those of line height without `auto`, so that name is an unknown variant here. Both
// units need a value, and a missing one is reported where the object ends: column 18 for
// {"unit":"percent"}.
constexpr Golden kLetterSpacingRows[] = {
    {R"({"unit":"percent","value":0})", R"(ok {"unit":"percent","value":0.0})"},
    {R"({"value":-2.5,"unit":"pixels"})", R"(ok {"unit":"pixels","value":-2.5})"},
    {R"({"unit":"auto","value":0})",
     "unknown variant `auto`, expected `pixels` or `percent`",
     {},
     "unknown variant `auto`, expected `pixels` or `percent` at line 1 column 14"},
    {R"({"unit":"Pixels","value":0})",
     "unknown variant `Pixels`, expected `pixels` or `percent`",
     {},
     "unknown variant `Pixels`, expected `pixels` or `percent` at line 1 column 16"},
    {R"({"unit":"percent"})", "missing field `value`", {}, "missing field `value` at line 1 column 18"},
    {R"(["pixels"])",
     "invalid length 1, expected adjacently tagged enum LetterSpacing",
     {},
     "invalid length 1, expected adjacently tagged enum LetterSpacing at line 1 column 10"},
};

TEST(TextCodec, LetterSpacingAcrossSources) {
    toys::expect_rows(kLetterSpacingRows, read_three<LetterSpacingCodec>);
}

// Buffered content from other producers: a unit given by position, keys given by position.
TEST(TextCodec, UnitValueFromOtherProducers) {
    using V = BufferedValue;
    // Wraps the given values as a buffered sequence, the [unit, value] form of a record, without
    // going through any text.
    auto seq = [](std::initializer_list<V> e) { return V(V::Seq(e)); };
    // Fixes the record type, so that the calls below show line heights; letter spacing calls
    // toys::show itself.
    auto show = [](const CodecResult<LineHeight>& r) { return toys::show(r); };
    // A unit may be given by its index in the order auto, pixels, percent, so 1 is pixels.
    EXPECT_EQ(show(LineHeightCodec::from_buffered(seq({V(std::uint64_t{1}), V(12.0)}))),
              R"(ok {"unit":"pixels","value":12.0})");
    // With three units the valid indexes are 0 to 2, and 3 is the first one out of range.
    EXPECT_EQ(show(LineHeightCodec::from_buffered(seq({V(std::uint64_t{3}), V(12.0)}))),
              "invalid value: integer `3`, expected variant index 0 <= i < 3");
    // A unit may be a name or an index; a boolean is neither.
    EXPECT_EQ(show(LineHeightCodec::from_buffered(seq({V(true), V(12.0)}))),
              "invalid type: boolean `true`, expected variant identifier");
    // The same index 1 means percent here, because letter spacing has no `auto` to take place 0.
    // Adding or moving a unit in either type changes the meaning of stored indexes.
    EXPECT_EQ(toys::show(LetterSpacingCodec::from_buffered(seq({V(std::uint64_t{1}), V(12.0)}))),
              R"(ok {"unit":"percent","value":12.0})");
    // Key 1 is the content and key 0 the tag; another kind of key is refused naming both keys.
    V::Map by_position = {{V(std::uint64_t{1}), V(std::int64_t{-4})},
                          {V(std::uint64_t{0}), V(std::string("pixels"))}};
    // The value comes before the unit in this map too, and the integer -4 is taken as the float
    // -4.0.
    EXPECT_EQ(show(LineHeightCodec::from_buffered(V(by_position))), R"(ok {"unit":"pixels","value":-4.0})");
    V::Map odd_key = {{V(true), V(1.0)}};
    // An unknown name or a key of no use is skipped, but a key that is a boolean cannot name a
    // field at all, so it is an error.
    EXPECT_EQ(show(LineHeightCodec::from_buffered(V(odd_key))),
              R"(invalid type: boolean `true`, expected "unit", "value", or other ignored fields)");
    // Repeats a buffered map can hold: a second unit after the value, a second value before the unit.
    V::Map unit_twice = {entry("unit", V(std::string("pixels"))), entry("value", V(1.0)),
                         entry("unit", V(std::string("pixels")))};
    // The record is already complete when the second unit arrives, so the reader has to go on
    // through the remaining entries to find it. That both units are equal does not matter.
    EXPECT_EQ(show(LineHeightCodec::from_buffered(V(unit_twice))), "duplicate field `unit`");
    V::Map value_twice = {entry("value", V(1.0)), entry("value", V(2.0)),
                          entry("unit", V(std::string("auto")))};
    // The repeat is caught while the first value is still being held, before the unit `auto` could
    // refuse either of them.
    EXPECT_EQ(show(LineHeightCodec::from_buffered(V(value_twice))), "duplicate field `value`");

    // Content captured from text keeps the file's order: the value is held until the unit comes.
    TextReader capture(R"({"value":24,"skip":[1,2],"unit":"pixels"})");
    // read_content takes the whole value as it stands, without knowing the record, and so keeps
    // `skip` as well; the codec passes over it afterwards.
    auto content = capture.read_content();
    ASSERT_TRUE(content);
    EXPECT_EQ(show(LineHeightCodec::from_buffered(*content)), R"(ok {"unit":"pixels","value":24.0})");
}

TEST(TextCodec, TextStyleDefaultsFromEmptyObjectAndArray) {
    // An object without keys and an array without elements both mean that no field was given.
    for (std::string_view input : {"{}", "[]"}) {
        auto got = read_three<TextStyleCodec>(input);
        // The same expected text serves all three sources, since there is no error whose wording
        // could differ.
        std::string want = "ok " + std::string(kDefaultStyle);
        EXPECT_EQ(got.value, want) << input;
        EXPECT_EQ(got.buffered, want) << input;
        EXPECT_EQ(got.text, want) << input;
    }
}

// Twelve fields, none of them required, and a thirteenth element is refused. Nested records take
// their own defaults: a `decoration_look` with two keys is filled up to five. `variations` is a
// map to floats, so 700 is written as 700.0, and its keys come out sorted, "wdth" before "wght".
// In the row with two faults, `font_family` is both first in the file and the smaller key, so the
// three sources agree on the error.
constexpr Golden kTextStyleRows[] = {
    {R"({"font_size":14,"case":"smallCaps","link":"https://x","style_id":"S:1",)"
     R"("variations":{"wght":700,"wdth":87.5},"fills":[],"decoration":{"underline":null},)"
     R"("decoration_look":{"skip_ink":true,"thickness":{"unit":"pixels","value":2}}})",
     R"(ok {"font_family":"Inter","font_style":"Regular","font_size":14.0,"line_height":{"unit":"auto"},)"
     R"("letter_spacing":{"unit":"percent","value":0.0},"decoration":"underline","decoration_look":)"
     R"({"style":"solid","thickness":{"unit":"pixels","value":2.0},"offset":{"unit":"auto"},"skip_ink":true,)"
     R"("color":null},"case":"smallCaps","fills":[],"link":"https://x","variations":{"wdth":87.5,)"
     R"("wght":700.0},"style_id":"S:1"})"},
    {R"(["Roboto","Bold"])",
     R"(ok {"font_family":"Roboto","font_style":"Bold","font_size":12.0,"line_height":{"unit":"auto"},)"
     R"("letter_spacing":{"unit":"percent","value":0.0},"decoration":"none","case":"original","fills":null,)"
     R"("link":null})"},
    {R"(["a","b",1,{"unit":"auto"},{"unit":"pixels","value":1},"none",null,"original",null,null,{},null,0])",
     "invalid length 13, expected fewer elements in array",
     "invalid length 13, expected 12 elements in sequence", "trailing characters at line 1 column 97"},
    {R"({"font_size":"14"})",
     R"(invalid type: string "14", expected f64)",
     {},
     R"(invalid type: string "14", expected f64 at line 1 column 17)"},
    {R"({"font_size":null})",
     "invalid type: null, expected f64",
     {},
     "invalid type: null, expected f64 at line 1 column 17"},
    {R"({"variations":{"wght":"bold"}})",
     R"(invalid type: string "bold", expected f64)",
     {},
     R"(invalid type: string "bold", expected f64 at line 1 column 28)"},
    {R"({"variations":[1]})",
     "invalid type: sequence, expected a map",
     {},
     "invalid type: sequence, expected a map at line 1 column 14"},
    {R"({"case":"SmallCaps"})",
     "unknown variant `SmallCaps`, expected one of `original`, `upper`, `lower`, `title`, `smallCaps`",
     {},
     "unknown variant `SmallCaps`, expected one of `original`, `upper`, `lower`, `title`, `smallCaps` at "
     "line "
     "1 column 19"},
    {R"({"decoration_look":{"skip_ink":1}})",
     "invalid type: integer `1`, expected a boolean",
     {},
     "invalid type: integer `1`, expected a boolean at line 1 column 32"},
    {R"({"decoration_look":5})",
     "invalid type: integer `5`, expected struct DecorationLook",
     {},
     "invalid type: integer `5`, expected struct DecorationLook at line 1 column 20"},
    {R"({"font_family":1,"font_size":"x"})",
     "invalid type: integer `1`, expected a string",
     {},
     "invalid type: integer `1`, expected a string at line 1 column 16"},
    {R"("Inter")",
     R"(invalid type: string "Inter", expected struct TextStyle)",
     {},
     R"(invalid type: string "Inter", expected struct TextStyle at line 1 column 7)"},
};

TEST(TextCodec, TextStyleAcrossSources) {
    toys::expect_rows(kTextStyleRows, read_three<TextStyleCodec>);
}

// A list that is not set and a list that is set but empty are two different states, and both
// reading and writing have to keep them apart.
TEST(TextCodec, FillsAbsentAndEmptyStayApart) {
    // Null reads as no list.
    auto none = TextStyleCodec::from_value(*json_value_from_text(R"({"fills":null})"));
    auto empty = TextStyleCodec::from_value(*json_value_from_text(R"({"fills":[]})"));
    ASSERT_TRUE(none && empty);
    EXPECT_FALSE(none->fills.has_value());
    // Here the list is there and has no elements, so the optional is checked before its content.
    ASSERT_TRUE(empty->fills.has_value());
    EXPECT_TRUE(empty->fills->empty());
    // The empty list must be written as [], because leaving it out or writing null would read back
    // as unset.
    EXPECT_EQ(json_to_compact_text(text_style_to_value(*empty)).find(R"("fills":[])") != std::string::npos,
              true);
}

// A run with start 9 and end 2 is accepted: the reader checks the type of each position, not their
// order. Positions are whole unsigned numbers, so -1 is an invalid value and 1.0 an invalid type,
// although it equals 1. The array form needs all three elements, while `style` may be an empty
// object, which takes the default style.
constexpr Golden kRecordRows[] = {
    // StyleRun: all three required, positions unsigned ("usize").
    {R"({"start":0,"end":5})", "missing field `style`", {}, "missing field `style` at line 1 column 19"},
    {R"({"end":5,"style":{}})", "missing field `start`", {}, "missing field `start` at line 1 column 20"},
    {R"([0,5])",
     "invalid length 2, expected struct StyleRun with 3 elements",
     {},
     "invalid length 2, expected struct StyleRun with 3 elements at line 1 column 5"},
    {R"({"start":-1,"end":2,"style":{}})",
     "invalid value: integer `-1`, expected usize",
     {},
     "invalid value: integer `-1`, expected usize at line 1 column 11"},
    {R"({"start":1.0,"end":2,"style":{}})",
     "invalid type: floating point `1.0`, expected usize",
     {},
     "invalid type: floating point `1.0`, expected usize at line 1 column 12"},
    {R"({"start":9,"end":2,"style":{"font_size":20}})",
     R"(ok {"start":9,"end":2,"style":{"font_family":"Inter","font_style":"Regular","font_size":20.0,)"
     R"("line_height":{"unit":"auto"},"letter_spacing":{"unit":"percent","value":0.0},"decoration":"none",)"
     R"("case":"original","fills":null,"link":null}})"},
    {R"({"start":0,"end":1,"style":null})",
     "invalid type: null, expected struct TextStyle",
     {},
     "invalid type: null, expected struct TextStyle at line 1 column 31"},
};

TEST(TextCodec, StyleRunAcrossSources) {
    toys::expect_rows(kRecordRows, read_three<StyleRunCodec>);
}

// `indent` is an unsigned 8-bit number, so 255 is the largest and 256 is refused. `start_offset`
// is written when it is not zero, as in ["numbered",1,7]. An enumeration's map must hold one key:
// the tree refuses {"bulleted":null,"none":null} as a whole, while text stops at column 25, the
// comma, where the closing brace should be.
constexpr Golden kParaListRows[] = {
    {R"({})", R"(ok {"list":"none","indent":0})"},
    {R"({"list":"bulleted","indent":2})", R"(ok {"list":"bulleted","indent":2})"},
    {R"(["numbered",1,7])", R"(ok {"list":"numbered","indent":1,"start_offset":7})"},
    {R"({"indent":256})",
     "invalid value: integer `256`, expected u8",
     {},
     "invalid value: integer `256`, expected u8 at line 1 column 13"},
    {R"([1])", "invalid type: integer `1`, expected string or map", {}, "expected value at line 1 column 2"},
    {R"(["none",0,0,0])", "invalid length 4, expected fewer elements in array",
     "invalid length 4, expected 3 elements in sequence", "trailing characters at line 1 column 13"},
    {R"({"list":{"bulleted":null,"none":null}})",
     "invalid value: map, expected map with a single key",
     {},
     "expected value at line 1 column 25"},
};

TEST(TextCodec, ParaListAcrossSources) {
    toys::expect_rows(kParaListRows, read_three<ParaListCodec>);
}

// All three fields have defaults, and a `flip` that is false is left out when written. Unlike the
// numbers, `flip` takes no other type in place of a boolean, so "yes" is refused.
constexpr Golden kTextPathRows[] = {
    {R"({})", R"(ok {"d":"","start":0.0})"},
    {R"({"start":1.5,"d":"M0 0L10 0","flip":true})", R"(ok {"d":"M0 0L10 0","start":1.5,"flip":true})"},
    {R"(["M0 0",0.25,false,1])", "invalid length 4, expected fewer elements in array",
     "invalid length 4, expected 3 elements in sequence", "trailing characters at line 1 column 20"},
    {R"({"flip":"yes"})",
     R"(invalid type: string "yes", expected a boolean)",
     {},
     R"(invalid type: string "yes", expected a boolean at line 1 column 13)"},
};

TEST(TextCodec, TextPathAcrossSources) {
    toys::expect_rows(kTextPathRows, read_three<TextPathCodec>);
}

TEST(TextCodec, TextDataDefaultsFromEmptyObjectAndArray) {
    // With no field given, the characters and the style are all that is written; the other fields
    // are at their defaults and leave no key.
    std::string want = R"(ok {"characters":"","style":)" + std::string(kDefaultStyle) + "}";
    // The third input holds keys that are not text fields, so it reads like the empty object. This
    // lets the codec read its fields out of an object that carries other members too.
    for (std::string_view input : {"{}", "[]", R"({"type":"text","name":"Label","opacity":0.5})"}) {
        auto got = read_three<TextDataCodec>(input);
        EXPECT_EQ(got.value, want) << input;
        EXPECT_EQ(got.buffered, want) << input;
        EXPECT_EQ(got.text, want) << input;
    }
}

// The array form has seventeen places, and arrays may nest: ["Hi",["Roboto"]] gives the characters
// and, inside the style, the font family. `max_lines` is an unsigned 32-bit integer, so 3.0 is
// refused as a float. A null `path` is the same as none, but {} is a path with default fields and
// is written as such. `features` is a map to booleans, written with its keys sorted.
constexpr Golden kTextDataRows[] = {
    {R"(["",{},[],"widthAndHeight","left","top",0,0,"none",[],0,false,false,"none",0,{},null,1])",
     "invalid length 18, expected fewer elements in array",
     "invalid length 18, expected 17 elements in sequence", "trailing characters at line 1 column 86"},
    {R"(["Hi",["Roboto"]])",
     R"(ok {"characters":"Hi","style":{"font_family":"Roboto","font_style":"Regular","font_size":12.0,)"
     R"("line_height":{"unit":"auto"},"letter_spacing":{"unit":"percent","value":0.0},"decoration":"none",)"
     R"("case":"original","fills":null,"link":null}})"},
    {R"({"max_lines":-1})",
     "invalid value: integer `-1`, expected u32",
     {},
     "invalid value: integer `-1`, expected u32 at line 1 column 15"},
    {R"({"max_lines":3.0})",
     "invalid type: floating point `3.0`, expected u32",
     {},
     "invalid type: floating point `3.0`, expected u32 at line 1 column 16"},
    {R"({"hanging_list":1})",
     "invalid type: integer `1`, expected a boolean",
     {},
     "invalid type: integer `1`, expected a boolean at line 1 column 17"},
    {R"({"features":{"liga":null}})",
     "invalid type: null, expected a boolean",
     {},
     "invalid type: null, expected a boolean at line 1 column 24"},
    {R"({"align_h":"justify"})",
     "unknown variant `justify`, expected one of `left`, `center`, `right`, `justified`",
     {},
     "unknown variant `justify`, expected one of `left`, `center`, `right`, `justified` at line 1 column 20"},
    {R"({"align_h":1})",
     "invalid type: integer `1`, expected string or map",
     {},
     "expected value at line 1 column 12"},
    {R"({"runs":null})",
     "invalid type: null, expected a sequence",
     {},
     "invalid type: null, expected a sequence at line 1 column 12"},
    {R"({"paragraph_spacing":"4"})",
     R"(invalid type: string "4", expected f64)",
     {},
     R"(invalid type: string "4", expected f64 at line 1 column 24)"},
    {R"({"path":null,"features":{"liga":false,"kern":true},"paragraph_spacing":4})",
     R"(ok {"characters":"","style":{"font_family":"Inter","font_style":"Regular","font_size":12.0,)"
     R"("line_height":{"unit":"auto"},"letter_spacing":{"unit":"percent","value":0.0},"decoration":"none",)"
     R"("case":"original","fills":null,"link":null},"paragraph_spacing":4.0,"features":{"kern":true,)"
     R"("liga":false}})"},
    {R"({"path":{}})",
     R"(ok {"characters":"","style":{"font_family":"Inter","font_style":"Regular","font_size":12.0,)"
     R"("line_height":{"unit":"auto"},"letter_spacing":{"unit":"percent","value":0.0},"decoration":"none",)"
     R"("case":"original","fills":null,"link":null},"path":{"d":"","start":0.0}})"},
    {R"(5)",
     "invalid type: integer `5`, expected struct TextData",
     {},
     "invalid type: integer `5`, expected struct TextData at line 1 column 1"},
};

TEST(TextCodec, TextDataAcrossSources) {
    toys::expect_rows(kTextDataRows, read_three<TextDataCodec>);
}

// A key repeated in text (or in buffered content made from text) is refused; a tree holds it once.
TEST(TextCodec, RepeatedKeysFromText) {
    // The two values are equal; the key alone decides. Column 30 is the closing quote of the
    // second key, so the error comes before its value is read.
    TextReader r(R"({"characters":"a","characters":"a"})");
    auto t = TextDataCodec::from_text(r);
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error().to_string(), "duplicate field `characters` at line 1 column 30");

    // The repeat stands last, after the run already has all it needs, and is still found in the
    // captured entries.
    TextReader capture(R"({"start":0,"end":1,"style":{},"end":2})");
    auto content = capture.read_content();
    ASSERT_TRUE(content);
    EXPECT_EQ(toys::show(StyleRunCodec::from_buffered(*content)), "duplicate field `end`");

    // `features` is a map with free keys and not a record with fixed fields, so a repeated key is
    // no error there and the last value wins.
    TextReader features(R"({"features":{"liga":false,"liga":true}})");
    auto f = TextDataCodec::from_text(features);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->features.at("liga"), true);
}

// The foreign REST form of a unit value: upper-case units, values within 10000; anything else none.
TEST(TextCodec, RestUnitValue) {
    // `want` is the written line height, or "none" where the reader is to return nothing.
    struct Row {
        std::string_view node;
        std::string_view want;
    };
    // This reader gives no error messages: a wrong unit, type or shape simply yields none. 10000
    // is still accepted and 10001 is not. `AUTO` does not look at its value, so even "x" beside it
    // is ignored. Lower-case names, which the codec above takes, are refused here.
    const Row rows[] = {
        {R"({"lh":{"unit":"PIXELS","value":-2}})", R"({"unit":"pixels","value":-2.0})"},
        {R"({"lh":{"unit":"PERCENT","value":150}})", R"({"unit":"percent","value":150.0})"},
        {R"({"lh":{"unit":"PIXELS","value":10000}})", R"({"unit":"pixels","value":10000.0})"},
        {R"({"lh":{"unit":"PIXELS","value":10001}})", "none"},
        {R"({"lh":{"unit":"AUTO"}})", R"({"unit":"auto"})"},
        {R"({"lh":{"unit":"AUTO","value":"x"}})", R"({"unit":"auto"})"},
        {R"({"lh":{"unit":"PIXELS","value":"3"}})", "none"},
        {R"({"lh":{"unit":"pixels","value":3}})", "none"},
        {R"({"lh":{"value":3}})", "none"},
        {R"({"lh":[3,"PIXELS"]})", "none"},
        {R"({"other":{"unit":"AUTO"}})", "none"},
        {R"([{"unit":"AUTO"}])", "none"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.node));
        auto node = json_value_from_text(row.node);
        ASSERT_TRUE(node);
        // The reader gets the enclosing node and the key, not the value itself, so a node without
        // the key, or one that is an array, has to be handled there.
        auto got = rest_unit_value_from_value(*node, "lh");
        EXPECT_EQ(got ? render(*got) : "none", row.want);
    }
}

// --- Writing ----------------------------------------------------------------------------------------

TEST(TextCodec, DefaultStyleWrittenExactly) {
    // The table rows depend on this text as well, so a changed default shows up here first in its
    // plainest form.
    EXPECT_EQ(render(TextStyle{}), kDefaultStyle);
    // The tree form: the same keys, sorted by the tree, "fills" and "link" present as null.
    EXPECT_EQ(json_to_compact_text(text_style_to_value(TextStyle{})),
              R"({"case":"original","decoration":"none","fills":null,"font_family":"Inter",)"
              R"("font_size":12.0,"font_style":"Regular","letter_spacing":{"unit":"percent","value":0.0},)"
              R"("line_height":{"unit":"auto"},"link":null})");
}

TEST(TextCodec, TextDataOmitsDefaults) {
    TextData d;
    std::string out;
    JsonWriter w(out);
    {
        // The caller opens the object and the text fields are added to it, which keeps the tag and
        // the fields in one flat object with "type" in front.
        JsonObject o = w.object();
        o.field("type", "text");
        serialize_text_data_fields(o, d);
        // The object has to be closed before `out` is compared, since the last brace is part of
        // the expected text.
        o.end();
    }
    EXPECT_EQ(out, R"({"type":"text","characters":"","style":)" + std::string(kDefaultStyle) + "}");

    // Once a field leaves its default it is written, after the style and in the writer's order;
    // the other defaults stay out.
    d.auto_resize = TextAutoResize::height;
    d.align_h = TextAlignH::center;
    EXPECT_EQ(render(d), R"({"characters":"","style":)" + std::string(kDefaultStyle) +
                             R"(,"auto_resize":"height","align_h":"center"})");

    // The tree form adds the tag on its own, and sorting puts it last, after "characters" and
    // "style".
    Json tree = text_data_to_value(TextData{});
    EXPECT_EQ(json_to_compact_text(tree), R"({"characters":"","style":)" +
                                              json_to_compact_text(text_style_to_value(TextStyle{})) +
                                              R"(,"type":"text"})");
}

TEST(TextCodec, SmallRecordsWritten) {
    // `list` and `indent` are written even at their defaults; a `start_offset` of 0 is not.
    EXPECT_EQ(render(ParaList{ListStyle::none, 0, 0}), R"({"list":"none","indent":0})");
    EXPECT_EQ(render(TextPath{"M0 0", 0, false}), R"({"d":"M0 0","start":0.0})");
    // The look omits nothing: all five fields are written, an unset color as null.
    EXPECT_EQ(render(DecorationLook{}),
              R"({"style":"solid","thickness":{"unit":"auto"},"offset":{"unit":"auto"},"skip_ink":false,)"
              R"("color":null})");
    // The style's text is long and checked elsewhere, so the comparison ends after 18 characters,
    // the length of the expected part. "end" comes before "start" because the tree sorts its keys.
    EXPECT_EQ(json_to_compact_text(style_run_to_value(StyleRun{3, 7, TextStyle{}})).substr(0, 18),
              R"({"end":7,"start":3)");
    EXPECT_EQ(json_to_compact_text(para_list_to_value(ParaList{ListStyle::numbered, 1, 4})),
              R"({"indent":1,"list":"numbered","start_offset":4})");
    // With `auto` there is no "value" key, not even a null one.
    EXPECT_EQ(json_to_compact_text(line_height_to_value(LineHeightAuto{})), R"({"unit":"auto"})");
}

// Numbers that are not finite: a tree holds null (which its reader refuses, as the tree form says);
// text writes the field's default, so a saved document always reads back.
TEST(TextCodec, NonFiniteNumbers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TextData d;
    // The four values cover different cases: a field of the record, a field of its style, the
    // value of a unit and an entry of a map.
    d.paragraph_spacing = nan;
    d.style.font_size = std::numeric_limits<double>::infinity();
    d.style.line_height = LineHeightPixels{nan};
    d.style.variations = {{"wght", nan}, {"wdth", 80}};

    Json tree = text_data_to_value(d);
    EXPECT_TRUE(tree["paragraph_spacing"].is_null());
    // The tree is not changed on the way: reading it back fails at a null, where the text form
    // below succeeds.
    auto back = TextDataCodec::from_value(tree);
    ASSERT_FALSE(back);
    // The expected message is the same for any of the nulls in this tree, and it does not tell
    // which one was met.
    EXPECT_EQ(back.error().to_string(), "invalid type: null, expected f64");

    std::string text = render(d);
    TextReader r(text);
    auto read = TextDataCodec::from_text(r);
    ASSERT_TRUE(read) << read.error().to_string();
    EXPECT_EQ(read->paragraph_spacing, 0);
    // The font size returns to its own default, 12, and not to zero.
    EXPECT_EQ(read->style.font_size, 12);
    // The unit survives and its number becomes 0, so the line height does not turn into `auto`.
    EXPECT_EQ(read->style.line_height, LineHeight(LineHeightPixels{0}));
    // The entry that is not finite is dropped altogether, since a key in a map has no default to
    // write; the finite one stays.
    EXPECT_EQ(read->style.variations, (std::map<std::string, double>{{"wdth", 80}}));
}

// The codecs' fixtures sit beside their tests: model/json/tests/data, not the model's tests/data.
std::string read_file(const std::string& name) {
    std::string_view model_data = PELTO_TEST_DATA;
    // Cuts as many characters as "/tests/data" has, 11, without looking at them, so the macro must
    // end in that path.
    model_data.remove_suffix(std::string_view("/tests/data").size());
    std::ifstream in(std::string(model_data) + "/json/tests/data/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    // The writer ends its text without a line break, while a file on disk may end with one or
    // more. They are trimmed, also in the CR LF form, or the byte comparison in the test below
    // would fail.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// A text layer with runs (one on an accented character), paragraph lists, features and a path: read
// from text, written back byte for byte, and through a value tree to the same record.
TEST(TextCodec, TextLayerFixtureRoundTrips) {
    const std::string text = read_file("text_layer.json");
    // read_file gives no error of its own, so a wrong path shows here as an empty text.
    ASSERT_FALSE(text.empty());
    TextReader r(text);
    auto d = TextDataCodec::from_text(r);
    ASSERT_TRUE(d) << d.error().to_string();
    // Reading the record does not show that the text ended with it, so the reader must also
    // finish.
    ASSERT_TRUE(r.finish());
    ASSERT_EQ(d->runs.size(), 2u);
    EXPECT_EQ(d->runs[0].start, 1u);
    ASSERT_EQ(d->paragraphs.size(), 2u);
    // The path and the decoration look are optional, and the fixture has to hold both, or their
    // part of the round trip would go untested.
    ASSERT_TRUE(d->path);
    ASSERT_TRUE(d->style.decoration_look);
    // A negative percentage is kept as it is: the offset has no lower bound at zero.
    EXPECT_EQ(d->style.decoration_look->offset, LineHeight(LineHeightPercent{-10}));

    // Equality by bytes holds the fixture to the writer's own form: its field order, its number
    // format, no spaces, and no field that the writer would omit. A file edited by hand has to
    // keep to that.
    EXPECT_EQ(render(*d), text);

    // The tree also carries "type":"text", which the codec skips as an unknown key, so the record
    // still compares equal.
    Json tree = text_data_to_value(*d);
    auto from_tree = TextDataCodec::from_value(tree);
    ASSERT_TRUE(from_tree) << from_tree.error().to_string();
    EXPECT_EQ(*from_tree, *d);
    // Buffered content is made from the tree here, so the record is read a third way and compared
    // with the one from the file.
    auto content = content_from_json_value(tree);
    ASSERT_TRUE(content);
    auto from_content = TextDataCodec::from_buffered(*content);
    ASSERT_TRUE(from_content) << from_content.error().to_string();
    EXPECT_EQ(*from_content, *d);
}

}  // namespace
}  // namespace brendosta::model::json

// Layout records read from a value tree, buffered content and text, and written back.

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/value.h"
#include "model/json/layout_codec.h"
#include "model/json/tests/record_rows.h"

namespace brendosta::model::json {
namespace {

using rows::Golden;

// What an empty object or an empty array reads as, written back in field order. Gaps and padding
// default to 10 and strokes_included to true, so a field left out of the input does not become
// zero or false.
constexpr std::string_view kDefaultAutoLayout =
    R"(ok {"mode":"horizontal","wrap":false,"gap":10.0,"cross_gap":10.0,"padding":[10.0,10.0,10.0,10.0],)"
    R"("main_align":"min","cross_align":"min","content_align":"auto","grid_columns":2,"grid_rows":2,)"
    R"("column_tracks":[],"row_tracks":[],"strokes_included":true,"reverse_z":false})";

// Each row is an input, then its outcome: "ok " and the record written back, or an error. Where
// the sources differ, the messages run value tree, buffered content, text, and the text one alone
// carries a line and column. With 15 elements for 14 fields the tree and the buffer count the
// surplus, while the text reader stops at the extra 0, column 77. With two variant keys in
// main_align, the first two see a map without a single key, and the text reader stops at the comma
// in column 26, where it wanted the closing brace.
constexpr Golden kAutoLayoutRows[] = {
    {"{}", kDefaultAutoLayout},
    {"[]", kDefaultAutoLayout},
    {R"({"itemSpacing":8,"paddingTop":3})", kDefaultAutoLayout},
    {R"(["vertical",true,8])",
     R"(ok {"mode":"vertical","wrap":true,"gap":8.0,"cross_gap":10.0,"padding":[10.0,10.0,10.0,10.0],)"
     R"("main_align":"min","cross_align":"min","content_align":"auto","grid_columns":2,"grid_rows":2,)"
     R"("column_tracks":[],"row_tracks":[],"strokes_included":true,"reverse_z":false})"},
    {R"({"mode":"grid","padding":[1,2,3,4],"content_align":"spaceBetween","grid_columns":3,)"
     R"("column_tracks":[{},["hug"],{"sizing":"fixed","value":120}],"strokes_included":false})",
     R"(ok {"mode":"grid","wrap":false,"gap":10.0,"cross_gap":10.0,"padding":[1.0,2.0,3.0,4.0],)"
     R"("main_align":"min","cross_align":"min","content_align":"spaceBetween","grid_columns":3,"grid_rows":2,)"
     R"("column_tracks":[{"sizing":"fill","value":1.0},{"sizing":"hug","value":1.0},)"
     R"({"sizing":"fixed","value":120.0}],"row_tracks":[],"strokes_included":false,"reverse_z":false})"},
    {R"(["horizontal",false,10,10,[1,1,1,1],"min","min","auto",2,2,[],[],true,false,0])",
     "invalid length 15, expected fewer elements in array",
     "invalid length 15, expected 14 elements in sequence", "trailing characters at line 1 column 77"},
    // A bad element is reported before the surplus.
    {R"(["horizontal",false,"8",10,[1,1,1,1],"min","min","auto",2,2,[],[],true,false,0])",
     "invalid type: string \"8\", expected f64",
     {},
     "invalid type: string \"8\", expected f64 at line 1 column 23"},
    {R"("grid")",
     "invalid type: string \"grid\", expected struct AutoLayout",
     {},
     "invalid type: string \"grid\", expected struct AutoLayout at line 1 column 6"},
    {R"({"gap":"12"})",
     "invalid type: string \"12\", expected f64",
     {},
     "invalid type: string \"12\", expected f64 at line 1 column 11"},
    {R"({"grid_columns":-1})",
     "invalid value: integer `-1`, expected u32",
     {},
     "invalid value: integer `-1`, expected u32 at line 1 column 18"},
    {R"({"grid_rows":2.5})",
     "invalid type: floating point `2.5`, expected u32",
     {},
     "invalid type: floating point `2.5`, expected u32 at line 1 column 16"},
    {R"({"padding":8})",
     "invalid type: integer `8`, expected an array of length 4",
     {},
     "invalid type: integer `8`, expected an array of length 4 at line 1 column 12"},
    {R"({"padding":null})",
     "invalid type: null, expected an array of length 4",
     {},
     "invalid type: null, expected an array of length 4 at line 1 column 15"},
    {R"({"padding":[1,2,3]})",
     "invalid length 3, expected an array of length 4",
     {},
     "invalid length 3, expected an array of length 4 at line 1 column 18"},
    {R"({"mode":"Horizontal"})",
     "unknown variant `Horizontal`, expected one of `horizontal`, `vertical`, `grid`",
     {},
     "unknown variant `Horizontal`, expected one of `horizontal`, `vertical`, `grid` at line 1 column 20"},
    {R"({"main_align":{"center":null}})",
     R"(ok {"mode":"horizontal","wrap":false,"gap":10.0,"cross_gap":10.0,"padding":[10.0,10.0,10.0,10.0],)"
     R"("main_align":"center","cross_align":"min","content_align":"auto","grid_columns":2,"grid_rows":2,)"
     R"("column_tracks":[],"row_tracks":[],"strokes_included":true,"reverse_z":false})"},
    {R"({"main_align":{"min":null,"max":null}})",
     "invalid value: map, expected map with a single key",
     {},
     "expected value at line 1 column 26"},
    {R"({"column_tracks":null})",
     "invalid type: null, expected a sequence",
     {},
     "invalid type: null, expected a sequence at line 1 column 21"},
};

// Keys the record does not know, such as itemSpacing, are skipped without an error, so a misspelt
// field silently leaves its default. A short array fills fields from the front:
// ["vertical",true,8] sets mode, wrap and gap, and cross_gap stays 10.
TEST(LayoutCodec, AutoLayoutFromEverySource) {
    // The reader and the writer are checked together: an accepted input is compared through the
    // text its record serializes to, so a change to field order or number format in the writer
    // fails these rows too.
    rows::expect_rows(kAutoLayoutRows, rows::three<AutoLayoutCodec, serialize_auto_layout>);
}

// A track left empty is fill with value 1, and ["hug"] keeps that 1 as its value. The array form
// allows two elements, so in ["hug",40,0] the text reader stops at the 0 in column 11. A bare
// "fill" is refused, since a variant name alone is not a track.
constexpr Golden kGridTrackRows[] = {
    {"[]", R"(ok {"sizing":"fill","value":1.0})"},
    {"{}", R"(ok {"sizing":"fill","value":1.0})"},
    {R"(["hug"])", R"(ok {"sizing":"hug","value":1.0})"},
    {R"(["hug",40,0])", "invalid length 3, expected fewer elements in array",
     "invalid length 3, expected 2 elements in sequence", "trailing characters at line 1 column 11"},
    {R"("fill")",
     "invalid type: string \"fill\", expected struct GridTrack",
     {},
     "invalid type: string \"fill\", expected struct GridTrack at line 1 column 6"},
};

// Tracks also occur inside column_tracks and row_tracks, where the same object and array forms are
// accepted; here they are read on their own, so an error is not mixed with those of the enclosing
// layout.
TEST(LayoutCodec, GridTrackFromEverySource) {
    rows::expect_rows(kGridTrackRows, rows::three<GridTrackCodec, serialize_grid_track>);
}

// Unset sizes and grid positions are written as null, but unset grid_align_h and grid_align_v are
// left out altogether. That is why 11 keys appear here although the array form takes 13 elements.
constexpr std::string_view kDefaultChildLayout =
    R"(ok {"sizing_h":"fixed","sizing_v":"fixed","absolute":false,"min_w":null,"max_w":null,"min_h":null,)"
    R"("max_h":null,"grid_column":null,"grid_row":null,"grid_column_span":0,"grid_row_span":0})";

// Null and a missing key both mean unset for the optional fields. Zero is a real value: the 0 in
// the 13-element row comes back as grid_column 0, not null. A float field takes the integer 5 and
// writes 5.0, but an unsigned field refuses 1.0 even though it is whole, so the two kinds of
// number are not interchangeable.
constexpr Golden kChildLayoutRows[] = {
    {"{}", kDefaultChildLayout},
    {"[]", kDefaultChildLayout},
    {R"({"grid_align_h":null,"min_w":null,"grid_column":null})", kDefaultChildLayout},
    {R"({"grid_align_h":"center","min_w":5,"grid_column":3})",
     R"(ok {"sizing_h":"fixed","sizing_v":"fixed","absolute":false,"min_w":5.0,"max_w":null,"min_h":null,)"
     R"("max_h":null,"grid_column":3,"grid_row":null,"grid_column_span":0,"grid_row_span":0,)"
     R"("grid_align_h":"center"})"},
    {R"(["hug","fill",true,1,2,3,4,0,1,2,3,"min","max"])",
     R"(ok {"sizing_h":"hug","sizing_v":"fill","absolute":true,"min_w":1.0,"max_w":2.0,"min_h":3.0,)"
     R"("max_h":4.0,"grid_column":0,"grid_row":1,"grid_column_span":2,"grid_row_span":3,"grid_align_h":"min",)"
     R"("grid_align_v":"max"})"},
    {R"({"grid_column":-1})",
     "invalid value: integer `-1`, expected u32",
     {},
     "invalid value: integer `-1`, expected u32 at line 1 column 17"},
    {R"({"grid_column":1.0})",
     "invalid type: floating point `1.0`, expected u32",
     {},
     "invalid type: floating point `1.0`, expected u32 at line 1 column 18"},
    {R"({"sizing_h":"auto"})",
     "unknown variant `auto`, expected one of `fixed`, `hug`, `fill`",
     {},
     "unknown variant `auto`, expected one of `fixed`, `hug`, `fill` at line 1 column 18"},
    {R"({"grid_align_v":"stretch"})",
     "unknown variant `stretch`, expected one of `min`, `center`, `max`",
     {},
     "unknown variant `stretch`, expected one of `min`, `center`, `max` at line 1 column 25"},
    {"true",
     "invalid type: boolean `true`, expected struct ChildLayout",
     {},
     "invalid type: boolean `true`, expected struct ChildLayout at line 1 column 4"},
};

// The 13-element row gives neighbouring fields different values, such as hug and fill or min and
// max, so two positions swapped in the reader or writer would show.
TEST(LayoutCodec, ChildLayoutFromEverySource) {
    rows::expect_rows(kChildLayoutRows, rows::three<ChildLayoutCodec, serialize_child_layout>);
}

// A variant is a string or a map with one key whose value is null, so {"scale":null} reads as
// scale, while {"top":1} fails because the variant carries no data. Null is not a variant and does
// not fall back to the default top: the tree names the wrong type, and the text reader stops at
// the n in column 13.
constexpr Golden kConstraintsRows[] = {
    {"{}", R"(ok {"horizontal":"left","vertical":"top"})"},
    {"[]", R"(ok {"horizontal":"left","vertical":"top"})"},
    {R"(["right"])", R"(ok {"horizontal":"right","vertical":"top"})"},
    {R"({"vertical":"topBottom"})", R"(ok {"horizontal":"left","vertical":"topBottom"})"},
    {R"({"vertical":{"scale":null}})", R"(ok {"horizontal":"left","vertical":"scale"})"},
    {R"({"horizontal":"Left"})",
     "unknown variant `Left`, expected one of `left`, `right`, `leftRight`, `center`, `scale`",
     {},
     "unknown variant `Left`, expected one of `left`, `right`, `leftRight`, `center`, `scale` at line 1 "
     "column 20"},
    {R"({"vertical":{"top":1}})",
     "invalid type: integer `1`, expected unit",
     {},
     "invalid type: integer `1`, expected unit at line 1 column 20"},
    {R"({"vertical":null})",
     "invalid type: null, expected string or map",
     {},
     "expected value at line 1 column 13"},
};

// Variant names match by exact case, so "Left" is an error rather than the default left. Only a
// missing field gets the default.
TEST(LayoutCodec, ConstraintsFromEverySource) {
    rows::expect_rows(kConstraintsRows, rows::three<ConstraintsCodec, serialize_constraints>);
}

// The radii are a fixed array of four: a single number is not spread over the corners, and null
// does not stand for the zero default.
constexpr Golden kCornersRows[] = {
    {"{}", R"(ok {"radii":[0.0,0.0,0.0,0.0],"smoothing":0.0})"},
    {"[]", R"(ok {"radii":[0.0,0.0,0.0,0.0],"smoothing":0.0})"},
    {R"([[1,2,3,4],0.6])", R"(ok {"radii":[1.0,2.0,3.0,4.0],"smoothing":0.6})"},
    {R"({"radii":null})",
     "invalid type: null, expected an array of length 4",
     {},
     "invalid type: null, expected an array of length 4 at line 1 column 13"},
    {R"({"radii":4})",
     "invalid type: integer `4`, expected an array of length 4",
     {},
     "invalid type: integer `4`, expected an array of length 4 at line 1 column 10"},
};

TEST(LayoutCodec, CornersFromEverySource) {
    rows::expect_rows(kCornersRows, rows::three<CornersCodec, serialize_corners>);
}

// The alpha is a float, and the text writer prints it as the short 0.1. The value tree holds the
// same number widened to a double, which prints with more digits.
constexpr std::string_view kDefaultGrid =
    R"(ok {"kind":"grid","size":10.0,"count":5,"gutter":20.0,"offset":0.0,"align":"stretch",)"
    R"("color":{"r":1.0,"g":0.0,"b":0.0,"a":0.1},"visible":true})";

// A colour given as [0,0,1] gets alpha 1, not the 0.1 of the default grid colour, because the
// default applies to the colour as a whole and not to its parts. A count of 0 is kept rather than
// replaced by 5, and 5.0 is refused although it equals the default.
constexpr Golden kLayoutGridRows[] = {
    {"{}", kDefaultGrid},
    {"[]", kDefaultGrid},
    {R"(["columns",4])",
     R"(ok {"kind":"columns","size":4.0,"count":5,"gutter":20.0,"offset":0.0,"align":"stretch",)"
     R"("color":{"r":1.0,"g":0.0,"b":0.0,"a":0.1},"visible":true})"},
    {R"({"kind":"rows","extra":1,"sectionSize":3,"count":0,"color":[0,0,1],"visible":false,"align":"max"})",
     R"(ok {"kind":"rows","size":10.0,"count":0,"gutter":20.0,"offset":0.0,"align":"max",)"
     R"("color":{"r":0.0,"g":0.0,"b":1.0,"a":1.0},"visible":false})"},
    {"[1]", "invalid type: integer `1`, expected string or map", {}, "expected value at line 1 column 2"},
    {R"(["grid",10,5,20,0,"stretch",[1,0,0],true,0])", "invalid length 9, expected fewer elements in array",
     "invalid length 9, expected 8 elements in sequence", "trailing characters at line 1 column 42"},
    {R"({"count":-1})",
     "invalid value: integer `-1`, expected u32",
     {},
     "invalid value: integer `-1`, expected u32 at line 1 column 11"},
    {R"({"count":2.5})",
     "invalid type: floating point `2.5`, expected u32",
     {},
     "invalid type: floating point `2.5`, expected u32 at line 1 column 12"},
    {R"({"count":5.0})",
     "invalid type: floating point `5.0`, expected u32",
     {},
     "invalid type: floating point `5.0`, expected u32 at line 1 column 12"},
    {R"({"kind":"Columns"})",
     "unknown variant `Columns`, expected one of `grid`, `columns`, `rows`",
     {},
     "unknown variant `Columns`, expected one of `grid`, `columns`, `rows` at line 1 column 17"},
    {R"({"visible":null})",
     "invalid type: null, expected a boolean",
     {},
     "invalid type: null, expected a boolean at line 1 column 15"},
};

// Position decides the meaning in the array form: ["columns",4] sets size, the second field, and
// leaves count at 5. In [1] the number stands where kind is expected, so it fails as a variant.
TEST(LayoutCodec, LayoutGridFromEverySource) {
    rows::expect_rows(kLayoutGridRows, rows::three<LayoutGridCodec, serialize_layout_grid>);
}

// Unlike the other records here, a guide has no defaults. An object without a field is reported by
// that field's name, vertical first when both are gone, and a short array by its length. In text
// these errors point at the closing brace or bracket, such as column 12 for {"offset":3}, since
// only there is it known that nothing more follows.
constexpr Golden kGuideRows[] = {
    {R"([true,120])", R"(ok {"vertical":true,"offset":120.0})"},
    {R"({"offset":-4.5,"vertical":false})", R"(ok {"vertical":false,"offset":-4.5})"},
    {"{}", "missing field `vertical`", {}, "missing field `vertical` at line 1 column 2"},
    {R"({"offset":3})", "missing field `vertical`", {}, "missing field `vertical` at line 1 column 12"},
    {R"({"vertical":true})", "missing field `offset`", {}, "missing field `offset` at line 1 column 17"},
    {"[]",
     "invalid length 0, expected struct Guide with 2 elements",
     {},
     "invalid length 0, expected struct Guide with 2 elements at line 1 column 2"},
    {"[true]",
     "invalid length 1, expected struct Guide with 2 elements",
     {},
     "invalid length 1, expected struct Guide with 2 elements at line 1 column 6"},
    {"[true,1,2]", "invalid length 3, expected fewer elements in array",
     "invalid length 3, expected 2 elements in sequence", "trailing characters at line 1 column 9"},
    {R"({"vertical":1,"offset":0})",
     "invalid type: integer `1`, expected a boolean",
     {},
     "invalid type: integer `1`, expected a boolean at line 1 column 13"},
    {"12",
     "invalid type: integer `12`, expected struct Guide",
     {},
     "invalid type: integer `12`, expected struct Guide at line 1 column 2"},
};

// The three failures for a wrong number of elements differ: too few gives the same message for
// tree and buffer, while too many is worded separately for each of them and is a stray character
// in text.
TEST(LayoutCodec, GuideFromEverySource) {
    rows::expect_rows(kGuideRows, rows::three<GuideCodec, serialize_guide>);
}

// Buffered content may name fields by position and repeat keys; lists must be sequences.
TEST(LayoutCodec, BufferedGridsAndGuides) {
    // An integer key is a field's position counted from 0, so 1 is size. Key 9 lies past the eight
    // fields and is skipped like an unknown name, its string value never checked against a field
    // type.
    BufferedValue::Map grid;
    grid.push_back({BufferedValue(std::uint64_t{1}), BufferedValue(4.0)});
    grid.push_back({BufferedValue(std::uint64_t{9}), BufferedValue(std::string("skipped"))});
    grid.push_back(entry("count", BufferedValue(std::uint64_t{3})));
    BufferedValue::Seq list;
    list.push_back(BufferedValue(std::move(grid)));
    auto grids = layout_grids_from_buffered(BufferedValue(std::move(list)));
    ASSERT_TRUE(grids) << grids.error().message;
    ASSERT_EQ(grids->size(), 1u);
    EXPECT_EQ((*grids)[0].size, 4.0);
    EXPECT_EQ((*grids)[0].count, 3u);

    // Position 1 and the name "size" are the same field, so duplicates must be found after keys
    // are resolved; comparing the raw keys would miss this pair.
    BufferedValue::Map doubled;
    doubled.push_back({BufferedValue(std::uint64_t{1}), BufferedValue(4.0)});
    doubled.push_back(entry("size", BufferedValue(5.0)));
    EXPECT_EQ(LayoutGridCodec::from_buffered(BufferedValue(std::move(doubled))).error().message,
              "duplicate field `size`");
    // A repeated key has to survive capture into buffered content for this error to appear. A
    // container that kept one value per key would hide it.
    EXPECT_EQ(
        (rows::from_captured<GuideCodec, serialize_guide>(R"({"vertical":true,"offset":1,"offset":2})")),
        "duplicate field `offset`");
    // The empty map is refused for its type, although it holds no entries and could be mistaken
    // for an empty list.
    EXPECT_EQ(guides_from_buffered(BufferedValue(BufferedValue::Map())).error().message,
              "invalid type: map, expected a sequence");
}

// Neither null nor an empty object may stand for an empty list. The message is searched for a part
// of it, because the start names the type that was found.
TEST(LayoutCodec, TextListsAreArraysOnly) {
    for (std::string_view text : {"null", "{}"}) {
        TextReader reader(text);
        auto grids = deserialize_layout_grid_list(reader);
        ASSERT_FALSE(grids);
        EXPECT_NE(grids.error().message.find("expected a sequence"), std::string::npos) << text;
    }
    // Elements of one list may mix the object and array forms, since each is read on its own.
    TextReader reader(R"([{"offset":1,"vertical":true},[false,2]])");
    auto guides = deserialize_guide_list(reader);
    ASSERT_TRUE(guides) << guides.error().to_string();
    EXPECT_EQ(*guides, (std::vector<Guide>{{true, 1}, {false, 2}}));
}

TEST(LayoutCodec, ValueTreeWriters) {
    // The optional overload writes null for no layout, and reading null gives success with an
    // empty optional. The outer check is for an error, the inner one for a layout.
    EXPECT_TRUE(auto_layout_to_value(std::optional<AutoLayout>()).is_null());
    auto none = auto_layout_from_value(Json());
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());
    // The count of 14 matches the array form's length, so a field missing from the tree writer
    // fails here.
    EXPECT_EQ(auto_layout_to_value(AutoLayout{}).size(), 14u);

    ChildLayout child;
    child.max_h = 40;
    child.grid_align_v = CellAlign::max;
    // JSON has no infinity, so this limit is written as null and reads back as unset, while the
    // finite max_h survives. The tree's keys come out in alphabetical order, unlike the text
    // writer's field order.
    child.min_w = std::numeric_limits<double>::infinity();
    EXPECT_EQ(json_to_compact_text(child_layout_to_value(child)),
              R"({"absolute":false,"grid_align_v":"max","grid_column":null,"grid_column_span":0,)"
              R"("grid_row":null,"grid_row_span":0,"max_h":40.0,"max_w":null,"min_h":null,"min_w":null,)"
              R"("sizing_h":"fixed","sizing_v":"fixed"})");
    auto back = child_layout_from_value(child_layout_to_value(child));
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_FALSE(back->min_w);
    EXPECT_EQ(back->max_h, 40.0);
    EXPECT_EQ(back->grid_align_v, CellAlign::max);
    EXPECT_FALSE(back->grid_align_h);

    // The alpha 0.1f becomes 0.10000000149011612 as a double, its nearest float value shown in
    // full.
    EXPECT_EQ(json_to_compact_text(layout_grid_to_value(LayoutGrid{})),
              R"({"align":"stretch","color":{"a":0.10000000149011612,"b":0.0,"g":0.0,"r":1.0},"count":5,)"
              R"("gutter":20.0,"kind":"grid","offset":0.0,"size":10.0,"visible":true})");
    EXPECT_EQ(json_to_compact_text(constraints_to_value({HConstraint::leftRight, VConstraint::center})),
              R"({"horizontal":"leftRight","vertical":"center"})");
    // The enumerator has a trailing underscore because auto is a C++ keyword; the written name
    // does not.
    EXPECT_EQ(json_to_compact_text(content_align_to_value(ContentAlign::auto_)), R"("auto")");
}

TEST(LayoutCodec, RecordsReadBackFromBothWriters) {
    // Most fields are moved off their defaults, so one dropped by a writer or a reader comes back
    // different. 4294967295 is the largest value of a 32-bit unsigned field and would fail or
    // change if it passed through a signed one.
    AutoLayout a;
    a.mode = LayoutMode::grid;
    a.wrap = true;
    a.gap = 4.5;
    a.padding = {1, 2, 3, 4};
    a.main_align = MainAlign::spaceEvenly;
    a.cross_align = CrossAlign::baseline;
    a.content_align = ContentAlign::spaceBetween;
    a.grid_columns = 4294967295u;
    a.column_tracks = {{Sizing::fixed, 120}, {Sizing::hug, 0}};
    a.row_tracks = {{Sizing::fill, 2}};
    a.strokes_included = false;
    a.reverse_z = true;
    auto from_tree = auto_layout_from_value(auto_layout_to_value(a));
    ASSERT_TRUE(from_tree && *from_tree);
    EXPECT_EQ(**from_tree, a);
    std::string text = rows::written<serialize_auto_layout>(a);
    TextReader reader(text);
    auto from_text = deserialize_auto_layout(reader);
    ASSERT_TRUE(from_text) << from_text.error().to_string();
    EXPECT_EQ(*from_text, a);

    // The colour parts are floats that are not exact in decimal. Equality therefore also checks
    // that printing and parsing, or widening to a double and narrowing again, gives back the same
    // float.
    LayoutGrid g{GridKind::columns, 64, 12, 16, 32, GridAlign::center, Color{0.2f, 0.4f, 0.6f, 0.5f}, false};
    std::string grid_text = rows::written<serialize_layout_grid>(g);
    TextReader grid_reader(grid_text);
    auto grid = deserialize_layout_grid(grid_reader);
    ASSERT_TRUE(grid) << grid.error().to_string();
    EXPECT_EQ(*grid, g);
    EXPECT_EQ(layout_grid_from_value(layout_grid_to_value(g)).value(), g);
}

// NaN cannot be written in JSON, so a plain field falls back to its own default: 0 for a radius or
// smoothing, 10 for gap or padding. Only the bad element changes, {NaN,1,2,3} giving {10,1,2,3}.
// An optional field has no number to fall back to and becomes null.
TEST(LayoutCodec, NonFiniteNumbersWriteDefaults) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    AutoLayout a;
    a.gap = kNaN;
    a.padding = {kNaN, 1, 2, 3};
    Corners c{{kNaN, 1, 1, 1}, kNaN};
    EXPECT_EQ(rows::written<serialize_corners>(c), R"({"radii":[0.0,1.0,1.0,1.0],"smoothing":0.0})");
    auto back = auto_layout_from_value(auto_layout_to_value(a));
    ASSERT_TRUE(back && *back);
    EXPECT_EQ((*back)->gap, 10.0);
    EXPECT_EQ((*back)->padding, (std::array<double, 4>{10, 1, 2, 3}));
    ChildLayout child;
    child.min_w = kNaN;
    EXPECT_NE(rows::written<serialize_child_layout>(child).find(R"("min_w":null)"), std::string::npos);
}

// Known keys give their position from 0, the same order the array form uses. An unknown key gives
// the number of fields, one past the last: reverse_z is 13 and itemSpacing 14, visible is 7 and
// sectionSize 8. Inserting a field shifts these numbers and the meaning of stored arrays.
TEST(LayoutCodec, FieldIndexOfKeys) {
    EXPECT_EQ(auto_layout_field_from_str("mode"), 0u);
    EXPECT_EQ(auto_layout_field_from_str("reverse_z"), 13u);
    EXPECT_EQ(auto_layout_field_from_str("itemSpacing"), 14u);
    EXPECT_EQ(child_layout_field_from_str("grid_align_v"), 12u);
    EXPECT_EQ(layout_grid_field_from_str("visible"), 7u);
    EXPECT_EQ(layout_grid_field_from_str("sectionSize"), 8u);
}

TEST(LayoutCodec, EnumerationNames) {
    EXPECT_EQ(main_align_from_str("spaceAround").value(), MainAlign::spaceAround);
    EXPECT_EQ(grid_align_from_str("Stretch").error().message,
              "unknown variant `Stretch`, expected one of `stretch`, `min`, `center`, `max`");
    EXPECT_EQ(content_align_from_str("auto").value(), ContentAlign::auto_);
    // An empty object fails with the same message as one with two keys, as exactly one key must
    // name the variant.
    EXPECT_EQ(sizing_from_value(Json::object()).error().message,
              "invalid value: map, expected map with a single key");
    // A number is not taken as a variant's position, although buffered records accept numbers as
    // field keys.
    EXPECT_EQ(layout_mode_from_value(json_uint(3)).error().message,
              "invalid type: integer `3`, expected string or map");
    // A cell alignment may be absent, so null is a success without a value here, where the
    // constraint variants treat null as an error.
    auto none = cell_align_from_value(Json());
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
}

}  // namespace
}  // namespace brendosta::model::json

/*
 * Pins down how paint targets are read and written as JSON, the exact texts of some parameter
 * errors, and which paint a target selects. Reading is table driven: each input goes through a
 * parsed value, a buffered value and the text reader, and either the re-encoded target or the
 * error is compared. The last test builds one rectangle and one text layer and looks up their
 * paints by fill or stroke, index and character range.
 */
#include "engine/layers/paint_targets.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/new_file.h"
#include "engine/params/param_errors.h"
#include "geom/path_ops.h"
#include "json/print.h"
#include "json/tests/json_toys.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "model/hit_test.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::NodeId;

using json::toys::Golden;

// Turns a decoded target back into compact text, so a row can compare a success as a string; a
// failure is passed on unchanged with its error. The re-encoded form has its keys in alphabetical
// order and writes an absent range as null, whatever the input looked like.
json::CodecResult<std::string> shown(json::CodecResult<PaintTarget>&& t) {
    if (!t) return json::CodecFailure(std::move(t.error()));
    return json::json_to_compact_text(paint_target_to_value(*t));
}

// Reads the same text by all three routes, because their errors differ: the text reader adds a
// line and column, and the two value routes word an overlong array differently.
json::toys::Outcomes read_target(std::string_view text) {
    return json::toys::read_three(text, [](auto& source) {
        using S = std::decay_t<decltype(source)>;
        // The lambda is instantiated once for each source type, so the choice has to be made at
        // compile time: each PaintTargetCodec entry point is then compiled only for its own
        // source. The last branch takes the text reader.
        if constexpr (std::is_same_v<S, json::Json>) {
            return shown(PaintTargetCodec::from_value(source));
        } else if constexpr (std::is_same_v<S, json::BufferedValue>) {
            return shown(PaintTargetCodec::from_buffered(source));
        } else {
            return shown(PaintTargetCodec::from_text(source));
        }
    });
}

// An object may leave out `range`, but the array form needs all four elements in the order id,
// fills, index, range, so `[12,false,1]` fails with length 3. Columns count from 1 up to the
// character where reading stopped: `{"fills":false,"index":1}` is 25 characters long, and the
// missing `id` is noticed at the closing brace, column 25.
constexpr Golden kRows[] = {
    {R"({"id":12,"fills":true,"index":0})", R"(ok {"fills":true,"id":12,"index":0,"range":null})"},
    {R"({"id":12,"fills":true,"index":0,"range":null})",
     R"(ok {"fills":true,"id":12,"index":0,"range":null})"},
    {R"([12,false,1,[0,5]])", R"(ok {"fills":false,"id":12,"index":1,"range":[0,5]})"},
    {R"({"id":12,"fills":true,"index":0,"layer":3})",
     "unknown field `layer`, expected one of `id`, `fills`, `index`, `range`",
     {},
     "unknown field `layer`, expected one of `id`, `fills`, `index`, `range` at line 1 column 39"},
    {R"({"fills":false,"index":1})", "missing field `id`", {}, "missing field `id` at line 1 column 25"},
    {R"({"id":1,"index":1})", "missing field `fills`", {}, "missing field `fills` at line 1 column 18"},
    {R"([12,false,1])",
     "invalid length 3, expected struct PaintTarget with 4 elements",
     {},
     "invalid length 3, expected struct PaintTarget with 4 elements at line 1 column 12"},
    {R"([12,false,1,null,0])", "invalid length 5, expected fewer elements in array",
     "invalid length 5, expected 4 elements in sequence", "trailing characters at line 1 column 18"},
    {R"({"id":-1,"fills":true,"index":0})",
     "invalid value: integer `-1`, expected u64",
     {},
     "invalid value: integer `-1`, expected u64 at line 1 column 8"},
    {R"({"id":1,"fills":true,"index":0.0})",
     "invalid type: floating point `0.0`, expected usize",
     {},
     "invalid type: floating point `0.0`, expected usize at line 1 column 32"},
    {R"({"id":1,"fills":true,"index":0,"range":[1]})",
     "invalid length 1, expected a tuple of size 2",
     {},
     "invalid length 1, expected a tuple of size 2 at line 1 column 42"},
    {R"({"id":1,"fills":true,"index":0,"range":[1,2,3]})",
     "invalid length 3, expected fewer elements in array",
     "invalid length 3, expected 2 elements in sequence", "trailing characters at line 1 column 45"},
    {R"({"id":1,"fills":true,"index":0,"range":{"start":1}})",
     "invalid type: map, expected a tuple of size 2",
     {},
     "invalid type: map, expected a tuple of size 2 at line 1 column 39"},
    {R"("x")",
     R"(invalid type: string "x", expected struct PaintTarget)",
     {},
     R"(invalid type: string "x", expected struct PaintTarget at line 1 column 3)"},
};

TEST(PaintTargets, ReadAcrossSources) {
    json::toys::expect_rows(kRows, read_target);
}

TEST(PaintTargets, SelectionColorAlwaysCarriesStyleAndVariable) {
    // The colour has a variable but no style, so the expected text must show `style` as an
    // explicit null instead of dropping the key. The target's range comes out as a two-element
    // array.
    SelectionColor c{model::paint_solid({1, 0, 0, 1}), std::nullopt, "V:1", {{7, false, 2, CharRange{1, 4}}}};
    EXPECT_EQ(json::json_to_compact_text(selection_color_to_value(c)),
              R"({"paint":{"blend":"normal","color":{"a":1.0,"b":0.0,"g":0.0,"r":1.0},"opacity":1.0,)"
              R"("type":"solid","visible":true},"style":null,"targets":[{"fills":false,"id":7,"index":2,)"
              R"("range":[1,4]}],"variable":"V:1"})");
}

TEST(ParamErrors, Texts) {
    EXPECT_EQ(not_a_colour_error("#12345").value().message, "not a colour: #12345");
    auto parsed = json::json_value_from_text(R"({"a":)");
    // An assertion, not an expectation, because the error is read below and exists only when
    // parsing failed.
    ASSERT_FALSE(parsed);
    // The parser's message is kept whole behind the command and parameter names. The input `{"a":`
    // ends after five characters, hence column 5.
    EXPECT_EQ(
        variables_json_error("variable.import", parsed.error()).to_string(),
        "invalid parameters for `variable.import`: variables: EOF while parsing a value at line 1 column 5");
    EXPECT_EQ(missing_mode_error("Dark").to_string(),
              "invalid parameters for `variable.addMode`: no mode `Dark`");
}

TEST(PaintTargets, PaintOfTarget) {
    model::Document doc = new_file_document(std::string("d"));
    NodeId page = doc.pages[0];
    model::Paint red{model::SolidPaint{model::make_color(1, 0, 0, 1)}};
    model::Paint blue{model::SolidPaint{model::make_color(0, 0, 1, 1)}};
    model::Paint green{model::SolidPaint{model::make_color(0, 1, 0, 1)}};
    NodeId rect = *model::add_new_node(doc, page, model::Rectangle{}, "r", 0, 0, 10, 10);
    // Fills and strokes get different paints at the same index, so a lookup in the wrong list
    // would show.
    model::node_mut(doc, rect)->fills = {red};
    model::node_mut(doc, rect)->strokes = {blue};
    model::TextData data;
    data.characters = "hello";
    model::TextStyle run_style;
    run_style.fills = std::vector<model::Paint>{green};
    // The run covers characters 2 and 3 of "hello" and has its own fills. The rest of the text has
    // no fills in its style and falls back on the node's red.
    data.runs = {{2, 4, run_style}};
    NodeId text = *model::add_new_node(doc, page, model::Text{data}, "t", 0, 0, 10, 10);
    model::node_mut(doc, text)->fills = {red};

    EXPECT_EQ(paint_of_target(doc, {rect, true, 0, {}}), red);
    EXPECT_EQ(paint_of_target(doc, {rect, false, 0, {}}), blue);
    // There is one stroke, so index 1 is past the end and gives no paint; the missing layer below
    // is answered in the same way.
    EXPECT_EQ(paint_of_target(doc, {rect, false, 1, {}}), std::nullopt);
    EXPECT_EQ(paint_of_target(doc, {999, true, 0, {}}), std::nullopt);
    EXPECT_EQ(paint_of_target(doc, {rect, true, 0, CharRange{0, 1}}), std::nullopt);   // not text
    EXPECT_EQ(paint_of_target(doc, {text, false, 0, CharRange{0, 1}}), std::nullopt);  // strokes
    // Character 2 lies inside the run, so the run's green wins over the node's red.
    EXPECT_EQ(paint_of_target(doc, {text, true, 0, CharRange{2, 3}}), green);
    EXPECT_EQ(paint_of_target(doc, {text, true, 0, CharRange{0, 5}}), red);  // base style has no fills
    // The end of a range is exclusive: 0 to 5 spans all of "hello", while 6 runs past it.
    EXPECT_EQ(paint_of_target(doc, {text, true, 0, CharRange{0, 6}}), std::nullopt);  // past the text
    // A range whose start lies after its end gives no paint.
    EXPECT_EQ(paint_of_target(doc, {text, true, 0, CharRange{3, 2}}), std::nullopt);
    // An empty range at the start of the text still answers with the node's fill; the empty one at
    // 2, where the run begins, answers nothing.
    EXPECT_EQ(paint_of_target(doc, {text, true, 0, CharRange{0, 0}}), red);
    EXPECT_EQ(paint_of_target(doc, {text, true, 0, CharRange{2, 2}}), std::nullopt);
}

}  // namespace
}  // namespace brendosta::engine

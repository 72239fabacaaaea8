// Prototype actions, overlay positions and conditional blocks read from value trees, buffered content and
// text, at the top level and nested inside a conditional block, and written back.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/tests/json_toys.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/action_codec.h"
#include "model/json/tests/prototype_fixture.h"

namespace brendosta::model::json {
namespace {

using testing::read_three;
using testing::text_of;
using toys::expect_rows;
using toys::Golden;

// Sends one text through the value tree, buffered content and text readers and gives an outcome
// string for each. A success is "ok " followed by the action written back by serialize_action, and
// a failure is the error message. One expected string thus checks the reader and the writer
// together.
toys::Outcomes read_action(std::string_view text) {
    return read_three<ActionCodec>(text, serialize_action);
}
toys::Outcomes read_block(std::string_view text) {
    return read_three<ConditionalBlockCodec>(text, serialize_conditional_block);
}
toys::Outcomes read_position(std::string_view text) {
    return read_three<OverlayPositionCodec>(text, serialize_overlay_position);
}

// The names stand in declaration order, which is also the numbering for integer tags: `navigate`
// is 0, `openUrl` is 6 and `conditional` is 10. A new action has to be added here, and the bound
// 11 in the rows below has to grow with it.
constexpr std::string_view kActionList =
    "`navigate`, `back`, `scrollTo`, `openOverlay`, `swapOverlay`, `closeOverlay`, `openUrl`, `changeTo`, "
    "`setVariable`, `setVariableMode`, `conditional`";
// What the writer adds for an overlay given nothing but `dest`. `offset` is not part of it,
// because an overlay without an offset is written without that key.
constexpr std::string_view kOverlayDefaults =
    R"("position":"center","close_on_outside":true,"background":null)";

// The edge list of actions. Positions of text errors are left to the table below; this one holds what
// every source must agree on, apart from the documented differences in the `buffered` and `text` columns.
std::vector<Golden> action_rows() {
    // Static storage keeps this string and the next one alive after the function returns, which
    // matters if a row refers to them instead of copying.
    static const std::string unknown =
        "unknown variant `Navigate`, expected one of " + std::string(kActionList);
    // Shared by two rows: one that gives only `dest`, and one that also sets `offset` and
    // `background` to null. Both must give the same overlay.
    static const std::string overlay =
        R"(ok {"type":"openOverlay","dest":3,)" + std::string(kOverlayDefaults) + "}";
    // The columns are input, value tree, buffered and text outcome, and an empty later column
    // means the same as the value tree. In the array form the tag comes first and is not counted
    // in lengths: ["navigate"] has length 0, and ["navigate",12,true,1] has length 3 where 2 are
    // allowed. Trailing optional fields may be missing, as in ["navigate",7]. Keys are accepted in
    // snake case and camel case but count as one field, so giving both `preserve_scroll` and
    // `preserveScroll` is a duplicate. Unknown keys are ignored.
    return {
        {R"({"type":"navigate","dest":12})", R"(ok {"type":"navigate","dest":12})"},
        {R"({"dest":5,"preserveScroll":true,"type":"navigate"})",
         R"(ok {"type":"navigate","dest":5,"preserve_scroll":true})"},
        {R"({"type":"navigate"})", "missing field `dest`"},
        {R"({"type":"navigate","dest":1,"preserve_scroll":true,"preserveScroll":false})",
         "duplicate field `preserve_scroll`"},
        {R"({"type":"navigate","dest":"42"})", R"(invalid type: string "42", expected u64)"},
        {R"({"type":"navigate","dest":-1})", "invalid value: integer `-1`, expected u64"},
        {R"({"type":"navigate","dest":3.0})", "invalid type: floating point `3.0`, expected u64"},
        {R"({"type":"navigate","dest":1,"preserve_scroll":null})", "invalid type: null, expected a boolean"},
        {R"({"type":"navigate","dest":1,"preserve_scroll":"true"})",
         R"(invalid type: string "true", expected a boolean)"},
        {R"(["navigate"])", "invalid length 0, expected struct variant Action::Navigate with 2 elements"},
        {R"(["navigate",7])", R"(ok {"type":"navigate","dest":7})"},
        {R"(["navigate",12,true,1])", "invalid length 3, expected 2 elements in sequence"},
        {"[]", "missing field `type`"},
        {R"({"type":"back","dest":[{"x":1}]})", R"(ok {"type":"back"})"},
        {R"(["back",1])", "invalid length 1, expected 0 elements in sequence"},
        {R"("back")", R"(invalid type: string "back", expected internally tagged enum Action)"},
        {R"({"type":"scrollTo","dest":4})", R"(ok {"type":"scrollTo","dest":4})"},
        {R"({"type":"scrollTo","dest":4,"offset":[1,2.5]})",
         R"(ok {"type":"scrollTo","dest":4,"offset":[1.0,2.5]})"},
        {R"({"type":"scrollTo","dest":4,"offset":[-0.0,0]})", R"(ok {"type":"scrollTo","dest":4})"},
        {R"({"type":"scrollTo","dest":4,"offset":[10]})", "invalid length 1, expected an array of length 2"},
        {R"({"type":"scrollTo","dest":4,"offset":[1,2,3]})",
         "invalid length 3, expected 2 elements in sequence"},
        {R"({"type":"scrollTo","dest":4,"offset":["a",1]})", R"(invalid type: string "a", expected f64)"},
        {R"({"type":"scrollTo","dest":4,"offset":null})",
         "invalid type: null, expected an array of length 2"},
        {R"({"type":"openOverlay","dest":3})", overlay},
        {R"({"type":"openOverlay","dest":3,"offset":null,"background":null})", overlay},
        {R"({"type":"openOverlay","dest":3,"close_on_outside":null})",
         "invalid type: null, expected a boolean"},
        {R"({"type":"openOverlay","dest":3,"closeOnOutside":false,"position":{"manual":{}},"offset":[4,5],)"
         R"("background":[1,0,0.5]})",
         R"(ok {"type":"openOverlay","dest":3,"position":"manual","close_on_outside":false,)"
         R"("background":{"r":1.0,"g":0.0,"b":0.5,"a":1.0},"offset":[4.0,5.0]})"},
        {R"({"type":"openOverlay","dest":3,"close_on_outside":true,"closeOnOutside":true})",
         "duplicate field `close_on_outside`"},
        {R"({"type":"openOverlay","dest":3,"position":"middle"})",
         "unknown variant `middle`, expected one of `center`, `topLeft`, `topCenter`, `topRight`, "
         "`bottomLeft`, "
         "`bottomCenter`, `bottomRight`, `manual`"},
        {R"({"type":"openOverlay","dest":3,"background":[1,0]})", "colour arrays have 3 or 4 components"},
        {R"(["openOverlay",3,"topLeft"])",
         R"(ok {"type":"openOverlay","dest":3,"position":"topLeft","close_on_outside":true,"background":null})"},
        {R"({"type":"swapOverlay","dest":2,"other":[[],{}]})", R"(ok {"type":"swapOverlay","dest":2})"},
        {R"({"type":"closeOverlay"})", R"(ok {"type":"closeOverlay"})"},
        {R"({"type":"openUrl","url":""})", R"(ok {"type":"openUrl","url":""})"},
        {R"({"type":"openUrl","url":5})", "invalid type: integer `5`, expected a string"},
        {R"({"type":"changeTo","dest":7})", R"(ok {"type":"changeTo","dest":7})"},
        {R"({"type":"setVariable","variable":"v","value":null})",
         R"(ok {"type":"setVariable","variable":"v","value":null})"},
        {R"({"type":"setVariable","variable":"v","value":[1,-2,3.0,{"k":"x"}],"expr":null})",
         R"(ok {"type":"setVariable","variable":"v","value":[1,-2,3.0,{"k":"x"}]})"},
        {R"({"type":"setVariable","variable":"v"})", "missing field `value`"},
        {R"({"type":"setVariable","value":1})", "missing field `variable`"},
        {R"(["setVariable","v"])",
         "invalid length 1, expected struct variant Action::SetVariable with 3 elements"},
        {R"({"type":"setVariableMode","mode":"Dark"})", "missing field `collection`"},
        {R"({"type":"setVariableMode","collection":"c","mode":"m"})",
         R"(ok {"type":"setVariableMode","collection":"c","mode":"m"})"},
        {R"({"type":"conditional","blocks":[]})", R"(ok {"type":"conditional","blocks":[]})"},
        {R"({"type":"conditional"})", "missing field `blocks`"},
        {R"({"type":"conditional","blocks":{}})", "invalid type: map, expected a sequence"},
        {R"({"type":"Navigate"})", unknown},
        // A numeric tag is the declaration index only where the action is read from buffered content.
        {R"({"type":6,"url":"x"})", "invalid type: integer `6`, expected variant identifier",
         R"(ok {"type":"openUrl","url":"x"})", "invalid type: integer `6`, expected variant identifier"},
        {R"({"type":11})", "invalid type: integer `11`, expected variant identifier",
         "invalid value: integer `11`, expected variant index 0 <= i < 11",
         "invalid type: integer `11`, expected variant identifier"},
        {R"({"type":-1})", "invalid type: integer `-1`, expected variant identifier"},
        {R"({"type":1.0})", "invalid type: floating point `1.0`, expected variant identifier"},
    };
}

std::string without_position(std::string text) {
    if (auto at = text.find(" at line "); at != std::string::npos) text.resize(at);
    return text;
}

// Runs every row through all three readers with the action as the outermost value. Positions are
// removed here and checked separately in TextErrorsCarryTheirPosition.
TEST(ActionCodec, ReadsEverySourceAtTheTopLevel) {
    for (const auto& row : action_rows()) {
        SCOPED_TRACE(std::string(row.input));
        const auto got = read_action(row.input);
        EXPECT_EQ(got.value, row.value);
        // An empty column falls back to the value tree outcome, so rows spell out a difference
        // just where one is expected.
        EXPECT_EQ(got.buffered, row.buffered.empty() ? row.value : row.buffered);
        EXPECT_EQ(without_position(got.text), row.text.empty() ? row.value : row.text);
    }
}

// Inside a conditional block an action is read from buffered content in every source: each source gives
// the top-level buffered outcome, so a numeric tag is accepted there and nowhere else.
TEST(ActionCodec, ReadsTheSameInsideAConditionalBlock) {
    // Opens a conditional action, its list of blocks, one block and that block's action list.
    // `close` ends the same four levels in reverse, so the row's input sits between them as the
    // single nested action.
    const std::string open = R"({"type":"conditional","blocks":[{"actions":[)";
    const std::string close = "]}]}";
    for (const auto& row : action_rows()) {
        SCOPED_TRACE(std::string(row.input));
        const std::string nested = open + std::string(row.input) + close;
        // The starting point is the buffered column, not the value column. For
        // {"type":6,"url":"x"} that makes the nested action succeed in all three sources, although
        // at the top level the value tree and the text refuse the number.
        std::string expected(row.buffered.empty() ? row.value : row.buffered);
        // Drops the three characters of "ok " and wraps the rewritten action in the same frame, so
        // a nested `back` is expected as ok
        // {"type":"conditional","blocks":[{"actions":[{"type":"back"}]}]}. Errors are left as they
        // are, since the message gains no mention of the enclosing block.
        if (expected.starts_with("ok ")) expected = "ok " + open + expected.substr(3) + close;
        const auto got = read_action(nested);
        EXPECT_EQ(got.value, expected);
        EXPECT_EQ(got.buffered, expected);
        EXPECT_EQ(without_position(got.text), expected);
    }
}

// Checks the exact line and column that reading from text adds to a message. The other two sources
// report the same errors without a position.
TEST(ActionCodec, TextErrorsCarryTheirPosition) {
    const std::string unknown = "unknown variant `tap`, expected one of " + std::string(kActionList);
    const std::string placed = unknown + " at line 1 column 13";
    // A missing field is reported at the closing brace, column 19 in the first row, because only
    // there is the object known to be complete. An unknown name is reported at its closing quote,
    // column 13 for `tap`. In the third row the value tree has kept the last `type`, so it reads
    // as `back`, whereas the text reader sees both keys and stops at the end of the second, column
    // 34.
    const Golden rows[] = {
        {R"({"type":"navigate"})", "missing field `dest`", {}, "missing field `dest` at line 1 column 19"},
        {"{\"type\":\"navigate\",\n \"dest\":-1}",
         "invalid value: integer `-1`, expected u64",
         {},
         "invalid value: integer `-1`, expected u64 at line 2 column 11"},
        {R"({"dest":1,"type":"navigate","type":"back"})",
         "ok {\"type\":\"back\"}",
         {},
         "duplicate field `type` at line 1 column 34"},
        {R"({"type":"tap"})", unknown, {}, placed},
    };
    expect_rows(rows, read_action);
}

// The second element lacks `url` and the third has an unknown tag. Getting the first of these
// errors shows that reading does not go on past a bad element.
TEST(ActionCodec, ListStopsAtTheFirstBadElement) {
    const auto got = read_three<ActionListCodec>(R"([{"type":"back"},{"type":"openUrl"},{"type":"nowhere"}])",
                                                 serialize_action_list);
    EXPECT_EQ(got.value, "missing field `url`");
    EXPECT_EQ(got.buffered, "missing field `url`");
    // Column 35 is the closing brace of the second element: the bracket takes column 1, the first
    // object 2 to 16, the comma 17 and the second object 18 to 35.
    EXPECT_EQ(got.text, "missing field `url` at line 1 column 35");
    EXPECT_EQ(read_three<ActionListCodec>("{}", serialize_action_list).value,
              "invalid type: map, expected a sequence");
}

// Covers the block's object and array forms. Neither field is required, so {} and [] both give a
// block with no condition and an empty action list.
TEST(ConditionalBlockCodec, ReadsEverySource) {
    // A null condition counts as none and is left out when written, and the unknown key `else` is
    // ignored. For a third array element each source has its own wording, so that row fills every
    // column: the value tree counts 3 elements, buffered content names the 2 it expects, and text
    // stops at the extra element in column 10.
    const Golden rows[] = {
        {"{}", R"(ok {"actions":[]})"},
        {"[]", R"(ok {"actions":[]})"},
        {R"({"condition":null,"actions":[{"type":"back"}],"else":true})",
         R"(ok {"actions":[{"type":"back"}]})"},
        {R"([null,[{"type":"closeOverlay"}]])", R"(ok {"actions":[{"type":"closeOverlay"}]})"},
        {R"({"condition":{"value":{"type":"boolean","value":true}},"actions":[]})",
         R"(ok {"condition":{"value":{"type":"boolean","value":true}},"actions":[]})"},
        {R"([null,[],3])", "invalid length 3, expected fewer elements in array",
         "invalid length 3, expected 2 elements in sequence", "trailing characters at line 1 column 10"},
        {R"("else")",
         R"(invalid type: string "else", expected struct ConditionalBlock)",
         {},
         R"(invalid type: string "else", expected struct ConditionalBlock at line 1 column 6)"},
        {R"({"actions":{}})",
         "invalid type: map, expected a sequence",
         {},
         "invalid type: map, expected a sequence at line 1 column 11"},
        // Only text can repeat a key.
        {R"({"actions":[],"actions":[{"type":"back"}]})",
         R"(ok {"actions":[{"type":"back"}]})",
         {},
         "duplicate field `actions` at line 1 column 23"},
    };
    expect_rows(rows, read_block);
}

// Compares the ways of writing a unit name across the sources, then tries integer keys, which have
// to be built by hand.
TEST(OverlayPositionCodec, NamesAndOneKeyObjects) {
    // Buffered content accepts {} where a unit is expected, while the value tree and text insist
    // on null. This is why {"manual":{}} is accepted as the position of an overlay in the action
    // rows. A second key is an error in all three sources, and text notices it at the comma,
    // column 15. A bare 7 is refused even though it is a valid index.
    const Golden rows[] = {
        {R"("manual")", R"(ok "manual")"},
        {R"({"manual":null})", R"(ok "manual")"},
        {R"({"manual":{}})", "invalid type: map, expected unit", R"(ok "manual")",
         "invalid type: map, expected unit at line 1 column 10"},
        // A text key is always a name.
        {R"({"7":null})",
         "unknown variant `7`, expected one of `center`, `topLeft`, `topCenter`, `topRight`, `bottomLeft`, "
         "`bottomCenter`, `bottomRight`, `manual`",
         {},
         "unknown variant `7`, expected one of `center`, `topLeft`, `topCenter`, `topRight`, `bottomLeft`, "
         "`bottomCenter`, `bottomRight`, `manual` at line 1 column 4"},
        {"7", "invalid type: integer `7`, expected string or map", {}, "expected value at line 1 column 1"},
        {R"({"center":null,"manual":null})",
         "invalid value: map, expected map with a single key",
         {},
         "expected value at line 1 column 15"},
    };
    expect_rows(rows, read_position);
    // Only buffered content can hold an integer key: it is the declaration index.
    auto keyed = [](std::uint64_t k) {
        // Builds a map of one entry whose key is the integer itself rather than a string, which
        // JSON text cannot express.
        BufferedValue::Map m;
        m.push_back({BufferedValue(k), BufferedValue()});
        return BufferedValue(std::move(m));
    };
    // There are eight positions, so 7 is the last valid index, `manual`, and 8 is the first one
    // out of range.
    EXPECT_EQ(OverlayPositionCodec::from_buffered(keyed(7)), OverlayPosition::manual);
    EXPECT_EQ(OverlayPositionCodec::from_buffered(keyed(8)).error().message,
              "invalid value: integer `8`, expected variant index 0 <= i < 8");
}

// Wraps a value in a complete action with a fixed variable name and no expression, so that the
// value is the only thing that varies between cases.
Action set_variable(Json value) {
    return Action{SetVariable{"VariableID:1", PropValue(std::move(value)), std::nullopt}};
}

// The value comes back exactly as it was given, each number in its own kind.
TEST(ActionCodec, SetVariableValuesRoundTripForEveryKind) {
    // Chosen at the edges of each JSON kind: the largest unsigned and the smallest signed 64-bit
    // integers, a whole number written as a float, negative zero, empty strings and containers,
    // and numbers inside nested arrays.
    const std::string_view values[] = {
        "null",
        "true",
        "false",
        "0",
        "1",
        "-1",
        "18446744073709551615",
        "-9223372036854775808",
        "1.0",
        "1.5",
        "-0.0",
        "1e300",
        R"("s")",
        R"("")",
        "[]",
        "[1,[2.0,[-3]]]",
        "{}",
        R"({"b":1,"a":[null,"x"]})",
    };
    for (std::string_view given : values) {
        SCOPED_TRACE(std::string(given));
        auto json = json_value_from_text(given);
        // A failed parse ends the test here, since the next line dereferences the result.
        ASSERT_TRUE(json);
        const Action action = set_variable(*json);

        // First round trip, through a value tree. The second, below, goes through compact text, so
        // both writers are checked against their readers.
        auto from_tree = action_from_value(action_to_value(action));
        ASSERT_TRUE(from_tree) << from_tree.error().to_string();
        EXPECT_EQ(*from_tree, action);

        // The text has a name of its own so that it stays alive for as long as the reader works on
        // it.
        const std::string text = text_of(action, serialize_action);
        TextReader reader(text);
        auto from_text = deserialize_action(reader);
        ASSERT_TRUE(from_text) << from_text.error().to_string();
        EXPECT_EQ(*from_text, action);
        const Json& back = std::get<SetVariable>(from_text->kind).value.get();
        // Comparing the printed form tells 1 from 1.0, so a number that changed kind on the way
        // would show up here.
        EXPECT_EQ(json_to_compact_text(back), json_to_compact_text(*json));
        if (json->is_number_float()) {
            // -0.0 and 0.0 compare equal as doubles, so the sign is checked separately.
            EXPECT_EQ(std::signbit(back.get<double>()), std::signbit(json->get<double>()));
        }
    }
    // 1 and 1.0 are different values.
    EXPECT_NE(set_variable(json_uint(1)), set_variable(json_f64(1.0)));
}

// The value tree sorts its keys, so `dest` comes before `preserve_scroll` and `type` comes last,
// whatever order the writer sets them in. The cases also pin which fields are left out: a false
// `preserve_scroll` is not written, while the overlay's `background` appears as null.
TEST(ActionCodec, ValueTreesKeepKeysInByteOrder) {
    EXPECT_EQ(json_to_compact_text(action_to_value(Action{Navigate{12, false}})),
              R"({"dest":12,"type":"navigate"})");
    EXPECT_EQ(json_to_compact_text(action_to_value(Action{Navigate{12, true}})),
              R"({"dest":12,"preserve_scroll":true,"type":"navigate"})");
    EXPECT_EQ(
        json_to_compact_text(action_to_value(Action{OpenOverlay{5}})),
        R"({"background":null,"close_on_outside":true,"dest":5,"position":"center","type":"openOverlay"})");
    // The next three cases settle when a scroll offset is omitted. Both parts must be zero, and
    // -0.0 counts as zero; with {0, 2} the whole pair is written, including its zero.
    EXPECT_EQ(json_to_compact_text(action_to_value(Action{ScrollTo{3, {0, 0}}})),
              R"({"dest":3,"type":"scrollTo"})");
    EXPECT_EQ(json_to_compact_text(action_to_value(Action{ScrollTo{3, {-0.0, 0}}})),
              R"({"dest":3,"type":"scrollTo"})");
    EXPECT_EQ(json_to_compact_text(action_to_value(Action{ScrollTo{3, {0, 2}}})),
              R"({"dest":3,"offset":[0.0,2.0],"type":"scrollTo"})");
    EXPECT_EQ(json_to_compact_text(action_to_value(Action{Conditional{}})),
              R"({"blocks":[],"type":"conditional"})");
    // A block without a condition has no `condition` key, but its empty action list is still
    // written.
    EXPECT_EQ(json_to_compact_text(conditional_block_to_value(ConditionalBlock{})), R"({"actions":[]})");
    EXPECT_EQ(json_to_compact_text(overlay_position_to_value(OverlayPosition::bottomCenter)),
              R"("bottomCenter")");
}

// The same omissions as in the value tree test, but with the keys in the order the writer emits
// them: the tag first, then the fields as declared.
TEST(ActionCodec, CompactTextInDeclarationOrder) {
    EXPECT_EQ(text_of(Action{Navigate{42, true}}, serialize_action),
              R"({"type":"navigate","dest":42,"preserve_scroll":true})");
    EXPECT_EQ(
        text_of(Action{OpenOverlay{7}}, serialize_action),
        R"({"type":"openOverlay","dest":7,"position":"center","close_on_outside":true,"background":null})");
    // Negative zero is left out of the text as well, so the sign of a zero offset does not survive
    // writing.
    EXPECT_EQ(text_of(Action{ScrollTo{3, {-0.0, 0}}}, serialize_action), R"({"type":"scrollTo","dest":3})");
    EXPECT_EQ(text_of(Action{SetVariableMode{"c", "m"}}, serialize_action),
              R"({"type":"setVariableMode","collection":"c","mode":"m"})");
    EXPECT_EQ(text_of(Action{Conditional{}}, serialize_action), R"({"type":"conditional","blocks":[]})");
    EXPECT_EQ(text_of(ConditionalBlock{}, serialize_conditional_block), R"({"actions":[]})");
}

// A number that is not finite would be written as null, which no offset or colour reader takes back: a
// scroll offset is then left out (read back as 0, 0), an overlay offset written as null (read back as
// none) and a colour channel written as the reader's clamp takes it.
TEST(ActionCodec, NonFiniteNumbersStayReadable) {
    // Offsets are doubles and colour channels are floats, so each type needs its own NaN and
    // infinity.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const float fnan = std::numeric_limits<float>::quiet_NaN();
    const float finf = std::numeric_limits<float>::infinity();
    OpenOverlay overlay{9};
    // One bad part spoils the pair: the valid 1 is not kept, and the offset is written as null.
    overlay.offset = geom::Vec2{nan, 1};
    // Channels are repaired one at a time. The NaN red becomes 0 and the infinite alpha becomes 1,
    // while 0.25 and 0.5 pass through.
    overlay.background = Color{fnan, 0.25f, 0.5f, finf};
    const std::vector<Action> actions = {Action{ScrollTo{3, {inf, 1}}}, Action{overlay}};
    // The overlay as it should come back: no offset, and the repaired colour.
    OpenOverlay read_back{9};
    read_back.background = Color{0, 0.25f, 0.5f, 1};
    // The scroll offset {inf, 1} comes back as {0, 0}, so its valid second part is lost along with
    // the first.
    const std::vector<Action> expected = {Action{ScrollTo{3, {0, 0}}}, Action{read_back}};

    const std::string text = text_of(actions, serialize_action_list);
    // Shows both treatments side by side: the scroll action has no `offset` key at all, while the
    // overlay has one holding null.
    EXPECT_EQ(text,
              R"([{"type":"scrollTo","dest":3},{"type":"openOverlay","dest":9,"position":"center",)"
              R"("close_on_outside":true,"background":{"r":0.0,"g":0.25,"b":0.5,"a":1.0},"offset":null}])");
    TextReader reader(text);
    auto from_text = deserialize_action_list(reader);
    ASSERT_TRUE(from_text) << from_text.error().to_string();
    EXPECT_EQ(*from_text, expected);
    // The value tree writer must make the same substitutions, hence the same expected list.
    auto from_tree = action_list_from_value(action_list_to_value(actions));
    ASSERT_TRUE(from_tree) << from_tree.error().to_string();
    EXPECT_EQ(*from_tree, expected);
}

// Wraps a `back` action in `depth` conditional actions, each holding one block. Depth 0 gives just
// {"type":"back"}. Every level opens four containers, an object and an array twice over, and the
// second loop closes them in reverse order.
std::string nested_text(int depth) {
    std::string out;
    for (int i = 0; i < depth; ++i)
        out += R"({"type":"conditional","blocks":[{"actions":[)";
    out += R"({"type":"back"})";
    for (int i = 0; i < depth; ++i)
        out += "]}]}";
    return out;
}

// Builds the same nesting as nested_text, but directly as a value tree and from the inside out. No
// parser is involved, so an error from this input comes from the action reader itself.
Json nested_tree(int depth) {
    Json action = Json::object();
    action["type"] = "back";
    // Each pass moves the current action into a new block and makes the enclosing conditional the
    // current action. `action` has been moved from in the meantime and is usable again once it is
    // reassigned at the end of the pass.
    for (int i = 0; i < depth; ++i) {
        Json block = Json::object();
        block["actions"] = Json::array({std::move(action)});
        Json outer = Json::object();
        outer["type"] = "conditional";
        outer["blocks"] = Json::array({std::move(block)});
        action = std::move(outer);
    }
    return action;
}

// Conditional actions nest; every source stops a deep nesting with an ordinary error.
TEST(ActionCodec, NestingIsBoundedInEverySource) {
    // Ten levels must still read in all three sources, so the limit does not get in the way of
    // modest nesting. Successful outcomes carry no position and can be compared directly.
    const auto shallow = read_action(nested_text(10));
    EXPECT_TRUE(shallow.value.starts_with("ok ")) << shallow.value;
    EXPECT_EQ(shallow.buffered, shallow.value);
    EXPECT_EQ(shallow.text, shallow.value);

    // 400 levels amount to 1600 open containers around the innermost object. The reader must
    // return an error here instead of recursing until the stack runs out.
    const std::string deep = nested_text(400);
    TextReader reader(deep);
    auto from_text = deserialize_action(reader);
    ASSERT_FALSE(from_text);
    // `message` is the wording without the position, so it can match the value tree's error
    // exactly.
    EXPECT_EQ(from_text.error().message, "recursion limit exceeded");

    // The second deep case starts from a finished tree, so the limit has to hold in the value tree
    // reader as well and not just in the text reader.
    const Json tree = nested_tree(400);
    auto from_tree = action_from_value(tree);
    ASSERT_FALSE(from_tree);
    EXPECT_EQ(from_tree.error().message, "recursion limit exceeded");
}

}  // namespace
}  // namespace brendosta::model::json

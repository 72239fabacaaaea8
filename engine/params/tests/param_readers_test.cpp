// The readers of records in command parameters: the forms each accepts and the exact texts of its errors,
// reached through the table of readers.

#include "engine/params/param_readers.h"

#include <limits>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "json/buffered.h"
#include "json/text_reader.h"
#include "model/json/variable_codec.h"

namespace brendosta::engine {
namespace {

// Goes through json_value_from_text, so inputs meet the same text reader that the JSON module
// provides. Bad text is recorded as a failure but does not stop the test: the caller gets a null
// Json and carries on.
json::Json parse(std::string_view text) {
    auto v = json::json_value_from_text(text);
    EXPECT_TRUE(v) << text;
    return v ? *v : json::Json();
}

// Finds a reader by its exact name in the table. An unknown name records a failure and falls back
// to the first entry, because a reference has to be returned, so the table must not be empty.
const ParamReader& reader(std::string_view name) {
    for (const ParamReader& r : param_readers())
        if (r.name == name) return r;
    ADD_FAILURE() << "no reader " << name;
    return param_readers()[0];
}

// Stands for success in the table below, so it must differ from any error text a reader can give.
constexpr const char* kRead = "(read)";

// Several rows hold two mistakes and so fix which one is reported. An empty variable value lacks
// both fields, and `type` is named. A curve without `x1` and `y2` names `x1`. A grid with a bad
// `size` and a bad `count` names `count`, although `size` is written first. A paint with an
// unknown type and a text opacity reports the opacity. Reordering the checks inside a reader
// changes these texts.
TEST(ParamReaders, ErrorTextsOfEveryReader) {
    // A row gives the reader's name in the table, the JSON text to feed it and the exact text
    // expected back.
    struct Case {
        const char* reader;
        const char* input;
        const char* want;  // kRead when it reads
    };
    // Integer fields go by the JSON type and not the value: 5.0 is refused for a u32, and so is
    // 4294967296, one past the largest. Floating fields do take integers, as with 12. Unknown keys
    // are skipped by variable values, springs and grids, but paint targets refuse them. Tagged
    // values and some records also read from arrays, where a short array and a long one give
    // different texts. A variant without data may be written as a map with one key holding null.
    // An empty object gives a grid its defaults, while null is an error.
    const Case cases[] = {
        // Variable values.
        {"variable value", R"({"value":12,"type":"number","x":1})", kRead},
        {"variable value", R"({})", "missing field `type`"},
        {"variable value", R"({"type":"number"})", "missing field `value`"},
        {"variable value", R"({"type":"Number","value":1})",
         "unknown variant `Number`, expected one of `color`, `number`, `string`, `boolean`, `alias`"},
        {"variable value", R"(["alias"])", "invalid length 1, expected adjacently tagged enum VariableValue"},
        {"variable value", R"(["alias","V",3])", "invalid length 3, expected fewer elements in array"},
        {"variable value", R"(["alias","VariableID:1"])", kRead},
        {"variable value", R"({"type":{"boolean":null},"value":true})", kRead},
        {"variable value", R"({"type":{"boolean":1},"value":true})",
         "invalid type: integer `1`, expected unit"},
        {"variable value", R"({"type":"number","value":"12"})", "invalid type: string \"12\", expected f64"},
        {"variable value", R"({"type":"number","value":null})", "invalid type: null, expected f64"},
        {"variable value", "true",
         "invalid type: boolean `true`, expected adjacently tagged enum VariableValue"},
        // Unit enumerations by the one rule.
        {"bool op", R"({"intersect":null})", kRead},
        {"bool op", R"({"intersect":0})", "invalid type: integer `0`, expected unit"},
        {"bool op", R"({})", "invalid value: map, expected map with a single key"},
        {"bool op", R"({"union":null,"exclude":null})", "invalid value: map, expected map with a single key"},
        {"bool op", R"("Union")",
         "unknown variant `Union`, expected one of `union`, `subtract`, `intersect`, `exclude`"},
        {"bool op", "3", "invalid type: integer `3`, expected string or map"},
        {"number map", R"({"wght":400,"wdth":12.5})", kRead},
        {"number map", R"({"wght":"400"})", "invalid type: string \"400\", expected f64"},
        {"number map", "[]", "invalid type: sequence, expected a map"},
        // Expressions and easing curves.
        {"easing", R"({"customBezier":{"x1":0,"y1":0.42,"x2":1,"y2":1.0}})", kRead},
        {"easing", R"({"customBezier":{"y1":0.42,"x2":1,"y2":1}})", "missing field `x1`"},
        {"easing", R"({"customBezier":{"x1":0,"y1":0.42,"x2":1}})", "missing field `y2`"},
        {"easing", R"({"customBezier":{"y1":0,"x2":1}})", "missing field `x1`"},
        {"easing", R"({"customSpring":{"mass":1,"stiffness":100,"damping":10,"tension":3}})", kRead},
        {"easing", R"("customBezier")", "invalid type: unit variant, expected struct variant"},
        {"easing", R"("easeOut")", kRead},
        {"expression", R"({"op":{"op":"add","args":[]}})", kRead},
        {"expression",
         R"({"op":{"op":"add","args":[{"value":{"type":"number","value":1}},)"
         R"({"value":{"type":"number","value":2}}]}})",
         kRead},
        {"expression", R"({"inMode":{"variable":3,"mode":"m"}})",
         "invalid type: integer `3`, expected a string"},
        {"expression", R"({"mode":{}})", "missing field `collection`"},
        {"expression", R"({"op":{"op":"add","args":{}}})", "invalid type: map, expected a sequence"},
        {"expression", R"({"value":{"type":"number","value":1}})", kRead},
        // Layout, grids, export settings, brushes, interactions.
        {"layout grid", R"({"count":5.0})", "invalid type: floating point `5.0`, expected u32"},
        {"layout grid", R"({"count":-1})", "invalid value: integer `-1`, expected u32"},
        {"layout grid", R"({"count":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {"layout grid", R"({"count":"5"})", "invalid type: string \"5\", expected u32"},
        {"layout grid", R"({"size":"x","count":"y"})", "invalid type: string \"y\", expected u32"},
        {"layout grid", R"({"count":5,"x":1})", kRead},
        {"layout grid", "null", "invalid type: null, expected struct LayoutGrid"},
        {"layout grid", R"(["grid",10,5,20,0,"stretch",[1,0,0,0.1],true,1])",
         "invalid length 9, expected fewer elements in array"},
        {"auto layout", R"({"padding":3})", "invalid type: integer `3`, expected an array of length 4"},
        {"auto layout", R"({"padding":3.5})",
         "invalid type: floating point `3.5`, expected an array of length 4"},
        {"auto layout", R"({"padding":[1,2,3]})", "invalid length 3, expected an array of length 4"},
        {"auto layout", R"({"grid_columns":3.0})", "invalid type: floating point `3.0`, expected u32"},
        {"interaction", R"({})", "missing field `actions`"},
        {"interaction", R"([])", "invalid length 1, expected struct Interaction with 6 elements"},
        {"interaction", R"({"actions":[],"duration_ms":1,"durationMs":2})", "duplicate field `duration_ms`"},
        {"interaction", R"("onClick")", "invalid type: string \"onClick\", expected struct Interaction"},
        {"interactions", R"({})", "invalid type: map, expected a sequence"},
        // Paint targets refuse unknown keys.
        {"paint target", R"({"id":5,"fills":true,"index":0})", kRead},
        {"paint target", R"([5,true,0])", "invalid length 3, expected struct PaintTarget with 4 elements"},
        {"paint target", R"([5,true,0,null,1])", "invalid length 5, expected fewer elements in array"},
        {"paint target", R"({"id":5,"fills":true,"index":0,"paint":{}})",
         "unknown field `paint`, expected one of `id`, `fills`, `index`, `range`"},
        {"paint target", R"({"id":5,"fills":1,"index":0})", "invalid type: integer `1`, expected a boolean"},
        {"paint target", R"({"id":"5","fills":true,"index":0})", "invalid type: string \"5\", expected u64"},
        {"paint target", R"({"id":5,"fills":true,"index":0,"range":[3]})",
         "invalid length 1, expected a tuple of size 2"},
        {"paint target", R"({"id":5,"fills":true,"index":0,"range":[1,2,3]})",
         "invalid length 3, expected fewer elements in array"},
        {"paint target", R"({})", "missing field `id`"},
        // Paints, effects and text styles.
        {"paint", "7", "invalid type: integer `7`, expected struct Paint"},
        {"paint", "[]", "invalid type: sequence, expected struct Paint"},
        {"paint", R"({"type":"solid","color":{"r":1,"g":0,"b":0,"a":1},"blend":"Normal"})",
         "unknown variant `Normal`, expected one of `passThrough`, `normal`, `darken`, `multiply`, "
         "`plusDarker`, "
         "`colorBurn`, `lighten`, `screen`, `plusLighter`, `colorDodge`, `overlay`, `softLight`, "
         "`hardLight`, "
         "`difference`, `exclusion`, `hue`, `saturation`, `color`, `luminosity`"},
        {"paint", R"({"type":"nope","opacity":"x"})", "invalid type: string \"x\", expected f32"},
        {"effect", R"(true)", "invalid type: boolean `true`, expected struct Effect"},
        {"text style", R"({"fills":{}})", "invalid type: map, expected a sequence"},
        {"text style", R"({"fills":["#FF0000"]})", "invalid type: string \"#FF0000\", expected struct Paint"},
        {"text style", "1", "invalid type: integer `1`, expected struct TextStyle"},
        {"line height", "2", "invalid type: integer `2`, expected adjacently tagged enum LineHeight"},
        {"letter spacing", R"(["pixels",1,2])", "invalid length 3, expected fewer elements in array"},
        // Tags read from strings.
        {"letter spacing tag", R"("Pixels")", "unknown variant `Pixels`, expected `pixels` or `percent`"},
        {"trigger tag", "1", "invalid type: integer `1`, expected variant identifier"},
        {"transition tag", R"("smartanimate")",
         "unknown variant `smartanimate`, expected one of `instant`, `dissolve`, `smartAnimate`, `moveIn`, "
         "`moveOut`, `push`, `slideIn`, `slideOut`"},
        {"transition tag", R"("smartAnimate")", kRead},
    };
    for (const Case& c : cases) {
        // The table's read functions answer the other way round from the typed readers: they
        // return the error text on failure and nothing when the value reads, so an empty result is
        // turned into kRead.
        const auto failure = reader(c.reader).read(parse(c.input));
        // A mismatch does not end the loop, so one run shows all the rows that differ, each with
        // its reader and input.
        EXPECT_EQ(failure.value_or(kRead), c.want) << c.reader << " " << c.input;
    }
}

// The table above only tells whether an input reads. Here the typed readers are called directly to
// see what value came out.
TEST(ParamReaders, ValuesThatRead) {
    // The content comes ahead of its tag here, so the reader cannot rely on `type` being first.
    // The integer 12 becomes the double 12.0 and the key `x` is skipped.
    auto number = variable_value_from_value(parse(R"({"value":12,"type":"number","x":1})"));
    ASSERT_TRUE(number);
    EXPECT_EQ(*number, model::VariableValue(model::NumberValue{12.0}));
    // In the array form position replaces the keys: the tag is first and the content second.
    auto alias = variable_value_from_value(parse(R"(["alias","VariableID:1"])"));
    ASSERT_TRUE(alias);
    EXPECT_EQ(*alias, model::VariableValue(model::AliasValue{"VariableID:1"}));

    auto op = bool_op_from_value(parse(R"({"intersect":null})"));
    ASSERT_TRUE(op);
    EXPECT_EQ(*op, model::BoolOp::intersect);
    // The writer and the reader have to agree on all four names, so adding an operation means
    // extending both and this list.
    for (model::BoolOp each :
         {model::BoolOp::union_, model::BoolOp::subtract, model::BoolOp::intersect, model::BoolOp::exclude})
        EXPECT_EQ(*bool_op_from_value(bool_op_to_value(each)), each);

    // Integers and fractions may be mixed freely among the four control values, since all are read
    // as floating numbers.
    auto curve = easing_from_value(parse(R"({"customBezier":{"x1":0,"y1":0.42,"x2":1,"y2":1.0}})"));
    ASSERT_TRUE(curve);
    EXPECT_EQ(*curve, model::Easing(model::CustomBezier{0, 0.42, 1, 1}));

    // The array form needs its fourth element even when there is no range, hence the null. Three
    // elements are refused in the table above, while the object form may leave `range` out.
    auto target = paint_target_from_value(parse(R"([5,true,0,null])"));
    ASSERT_TRUE(target);
    EXPECT_EQ(*target, (PaintTarget{5, true, 0, std::nullopt}));
    // The two numbers of a range are kept in the order given. Here the first is the larger, and
    // they are neither swapped nor refused.
    auto ranged = paint_target_from_value(parse(R"({"id":5,"fills":true,"index":0,"range":[7,2]})"));
    ASSERT_TRUE(ranged);
    EXPECT_EQ(ranged->range, (CharRange{7, 2}));

    // All the fields of a grid have defaults, so an empty object reads. The alpha is compared with
    // a float tolerance because 0.1 has no exact binary form.
    auto grid = layout_grid_from_value(parse("{}"));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->count, 5u);
    EXPECT_EQ(grid->size, 10);
    EXPECT_FLOAT_EQ(grid->color.a, 0.1f);

    // Only `font_size` names the field here. `fontSize` is skipped as an unknown key, so 16 stands
    // and no duplicate is reported, unlike the two spellings of an interaction's duration.
    auto style = text_style_from_value(parse(R"({"font_size":16,"fontSize":20})"));
    ASSERT_TRUE(style);
    EXPECT_EQ(style->font_size, 16);
    EXPECT_EQ(style->font_family, "Inter");

    // An empty object gives each record's own defaults.
    EXPECT_EQ(*auto_layout_from_value(parse("{}")), model::AutoLayout{});
    EXPECT_EQ(*export_setting_from_value(parse("{}")), model::ExportSetting{});
    EXPECT_EQ(*brush_from_value(parse("{}")), model::Brush{});
    EXPECT_EQ(*text_decoration_look_from_value(parse("{}")), model::DecorationLook{});
    // The default text style comes from a function, whereas the records above are compared with a
    // plainly initialised value.
    EXPECT_EQ(*text_style_from_value(parse("{}")), model::default_text_style());
    // Only the type, colour and opacity are given, so visibility and blend mode show their
    // defaults.
    auto paint = paint_from_value(parse(R"({"type":"solid","color":{"r":1,"g":0,"b":0,"a":1},"opacity":1})"));
    ASSERT_TRUE(paint);
    EXPECT_EQ(paint->opacity, 1.0f);
    EXPECT_TRUE(paint->visible);
    EXPECT_EQ(paint->blend, model::BlendMode::normal);

    // The camelCase spelling fills the same field as `duration_ms`. Giving both is the duplicate
    // field error in the table above.
    auto interaction = interaction_from_value(parse(R"({"actions":[],"durationMs":500})"));
    ASSERT_TRUE(interaction);
    EXPECT_EQ(interaction->duration_ms, 500u);
}

// Ties the model's writer to this reader: a change to the form of one without the other fails
// here.
TEST(ParamReaders, AVariableValueWrittenThenReadIsTheSame) {
    // One value for each of the five variants. The fractions 0.5 and -3.25 are exact in binary, so
    // they can be compared for equality, and the string holds a quote character.
    const model::VariableValue values[] = {
        model::ColorValue{{1, 0.5f, 0, 1}}, model::NumberValue{-3.25},         model::StringValue{"a\"b"},
        model::BooleanValue{true},          model::AliasValue{"VariableID:2"},
    };
    for (const auto& v : values) {
        auto back = variable_value_from_value(model::json::variable_value_to_value(v));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, v);
    }
    // A number that is not finite is written as null, which does not read back.
    auto nan = variable_value_from_value(
        model::json::variable_value_to_value(model::NumberValue{std::numeric_limits<double>::quiet_NaN()}));
    ASSERT_FALSE(nan);
    EXPECT_EQ(nan.error().to_string(), "invalid type: null, expected f64");
}

TEST(ParamReaders, ABufferedThirtyTwoBitFloatIsDescribedWidened) {
    // 0.5 is exact as a float and as a double, so widening adds no digits. A value such as 0.1f
    // would show its float rounding, being about 0.1000000015 as a double.
    EXPECT_EQ(json::describe(json::BufferedValue::of(0.5f)), "floating point `0.5`");
}

// These readers call themselves for nested content, so depth is bounded and reported as an error.
// Without a bound, deep input could exhaust the stack.
TEST(ParamReaders, DeepExpressionsAndBlocksFailAsOrdinaryErrors) {
    // Wraps a constant in the given number of `negate` operations. Each one adds three JSON
    // containers, the outer object, the operation and its argument array, and the constant has two
    // of its own, so 30 levels make 92 containers deep and 200 make 602.
    auto nested = [](int levels) {
        std::string expr = R"({"value":{"type":"number","value":1}})";
        for (int i = 0; i < levels; ++i)
            expr = R"({"op":{"op":"negate","args":[)" + expr + "]}}";
        // Built as a tree directly: the text reader would refuse the nesting before any reader saw it.
        return json::Json::parse(expr);
    };
    // Expressions of moderate depth must still read, so the limit cannot be lowered past this one.
    EXPECT_TRUE(expr_from_value(nested(30)));
    auto e = expr_from_value(nested(200));
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().to_string(), "recursion limit exceeded");

    // Starts from an empty list of blocks, which ends the nesting, and builds outwards. Each round
    // puts the current blocks into a conditional action, that action into a block, and the block
    // into a new list.
    json::Json blocks = json::Json::array();
    for (int i = 0; i < 200; ++i) {
        json::Json action = {{"type", "conditional"}, {"blocks", blocks}};
        blocks = json::Json::array({json::Json{{"actions", json::Json::array({action})}}});
    }
    auto b = conditional_blocks_from_value(blocks);
    // Blocks hold actions and a conditional action holds blocks again, so the depth has to be
    // counted across both kinds of record and not within one alone.
    ASSERT_FALSE(b);
    EXPECT_EQ(b.error().to_string(), "recursion limit exceeded");
}

}  // namespace
}  // namespace brendosta::engine

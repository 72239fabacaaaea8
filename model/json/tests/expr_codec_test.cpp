// Variable expressions read from value trees, buffered content and text, the differences between the
// sources, the nesting bound, and the writers.

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/tests/json_toys.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/expr_codec.h"

namespace brendosta::model {

// The writer appends to the string it was built on, so out holds the whole text once
// serialize_expr returns. Tests in the nested json namespace reach this overload by ordinary name
// lookup.
static std::string render(const Expr& e) {
    std::string out;
    ::brendosta::json::JsonWriter w(out);
    // Inside brendosta::model a plain json means brendosta::model::json, where serialize_expr
    // lives. The general writer above belongs to the other json namespace and therefore has to be
    // spelled from the global one.
    json::serialize_expr(w, e);
    return out;
}
// Gives an absent expression a text of its own, so that a null read as no expression shows up as
// "ok none" in OptionalExpression.
static std::string render(const std::optional<Expr>& e) {
    return e ? render(*e) : "none";
}
// Uses the enumerator's number as an index into kExprOpNames, so that table must keep the enum's
// order. Reordering one without the other would print the wrong operator name.
static std::string render(ExprOp op) {
    return std::string(kExprOpNames[static_cast<std::size_t>(op)]);
}

}  // namespace brendosta::model

namespace brendosta::model::json {
namespace {

using toys::read_three;

// Compared character for character with the tail of the unknown-variant message, so the order,
// commas and backticks count. A new operator has to appear here at the place where the reader
// lists it.
constexpr std::string_view kOps =
    "one of `add`, `subtract`, `multiply`, `divide`, `equals`, `notEqual`, `less`, `lessOrEqual`, `greater`, "
    "`greaterOrEqual`, `and`, `or`, `not`, `negate`";

// Text is captured first and reads as buffered content does, its errors placed after the expression.
struct ExprRow {
    // Its length doubles as the expected error column for text, so a row needs no separate
    // expectation for that source.
    std::string_view input;
    // Outcome for a value tree: "ok " followed by the expression written back, or the bare error
    // message.
    std::string_view value;
    // Left empty when buffered content gives the same outcome as a value tree; the test then falls
    // back to value.
    std::string_view buffered = {};
};

// An accepted row need not repeat its input, because the expression is written back in the
// writer's own form. In the second row args comes before op and the number is the integer 2, while
// the output has op first and 2.0. An unknown key such as extra is dropped.
constexpr ExprRow kRows[] = {
    {R"({"op":{"op":"add","args":[]}})", R"(ok {"op":{"op":"add","args":[]}})"},
    {R"({"op":{"args":[{"value":{"value":2,"type":"number"}}],"op":"negate"}})",
     R"(ok {"op":{"op":"negate","args":[{"value":{"type":"number","value":2.0}}]}})"},
    {R"({"mode":{"collection":"c1"}})", R"(ok {"mode":{"collection":"c1"}})"},
    {R"({"inMode":{"variable":"v","mode":"m","extra":1}})", R"(ok {"inMode":{"variable":"v","mode":"m"}})"},
    {R"({"op":{"op":{"add":null},"args":[]}})", R"(ok {"op":{"op":"add","args":[]}})"},
    // Refused alike by every source.
    {R"("mode")", "invalid type: unit variant, expected struct variant"},
    {R"("value")", "invalid type: unit variant, expected newtype variant"},
    {R"("sum")", "unknown variant `sum`, expected one of `value`, `op`, `mode`, `inMode`"},
    {R"({"Value":{}})", "unknown variant `Value`, expected one of `value`, `op`, `mode`, `inMode`"},
    {R"({})", "invalid value: map, expected map with a single key"},
    {R"({"op":{"op":"add","args":[]},"value":{"type":"number","value":1}})",
     "invalid value: map, expected map with a single key"},
    {R"(3)", "invalid type: integer `3`, expected string or map"},
    {R"(null)", "invalid type: null, expected string or map"},
    {R"({"op":5})", "invalid type: integer `5`, expected struct variant"},
    {R"({"op":"add"})", R"(invalid type: string "add", expected struct variant)"},
    {R"({"op":{"op":"add"}})", "missing field `args`"},
    {R"({"op":{}})", "missing field `op`"},
    {R"({"op":{"op":"add","args":{}}})", "invalid type: map, expected a sequence"},
    {R"({"mode":{}})", "missing field `collection`"},
    {R"({"inMode":{"variable":"v"}})", "missing field `mode`"},
    {R"({"value":null})", "invalid type: null, expected adjacently tagged enum VariableValue"},
    {R"({"value":3})", "invalid type: integer `3`, expected adjacently tagged enum VariableValue"},
    {R"({"op":{"op":"and","args":[{"op":{"op":"less","args":[{"value":{"type":"number","value":1}},)"
     R"({"inMode":{"variable":"v","mode":"m"}}]}},{"op":{"op":"not","args":[{"value":{"type":"boolean",)"
     R"("value":"yes"}}]}}]}})",
     R"(invalid type: string "yes", expected a boolean)"},
    // Where the sources differ: a record body given as an array, a unit variant's content as an empty
    // map, and a value's tag given as its index are taken from buffered content only.
    {R"({"op":["add",[]]})", "invalid type: sequence, expected struct variant",
     R"(ok {"op":{"op":"add","args":[]}})"},
    {R"({"mode":[]})", "invalid type: sequence, expected struct variant",
     "invalid length 0, expected struct variant Expr::Mode with 1 element"},
    {R"({"op":["add"]})", "invalid type: sequence, expected struct variant",
     "invalid length 1, expected struct variant Expr::Op with 2 elements"},
    {R"({"op":["add",[],1]})", "invalid type: sequence, expected struct variant",
     "invalid length 3, expected 2 elements in sequence"},
    {R"({"inMode":["v"]})", "invalid type: sequence, expected struct variant",
     "invalid length 1, expected struct variant Expr::InMode with 2 elements"},
    {R"({"op":{"op":{"add":{}},"args":[]}})", "invalid type: map, expected unit",
     R"(ok {"op":{"op":"add","args":[]}})"},
    {R"({"value":{"type":1,"value":3}})", "invalid type: integer `1`, expected string or map",
     R"(ok {"value":{"type":"number","value":3.0}})"},
};

TEST(ExprCodec, ShapesAcrossSources) {
    for (const auto& row : kRows) {
        SCOPED_TRACE(std::string(row.input));
        auto got = read_three<ExprCodec>(row.input);
        // An empty expectation could not match a real outcome, which is "ok ..." or a message, so
        // empty is free to mean "same as value".
        std::string buffered(row.buffered.empty() ? row.value : row.buffered);
        EXPECT_EQ(got.value, row.value);
        EXPECT_EQ(got.buffered, buffered);
        std::string text = buffered;
        if (!text.starts_with("ok ")) text += " at line 1 column " + std::to_string(row.input.size());
        EXPECT_EQ(got.text, text);
    }
}

// Kept out of the row table because the expected message is joined from kOps at run time, while
// the table holds constant string views.
TEST(ExprCodec, OperatorNamesListed) {
    const std::string want = "unknown variant `sub`, expected " + std::string(kOps);
    auto got = read_three<ExprCodec>(R"({"op":{"op":"sub","args":[]}})");
    EXPECT_EQ(got.value, want);
    EXPECT_EQ(got.buffered, want);
    // The column is again the length of the whole input, 29 characters, and not the place of "sub"
    // within it.
    EXPECT_EQ(got.text, want + " at line 1 column 29");
    // Names match by exact case: the enumerator is lessOrEqual, so a leading capital makes it
    // unknown.
    EXPECT_EQ(read_three<ExprOpCodec>(R"("LessOrEqual")").value,
              "unknown variant `LessOrEqual`, expected " + std::string(kOps));
    // An operator may also be a map with one key whose content is null, which reads the same as
    // the plain string "not".
    EXPECT_EQ(read_three<ExprOpCodec>(R"({"not":null})").value, "ok not");
}

TEST(ExprCodec, OptionalExpression) {
    EXPECT_EQ(toys::show(opt_expr_from_value(Json())), "ok none");
    // Only null means absence here. An empty map goes on to the expression reader and fails there,
    // as it would for a required expression.
    auto empty = opt_expr_from_value(Json::object());
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().to_string(), "invalid value: map, expected map with a single key");
    // BufferedSome marks a present optional and has to be unwrapped before the expression is read.
    // The mode body inside is a sequence, a form that a value tree refuses.
    auto present =
        opt_expr_from_content(BufferedValue::of(BufferedSome{BufferedBox(BufferedValue(BufferedValue::Map{
            entry("mode", BufferedValue(BufferedValue::Seq{BufferedValue(std::string("c"))}))}))}));
    // Two layers are checked in order: first that reading succeeded, then that an expression is
    // present. The second test must not run on a failed result.
    ASSERT_TRUE(present && *present);
    EXPECT_EQ(render(**present), R"({"mode":{"collection":"c"}})");
}

// Builds the text from the outside in: the openings, one boolean, then the closings.
// NestingBoundInEverySource compares it with the writer's output, so it must keep the writer's key
// order and contain no spaces.
std::string nested_nots(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += R"({"op":{"op":"not","args":[)";
    text += R"({"value":{"type":"boolean","value":true}})";
    for (int i = 0; i < levels; ++i)
        text += "]}}";
    return text;
}

// Builds the same expression as nested_nots, but from the innermost value outwards. Working in a
// loop keeps the builder itself from recursing, which matters at the 20000 levels used by
// DeepTreeFromAPeer.
Json nested_nots_tree(int levels) {
    Json e = {{"value", {{"type", "boolean"}, {"value", true}}}};
    for (int i = 0; i < levels; ++i) {
        Json op = Json::object();
        op["op"] = "not";
        op["args"] = Json::array({std::move(e)});
        // The old value was moved into args, so e is given a fresh object before it is used again.
        e = Json::object();
        e["op"] = std::move(op);
    }
    return e;
}

// Each operator level is three containers and the innermost value two: 41 levels fill 125 of the 127
// allowed, 42 need 128. Every source stops at the same place, with an ordinary error.
TEST(ExprCodec, NestingBoundInEverySource) {
    // The pair straddles the limit: 41 * 3 + 2 = 125 fits and 42 * 3 + 2 = 128 does not. Testing
    // one side alone would miss a bound that is too strict or too loose.
    for (int levels : {41, 42}) {
        SCOPED_TRACE(levels);
        const bool fits = levels == 41;
        std::string text = nested_nots(levels);
        TextReader r(text);
        auto t = ExprCodec::from_text(r);
        EXPECT_EQ(bool(t), fits);
        if (!fits) {
            // The message field is compared because an error from text also carries a position,
            // which is no part of the expected constant.
            EXPECT_EQ(t.error().message, kRecursionLimit);
        }

        Json tree = nested_nots_tree(levels);
        auto v = ExprCodec::from_value(tree);
        EXPECT_EQ(bool(v), fits);
        if (!fits) {
            EXPECT_EQ(v.error().to_string(), kRecursionLimit);
        }
        // Being accepted is not enough at the greatest depth that fits; the expression must also
        // be written back unchanged, both as a tree and as text.
        if (fits) {
            EXPECT_TRUE(json_value_eq(expr_to_value(*v), tree));
            EXPECT_EQ(render(*v), text);
        }
    }
}

// Wraps each level in the same three containers as the other two builders, so 41 and 42 levels
// fall on the same sides of the bound.
BufferedValue nested_nots_content(int levels) {
    using B = BufferedValue;
    B e(B::Map{entry("value", B(B::Map{entry("type", B(std::string("boolean"))), entry("value", B(true))}))});
    for (int i = 0; i < levels; ++i) {
        B op(B::Map{entry("op", B(std::string("not"))), entry("args", B(B::Seq{std::move(e)}))});
        e = B(B::Map{entry("op", std::move(op))});
    }
    return e;
}

// Buffered content made by other producers is held to the same bound by its readers.
TEST(ExprCodec, NestingBoundInBufferedContent) {
    EXPECT_TRUE(ExprCodec::from_buffered(nested_nots_content(41)));
    auto deep = ExprCodec::from_buffered(nested_nots_content(42));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().to_string(), kRecursionLimit);
}

// A peer's tree far deeper than the bound fails as a reading error instead of exhausting the stack.
TEST(ExprCodec, DeepTreeFromAPeer) {
    // 20000 levels make 60002 nested containers, against the 127 allowed.
    Json tree = nested_nots_tree(20000);
    auto v = ExprCodec::from_value(tree);
    ASSERT_FALSE(v);
    EXPECT_EQ(v.error().to_string(), kRecursionLimit);
    // Turning a tree into buffered content walks it too, so the conversion needs the bound itself
    // and cannot leave it to the later reader.
    auto content = content_from_json_value(tree);
    ASSERT_FALSE(content);
    EXPECT_EQ(content.error().to_string(), kRecursionLimit);
}

// Expects PELTO_TEST_DATA to end in "/tests/data". Those 11 characters are cut off by length,
// without comparing them, and the json test data directory is appended to what remains.
std::string read_file(const std::string& name) {
    std::string_view model_data = PELTO_TEST_DATA;
    model_data.remove_suffix(std::string_view("/tests/data").size());
    std::ifstream in(std::string(model_data) + "/json/tests/data/" + name, std::ios::binary);
    std::stringstream s;
    // A file that cannot be opened leaves the stream empty, so the caller gets an empty string and
    // must check for it, as DeepNestingFixtureFailsCleanly does.
    s << in.rdbuf();
    return s.str();
}

// An interaction's condition nested past the bound, as a document would hold it.
TEST(ExprCodec, DeepNestingFixtureFailsCleanly) {
    const std::string text = read_file("expr_deep.json");
    ASSERT_FALSE(text.empty());
    TextReader r(text);
    auto t = ExprCodec::from_text(r);
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error().message, kRecursionLimit);
    EXPECT_TRUE(t.error().has_position());
    // A second reader starts again from the first byte, since the failed read has already moved
    // the first one. Plain capture, with no expression codec involved, must stop at the bound as
    // well.
    TextReader capture(text);
    auto content = capture.read_content();
    ASSERT_FALSE(content);
    EXPECT_EQ(content.error().message, kRecursionLimit);
}

// A set-variable action's free value comes out of buffered content captured from text: a repeated key
// keeps its last value, numbers keep their kinds.
TEST(ExprCodec, FreeValuesFromBufferedContent) {
    TextReader r(R"([{"b":1,"a":2,"b":3},1.5,-3,3,null])");
    auto content = r.read_content();
    ASSERT_TRUE(content);
    auto v = json_value_from_content(*content);
    ASSERT_TRUE(v);
    // The later b replaces the earlier one, and a is printed first although it came second,
    // because the tree orders its keys by name.
    EXPECT_EQ(json_to_compact_text(*v), R"([{"a":2,"b":3},1.5,-3,3,null])");
    EXPECT_TRUE((*v)[1].is_number_float());
    // An unsigned number also counts as an integer in the tree's type checks, so the second
    // condition is what shows that -3 was stored as signed.
    EXPECT_TRUE((*v)[2].is_number_integer() && !(*v)[2].is_number_unsigned());
    EXPECT_TRUE((*v)[3].is_number_unsigned());
}

TEST(ExprCodec, WrittenForms) {
    Expr sum{
        OpExpr{ExprOp::add, {Expr{ValueExpr{AliasValue{"VariableID:1"}}}, Expr{ValueExpr{NumberValue{8}}}}}};
    // The direct writer puts op before args, and the whole number 8 comes out as 8.0.
    EXPECT_EQ(render(sum), R"({"op":{"op":"add","args":[{"value":{"type":"alias","value":"VariableID:1"}},)"
                           R"({"value":{"type":"number","value":8.0}}]}})");
    // The same expression by way of a tree has args before op, since the tree sorts its keys. The
    // two writers therefore need separate expected texts.
    EXPECT_EQ(json_to_compact_text(expr_to_value(sum)),
              R"({"op":{"args":[{"value":{"type":"alias","value":"VariableID:1"}},)"
              R"({"value":{"type":"number","value":8.0}}],"op":"add"}})");
    Expr in_mode{InModeExpr{"v", "m"}};
    EXPECT_EQ(render(in_mode), R"({"inMode":{"variable":"v","mode":"m"}})");
    EXPECT_EQ(json_to_compact_text(expr_to_value(Expr{ModeExpr{"c1"}})), R"({"mode":{"collection":"c1"}})");
    EXPECT_EQ(json_to_compact_text(expr_op_to_value(ExprOp::greaterOrEqual)), R"("greaterOrEqual")");
}

}  // namespace
}  // namespace brendosta::model::json

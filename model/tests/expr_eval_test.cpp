/*
 * Covers the life of an expression after parsing: evaluating it, working out its type, writing it
 * as text and listing the variables it uses. Most tests parse a text against one small set of
 * variables and compare the outcome; others build the tree by hand to reach shapes and references
 * that typed text may not give. Evaluation answers a problem with an empty optional, while the
 * type check gives the message a person reads. Evaluation, type check, display and reference
 * listing all stop at a nesting bound of 32.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/expr.h"
#include "model/tests/expr_fixture.h"
#include "model/tests/variables_fixture.h"

namespace brendosta::model {
namespace {

// Every variable has a Light and a Dark value, so a test can tell which mode was used. Tests reach
// variables by position as well as by id: position 0 is `size` and position 1 is `label`, so add
// new ones at the end.
Variables fixture() {
    Variables vars;
    vars.collections.push_back(theme_collection());
    auto add = [&](std::string id, std::string name, VariableType type, VariableValue light,
                   VariableValue dark) {
        vars.variables.push_back(make_variable(std::move(id), std::move(name), kTheme, type,
                                               {{kLight, std::move(light)}, {kDark, std::move(dark)}}));
    };
    add("VariableID:1", "size", VariableType::number, NumberValue{8}, NumberValue{16});
    add("VariableID:2", "label", VariableType::string, StringValue{"Total: "}, StringValue{"Sum: "});
    add("VariableID:3", "on", VariableType::boolean, BooleanValue{true}, BooleanValue{false});
    add("VariableID:4", "ink", VariableType::color, ColorValue{{1, 0, 0, 1}}, ColorValue{{0, 0, 0, 1}});
    // An alias to `size`, given by name rather than id. It holds no number of its own, so any
    // result shows that the alias was followed.
    add("VariableID:5", "big", VariableType::number, AliasValue{"size"}, AliasValue{"size"});
    // The last three names are awkward on purpose: a leading digit, a closing brace and an opening
    // parenthesis each strain the way names are written in text.
    add("VariableID:6", "2x", VariableType::number, NumberValue{2}, NumberValue{2});
    add("VariableID:7", "2}x", VariableType::number, NumberValue{1}, NumberValue{1});
    add("VariableID:8", "a(b", VariableType::number, NumberValue{1}, NumberValue{1});
    return vars;
}

Expr parsed(std::string_view text, const Variables& vars) {
    auto result = parse_expr(text, vars);
    // A fatal ASSERT can't be used in a function that returns a value. The failure is recorded and
    // an empty expression is returned, so the calling test goes on.
    EXPECT_TRUE(result) << text << ": " << (result ? "" : result.error().message);
    return result ? *result : Expr{};
}

// With no chosen modes the Light values apply, so `size` is 8.
std::optional<VariableValue> evaluate(std::string_view text, const ChosenModes& modes = {}) {
    const Variables vars = fixture();
    return eval_expr(parsed(text, vars), vars, modes);
}

TEST(ExprEval, Values) {
    struct Case {
        std::string text;
        std::optional<VariableValue> value;
    };
    // One text among the operands of `+` makes the whole run a join: `1 + 2 + 'x'` is "12x", not
    // "3x", and joined numbers are rounded to two decimals. Equality allows an error that grows
    // with the numbers: 1e12 equals 1e12 + 1, yet 1 differs from 1.01. A chain of `!=` is true
    // when its values are not all equal, so `1 != 1 != 2` holds. A result that is not finite is no
    // value.
    const std::vector<Case> cases = {
        {"1 - 2 - 3", NumberValue{-4}},
        {"label + 2.5 + true", StringValue{"Total: 2.5true"}},
        {"'pi ' + 3.14159", StringValue{"pi 3.14"}},
        {"1 + 2 + 'x'", StringValue{"12x"}},
        {"10 / 0", std::nullopt},
        {"10 / 2 / 0.5", NumberValue{10}},
        {"1e308 * 10", std::nullopt},
        {"1e308 + 1e308", std::nullopt},
        {"'a' + ink", std::nullopt},
        {"0.1 + 0.2 == 0.3", BooleanValue{true}},
        {"1e12 == 1e12 + 1", BooleanValue{true}},
        {"1 == 1.01", BooleanValue{false}},
        {"1 == 1 == 2", BooleanValue{false}},
        {"1 != 1 != 2", BooleanValue{true}},
        {"1 == 'a'", BooleanValue{false}},
        {"'abc' < 'abd'", BooleanValue{true}},
        {"'ab' < 'abc'", BooleanValue{true}},
        {"'\u00e9' > 'z'", BooleanValue{true}},  // bytes, not signed chars
        {"2 >= 2", BooleanValue{true}},
        {"1 < 'a'", std::nullopt},
        {"#ff0000 == #FF0000FF", BooleanValue{true}},
        {"ink == #ff0000", BooleanValue{true}},
        {"on and not false", BooleanValue{true}},
        {"false or on", BooleanValue{true}},
        {"1 and true", std::nullopt},
        {"-on", BooleanValue{false}},
        {"-size", NumberValue{-8}},
        {"not 1", std::nullopt},
        {"big * 2", NumberValue{16}},
        {"mode(Theme)", StringValue{"Light"}},
        {"size[Dark] + size", NumberValue{24}},
        {"big[Dark]", NumberValue{16}},  // the override reaches through the alias
        {"size / (1 - 1)", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(evaluate(c.text), c.value) << c.text;
}

TEST(ExprEval, ChosenModesAndMissingReferences) {
    const ChosenModes dark = {{kTheme, kDark}};
    EXPECT_EQ(evaluate("size", dark), (VariableValue{NumberValue{16}}));
    EXPECT_EQ(evaluate("mode(Theme)", dark), (VariableValue{StringValue{"Dark"}}));
    // A mode written in the expression wins over the chosen one: 8 from Light, although Dark is
    // chosen.
    EXPECT_EQ(evaluate("size[Light]", dark), (VariableValue{NumberValue{8}}));

    const Variables vars = fixture();
    EXPECT_EQ(eval_expr(ref("gone"), vars, {}), std::nullopt);
    EXPECT_EQ(eval_expr(Expr{ModeExpr{"gone"}}, vars, {}), std::nullopt);
    EXPECT_EQ(eval_expr(Expr{InModeExpr{"size", "gone"}}, vars, {}), std::nullopt);
    // Names work here as well as ids, for both the variable and the mode.
    EXPECT_EQ(eval_expr(Expr{InModeExpr{"size", "Dark"}}, vars, {}), (VariableValue{NumberValue{16}}));
    // A literal is checked too, not just the results of arithmetic.
    EXPECT_EQ(eval_expr(num(std::numeric_limits<double>::infinity()), vars, {}), std::nullopt);
    // Ordering takes exactly two operands; unlike `==`, it has no chained form.
    EXPECT_EQ(eval_expr(op(ExprOp::less, {num(1), num(2), num(3)}), vars, {}), std::nullopt);
    // Every argument is evaluated: a broken one spoils an `or` that is already true.
    EXPECT_EQ(eval_expr(op(ExprOp::or_, {Expr{ValueExpr{BooleanValue{true}}}, ref("gone")}), vars, {}),
              std::nullopt);

    Variables no_modes = vars;
    // Without modes the collection has no current mode, so there is no name for `mode(Theme)` to
    // give.
    no_modes.collections.mutate_nth(0)->modes.clear();
    EXPECT_EQ(eval_expr(Expr{ModeExpr{"Theme"}}, no_modes, {}), std::nullopt);
}

TEST(ExprEval, JoinedTextIsCut) {
    Variables vars = fixture();
    std::string long_text;
    // The letter takes two bytes in UTF-8, which lets the size below tell a limit in characters
    // from one in bytes.
    for (int i = 0; i < 6000; ++i)
        long_text += "\u00e9";
    vars.variables.mutate_nth(1)->values[kLight] = StringValue{long_text};
    // The full join would be 6000 + 6000 + 1 = 12001 characters, over the limit of 10000. The text
    // is cut and still returned, not refused.
    auto value = eval_expr(op(ExprOp::add, {ref("label"), ref("label"), num(1)}), vars, {});
    ASSERT_TRUE(value);
    const std::string& text = std::get<StringValue>(*value).value;
    EXPECT_EQ(text.size(), 2u * 10000);  // 10000 two-byte characters
}

// (((1 + 1) + 1) ...) with `levels` operators.
Expr deep_sum(int levels) {
    // The result is `levels` + 1, since each operator adds 1 to the first 1: 32 levels give 33.
    Expr e = num(1);
    for (int i = 0; i < levels; ++i)
        e = op(ExprOp::add, {std::move(e), num(1)});
    return e;
}

TEST(ExprEval, DepthLimit) {
    const Variables vars = fixture();
    // Arguments of the 32nd operator sit at depth 32, still allowed; one more level is not.
    EXPECT_EQ(eval_expr(deep_sum(32), vars, {}), (VariableValue{NumberValue{33}}));
    EXPECT_EQ(eval_expr(deep_sum(33), vars, {}), std::nullopt);
    EXPECT_TRUE(expr_type(deep_sum(32), vars));
    ASSERT_FALSE(expr_type(deep_sum(33), vars));
    EXPECT_EQ(expr_type(deep_sum(33), vars).error(), "The expression is nested too deeply");
    // Display can't refuse, so it puts an ellipsis where it stops. The same bound of 32 holds for
    // evaluation, type check and display; changing one alone would let an expression pass one step
    // and fail the next.
    EXPECT_NE(expr_to_text(deep_sum(33), vars).find("\u2026"), std::string::npos);
    EXPECT_EQ(expr_to_text(deep_sum(32), vars).find("\u2026"), std::string::npos);
}

TEST(ExprType, Messages) {
    struct Case {
        std::string text;
        std::string message;  // empty: accepted with `type`
        VariableType type = VariableType::number;
    };
    // `+` accepts true or false only when some operand is text: `label + 1 + on` is text, `1 + on`
    // is an error. A chain of `==` is one list, so `size == 1 == 2` compares three numbers and not
    // a truth value with 2. In `on != 1 != ink` the first mismatched pair supplies the message.
    const std::vector<Case> cases = {
        {"label + 1 + on", "", VariableType::string},
        {"label + ink", "Colours can't be joined to text"},
        {"1 + on", "`+` adds numbers or joins text"},
        {"ink + ink", "`+` adds numbers or joins text"},
        {"size - on", "`-` needs numbers"},
        {"size / 'a'", "`/` needs numbers"},
        {"size == 1 == 2", "", VariableType::boolean},
        {"size == label", "Can't compare a number with text"},
        {"on != 1 != ink", "Can't compare true or false with a number"},
        {"label < 'b'", "", VariableType::boolean},
        {"on < on", "`<` compares two numbers or two texts"},
        {"1 >= '1'", "`>=` compares two numbers or two texts"},
        {"on and 1", "`and` needs true or false on both sides"},
        {"1 or on", "`or` needs true or false on both sides"},
        {"not size", "`not` needs true or false"},
        {"-label", "`-` needs a number"},
        {"-on", "", VariableType::boolean},
        {"mode(Theme)", "", VariableType::string},
        {"ink[Dark]", "", VariableType::color},
        {"big", "", VariableType::number},
        {"(1 + on) + ink", "`+` adds numbers or joins text"},  // the first failing argument decides
    };
    const Variables vars = fixture();
    for (const Case& c : cases) {
        auto type = expr_type(parsed(c.text, vars), vars);
        if (c.message.empty()) {
            // The result holds a type or an error; comparing it with a plain type also fails when
            // it holds an error.
            EXPECT_EQ(type, c.type) << c.text;
        } else {
            // Stops the whole test, not just this case, because the next line asks for an error
            // that must exist.
            ASSERT_FALSE(type) << c.text;
            EXPECT_EQ(type.error(), c.message) << c.text;
        }
    }
}

TEST(ExprType, RecordsFromOutside) {
    const Variables vars = fixture();
    // Takes the error without checking that there is one, so use it only for expressions that must
    // be refused.
    auto message = [&](const Expr& e) { return expr_type(e, vars).error(); };
    EXPECT_EQ(message(num(std::nan(""))), "Numbers must be finite");
    // The message repeats the reference as it was given, since there is no variable to take a name
    // from.
    EXPECT_EQ(message(ref("gone")), "No variable `gone`");
    EXPECT_EQ(message(Expr{ModeExpr{"gone"}}), "No variable collection `gone`");
    EXPECT_EQ(message(Expr{InModeExpr{"gone", "Dark"}}), "No variable `gone`");
    EXPECT_EQ(message(Expr{InModeExpr{"size", "Sepia"}}), "Theme has no mode `Sepia`");
    // Comparisons need at least two operands, and a list with one or none gets the operator's own
    // message.
    EXPECT_EQ(message(op(ExprOp::equals, {num(1)})), "`==` compares two values");
    EXPECT_EQ(message(op(ExprOp::notEqual, {})), "`!=` compares two values");
    EXPECT_EQ(message(op(ExprOp::add, {})), "`+` adds numbers or joins text");
    EXPECT_EQ(
        message(op(ExprOp::not_, {Expr{ValueExpr{BooleanValue{true}}}, Expr{ValueExpr{BooleanValue{true}}}})),
        "`not` needs true or false");

    Variables orphan = vars;
    // A mode is looked up in the collection of its variable. With that link broken, the message
    // names the missing collection instead of the mode.
    orphan.variables.mutate_nth(0)->collection = "elsewhere";
    EXPECT_EQ(expr_type(Expr{InModeExpr{"size", "Dark"}}, orphan).error(),
              "No variable collection `elsewhere`");
}

TEST(ExprType, Checks) {
    const Variables vars = fixture();
    EXPECT_TRUE(check_expr_for(parsed("size + 1", vars), vars, VariableType::number));
    // A text variable takes numbers and truth values as well, but no colours. The other way round,
    // text is not turned into a number.
    EXPECT_TRUE(check_expr_for(parsed("size + 1", vars), vars, VariableType::string));
    EXPECT_TRUE(check_expr_for(parsed("on", vars), vars, VariableType::string));
    EXPECT_FALSE(check_expr_for(parsed("ink", vars), vars, VariableType::string));
    EXPECT_EQ(check_expr_for(parsed("label", vars), vars, VariableType::number).error(),
              "This gives text, but the variable holds a number");
    // A fault inside the expression is reported before the mismatch with the variable's type.
    EXPECT_EQ(check_expr_for(parsed("1 + on", vars), vars, VariableType::number).error(),
              "`+` adds numbers or joins text");
    EXPECT_TRUE(check_condition(parsed("size > 4", vars), vars));
    EXPECT_EQ(check_condition(parsed("ink", vars), vars).error(),
              "A condition must be true or false, not a colour");
}

TEST(ExprText, DisplayTexts) {
    const Variables vars = fixture();
    struct Case {
        Expr expr;
        std::string text;
    };
    // A name that would not read back bare gets braces, and one containing a closing brace falls
    // back to its id: `2}x` becomes {VariableID:7}. Alpha is written only when below 1, and 0.5
    // becomes 80, as 0.5 * 255 rounds to 128, hex 80. Malformed operators still give some text:
    // `not` without operands is empty, and with two it is written between them.
    const std::vector<Case> cases = {
        {num(2), "2"},
        {num(0.5), "0.5"},
        {num(-0.0), "-0"},
        {num(1e21), "1000000000000000000000"},
        {Expr{ValueExpr{StringValue{"say \"hi\" \\ now\n"}}}, "\"say \\\"hi\\\" \\\\ now\n\""},
        {Expr{ValueExpr{ColorValue{{1, 0, 0, 1}}}}, "#FF0000"},
        {Expr{ValueExpr{ColorValue{{1, 0, 0, 0.5f}}}}, "#FF000080"},
        {Expr{ValueExpr{BooleanValue{true}}}, "true"},
        {ref("VariableID:1"), "size"},
        {ref("size"), "size"},
        {ref("VariableID:6"), "{2x}"},
        {ref("VariableID:7"), "{VariableID:7}"},
        {ref("VariableID:8"), "a(b"},  // matched bare by the name table
        {ref("gone"), "(missing variable)"},
        {op(ExprOp::add, {num(1), op(ExprOp::multiply, {num(2), num(3)})}), "1 + (2 * 3)"},
        {op(ExprOp::not_, {op(ExprOp::not_, {ref("on")})}), "not not on"},
        {op(ExprOp::negate, {num(5)}), "-5"},
        {op(ExprOp::negate, {op(ExprOp::negate, {ref("size")})}), "--size"},
        {op(ExprOp::and_, {ref("on"), op(ExprOp::negate, {ref("on")})}), "on and -on"},
        {op(ExprOp::not_, {}), ""},
        {op(ExprOp::not_, {ref("on"), ref("on")}), "on not on"},
        {op(ExprOp::add, {op(ExprOp::add, {num(1)})}), "1"},
        {Expr{ModeExpr{kTheme}}, "mode(Theme)"},
        {Expr{ModeExpr{"gone"}}, "mode(\"(missing collection)\")"},
        {Expr{InModeExpr{"VariableID:1", kDark}}, "size[Dark]"},
        {Expr{InModeExpr{"VariableID:1", "gone"}}, "size[\"(missing mode)\"]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expr_to_text(c.expr, vars), c.text) << c.text;

    Variables spaced = vars;
    // The leading space would be lost when read back, so the name must be quoted; the square
    // brackets in the mode name call for the same.
    spaced.collections.mutate_nth(0)->name = " Theme";
    spaced.collections.mutate_nth(0)->modes[1].name = "Dark [hi]";
    EXPECT_EQ(expr_to_text(Expr{ModeExpr{kTheme}}, spaced), "mode(\" Theme\")");
    // The mode is found by its id, which renaming leaves alone, while the text shows the new name.
    EXPECT_EQ(expr_to_text(Expr{InModeExpr{"size", kDark}}, spaced), "size[\"Dark [hi]\"]");
}

TEST(ExprText, ReadsBack) {
    Variables vars = fixture();
    // A mode name with parentheses makes the second and fourth texts meaningful: it has to be
    // quoted on the way out and accepted on the way in.
    vars.collections.mutate_nth(0)->modes[1].name = "Dark (hi)";
    for (const char* text :
         {"1 - 2 + 3 * -4 / size", "not on == (1 < 2) and on or false", "label + \"a\\\"b\\\\\" + 2.5",
          "{2x}[\"Dark (hi)\"] != 1 != 2", "mode(Theme) + {a(b}", "-(size + 1) + --size", "#12345678 == ink",
          "{VariableID:7} >= .5e3"}) {
        // The trees are compared, not the texts, because the display may choose other spacing,
        // parentheses or number forms: .5e3 is the number 500.
        const Expr first = parsed(text, vars);
        const std::string printed = expr_to_text(first, vars);
        EXPECT_EQ(parsed(printed, vars), first) << text << " -> " << printed;
    }
}

TEST(ExprRefs, InOrderWithDuplicates) {
    const Variables vars = fixture();
    // Parsing turns names into ids. The alias `big` is listed as itself without the `size` behind
    // it, `mode(Theme)` adds nothing as it names a collection, and the second `size` is kept.
    EXPECT_EQ(expr_variable_refs(parsed("size + big[Dark] + mode(Theme) + size", vars)),
              (std::vector<std::string>{"VariableID:1", "VariableID:5", "VariableID:1"}));
    // Operators 32 levels down are not opened.
    Expr e = op(ExprOp::negate, {ref("deep")});
    // Together with the first one this makes 32 operators, the innermost at depth 31 and just
    // within reach.
    for (int i = 0; i < 31; ++i)
        e = op(ExprOp::negate, {std::move(e)});
    EXPECT_EQ(expr_variable_refs(e), (std::vector<std::string>{"deep"}));
    // One more pushes the innermost operator to depth 32. Its reference drops out of the list
    // without any error, so an empty list doesn't prove that an expression uses no variables.
    e = op(ExprOp::negate, {std::move(e)});
    EXPECT_TRUE(expr_variable_refs(e).empty());
}

}  // namespace
}  // namespace brendosta::model

/*
 * Parses short expression texts with parse_expr and checks the tree that comes back, or the
 * message and position of the error. The variables of fixture() supply the names the texts refer
 * to, and expected trees name those variables by id, so the ids, names and order there must stay
 * in step with the tests. Texts meant to parse go mostly through parsed(), while failing ones call
 * parse_expr directly and look at its error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/expr.h"
#include "model/tests/expr_fixture.h"
#include "model/tests/variables_fixture.h"

namespace brendosta::model {
namespace {

// The names overlap with other syntax: "Brand" begins "Brand colour", "not ready" begins with a
// keyword and "2x" with a digit. Order matters as well, since one test picks x by its place in the
// list.
Variables fixture() {
    Variables vars;
    vars.collections.push_back(theme_collection());
    auto add = [&](std::string id, std::string name, VariableType type, VariableValue light) {
        vars.variables.push_back(
            make_variable(std::move(id), std::move(name), kTheme, type, {{kLight, std::move(light)}}));
    };
    add("VariableID:1", "Brand", VariableType::color, ColorValue{{1, 0, 0, 1}});
    add("VariableID:2", "Brand colour", VariableType::color, ColorValue{{0, 0, 1, 1}});
    add("VariableID:3", "x", VariableType::number, NumberValue{2});
    add("VariableID:4", "not ready", VariableType::boolean, BooleanValue{true});
    add("VariableID:5", "label", VariableType::string, StringValue{"Hi"});
    add("VariableID:6", "2x", VariableType::number, NumberValue{4});
    return vars;
}

// A failed parse is recorded with its message and an empty Expr is returned, so the caller's
// comparison goes on without reading a result that holds an error.
Expr parsed(std::string_view text, const Variables& vars = fixture()) {
    auto result = parse_expr(text, vars);
    EXPECT_TRUE(result) << text << ": " << (result ? "" : result.error().message);
    return result ? *result : Expr{};
}

TEST(ExprParse, ErrorTable) {
    struct Case {
        std::string text;
        std::string message;
        std::size_t position;
    };
    // An unclosed quote or brace is reported where it opens, a missing ) or ] where the text ends.
    // A ) that stands where a value is due gets the short message, one after a complete expression
    // the longer one. The 4001 digits would also overflow as a number, so that row shows the
    // length being checked first. In "-1E999" the minus is not part of the reported number, hence
    // position 1, and the number is quoted in lower case.
    const std::vector<Case> cases = {
        {"", "Type an expression", 0},
        {" \u3000\t", "Type an expression", 0},
        {std::string(4001, '1'), "Keep expressions under 4000 characters", 0},
        {"1 +", "Something is missing at the end", 3},
        {"(1 + 2", "Add a closing )", 6},
        {"1 + 2)", "Unexpected ): there's no ( to close", 5},
        {"2 3", "Add an operator before `3`", 2},
        {"1 ;", "Unexpected ;", 2},
        {"\u00e9\u00e9 + ;", "No variable `\u00e9\u00e9`", 0},
        {"x \u00e9", "Add an operator before `\u00e9`", 2},
        {"2e", "Add an operator before `e`", 1},
        {"x + 1 \u2192", "Unexpected \u2192", 6},
        {"x < 1 < 2", "Compare two values at a time: join comparisons with `and` or `or`", 6},
        {"x == 1 < 2", "Compare two values at a time: join comparisons with `and` or `or`", 7},
        {"x == 1 != 2", "Compare two values at a time: join comparisons with `and` or `or`", 7},
        {"{Brand} colour", "Add an operator before `colour`", 8},
        {"#ab", "`#ab` isn't a colour (use #RRGGBB)", 0},
        {"1 + #abcde", "`#abcde` isn't a colour (use #RRGGBB)", 4},
        {"#", "`#` isn't a colour (use #RRGGBB)", 0},
        {"1e999", "`1e999` isn't a number", 0},
        {"1.2.3", "`1.2.3` isn't a number", 0},
        {"2 * .", "`.` isn't a number", 4},
        {"-1E999", "`1e999` isn't a number", 1},
        {"'abc", "Close the text with '", 0},
        {"1 + \"ab\\", "Close the text with \"", 4},
        {"{nope}", "No variable `nope`", 0},
        {"1 + {Brand", "Add a closing }", 4},
        {")", "Unexpected )", 0},
        {"nope", "No variable `nope`", 0},
        {"mode(Nope)", "No variable collection `Nope`", 0},
        {"mode(Theme", "Add a closing )", 10},
        {"mode( )", "Name a collection between the brackets", 6},
        {"x[Sepia]", "Theme has no mode `Sepia`", 2},
        {"x[ {} ]", "Name a mode between the brackets", 3},
        {"x['Dark' ", "Add a closing ]", 9},
        {"x[Dark", "Add a closing ]", 6},
    };
    const Variables vars = fixture();
    for (const Case& c : cases) {
        auto result = parse_expr(c.text, vars);
        ASSERT_FALSE(result) << c.text;
        EXPECT_EQ(result.error().message, c.message) << c.text;
        EXPECT_EQ(result.error().position, c.position) << c.text;
    }
}

TEST(ExprParse, ModeOfAVariableWithoutCollection) {
    Variables vars = fixture();
    // Index 2 is x, the third variable the fixture adds. With a collection id that matches nothing
    // there is no collection name to put in the message, so the general wording is expected.
    vars.variables.mutate_nth(2)->collection = "gone";
    auto result = parse_expr("x [Dark]", vars);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "The variable's collection has no mode `Dark`");
    EXPECT_EQ(result.error().position, 3u);
}

TEST(ExprParse, PrecedenceAndChains) {
    // A run of one operator becomes a single node with all its operands. A change of operator at
    // the same level closes that node and makes it the first operand of the next, so 1 - 2 + 3 is
    // add(subtract(1, 2), 3).
    EXPECT_EQ(parsed("1 - 2 - 3"), op(ExprOp::subtract, {num(1), num(2), num(3)}));
    EXPECT_EQ(parsed("1 - 2 + 3"), op(ExprOp::add, {op(ExprOp::subtract, {num(1), num(2)}), num(3)}));
    EXPECT_EQ(parsed("1 + 2 - 3 + 4"),
              op(ExprOp::add, {op(ExprOp::subtract, {op(ExprOp::add, {num(1), num(2)}), num(3)}), num(4)}));
    EXPECT_EQ(parsed("(1 + 2) + 3"), op(ExprOp::add, {op(ExprOp::add, {num(1), num(2)}), num(3)}));
    EXPECT_EQ(parsed("1 + 2 * 3 * x"),
              op(ExprOp::add, {num(1), op(ExprOp::multiply, {num(2), num(3), ref("VariableID:3")})}));
    // A minus before a number literal is folded into it, with or without a space. Before a name, a
    // bracket or another minus it stays a negate node, so --5 is negate(-5).
    EXPECT_EQ(parsed("-2 * 3"), op(ExprOp::multiply, {num(-2), num(3)}));
    EXPECT_EQ(parsed("- 5"), num(-5));
    EXPECT_EQ(parsed("-.5e+1"), num(-5));
    EXPECT_EQ(parsed("-x"), op(ExprOp::negate, {ref("VariableID:3")}));
    EXPECT_EQ(parsed("-(5)"), op(ExprOp::negate, {num(5)}));
    EXPECT_EQ(parsed("--5"), op(ExprOp::negate, {num(-5)}));
    // not binds looser than a comparison, so it takes the whole of x == 1.
    EXPECT_EQ(parsed("not x == 1"), op(ExprOp::not_, {op(ExprOp::equals, {ref("VariableID:3"), num(1)})}));
    EXPECT_EQ(parsed("!!true"), op(ExprOp::not_, {op(ExprOp::not_, {Expr{ValueExpr{BooleanValue{true}}}})}));
    // = and == mean the same and may be chained. Mixing them with != or < in one chain is an
    // error, as the error table shows.
    EXPECT_EQ(parsed("x == 1 = 2 == 3"), op(ExprOp::equals, {ref("VariableID:3"), num(1), num(2), num(3)}));
    EXPECT_EQ(parsed("1 != 2 != 3"), op(ExprOp::notEqual, {num(1), num(2), num(3)}));
    EXPECT_EQ(parsed("1 <= 2"), op(ExprOp::lessOrEqual, {num(1), num(2)}));
    EXPECT_EQ(parsed("1>=2"), op(ExprOp::greaterOrEqual, {num(1), num(2)}));
    const Expr t{ValueExpr{BooleanValue{true}}}, f{ValueExpr{BooleanValue{false}}};
    EXPECT_EQ(parsed("true or false || true and false && true"),
              op(ExprOp::or_, {t, f, op(ExprOp::and_, {t, f, t})}));
}

TEST(ExprParse, KeywordsIgnoreCaseAndNeedABoundary) {
    const Expr t{ValueExpr{BooleanValue{true}}}, f{ValueExpr{BooleanValue{false}}};
    EXPECT_EQ(parsed("TRUE Or FALSE AND True"), op(ExprOp::or_, {t, op(ExprOp::and_, {f, t})}));
    EXPECT_EQ(parsed("NOT(false)"), op(ExprOp::not_, {f}));
    auto andy = parse_expr("true andy", fixture());
    ASSERT_FALSE(andy);
    EXPECT_EQ(andy.error().message, "Add an operator before `andy`");
    // A dotted capital I lower-cases to two characters and is no "i"; nothing maps onto a keyword but ASCII.
    EXPECT_FALSE(parse_expr("true \u0130or false", fixture()));
}

TEST(ExprParse, ReferencesByNameAndId) {
    const Variables vars = fixture();
    // The longest matching name wins; otherwise this would be Brand followed by a stray word.
    EXPECT_EQ(parsed("Brand colour"), ref("VariableID:2"));
    EXPECT_EQ(parsed("Brand"), ref("VariableID:1"));
    EXPECT_EQ(parsed("{ Brand colour }"), ref("VariableID:2"));
    EXPECT_EQ(parsed("VariableID:5 + label"), op(ExprOp::add, {ref("VariableID:5"), ref("VariableID:5")}));
    EXPECT_EQ(parsed("not ready"), ref("VariableID:4"));
    EXPECT_EQ(parsed("!not ready"), op(ExprOp::not_, {ref("VariableID:4")}));
    EXPECT_EQ(parsed("{2x} * 2"), op(ExprOp::multiply, {ref("VariableID:6"), num(2)}));
    // A name must end at a word boundary: "xy" is no reference to x.
    auto xy = parse_expr("xy", vars);
    ASSERT_FALSE(xy);
    EXPECT_EQ(xy.error().message, "No variable `xy`");

    // The mode may be given by name, by id, in braces or in quotes; the tree holds the same mode
    // value whichever form is used.
    EXPECT_EQ(parsed("x [ Dark ]"), in_mode("VariableID:3", kDark));
    EXPECT_EQ(parsed("x[VariableCollectionId:1/mode1]"), in_mode("VariableID:3", kLight));
    EXPECT_EQ(parsed("x[{Dark}]"), in_mode("VariableID:3", kDark));
    EXPECT_EQ(parsed("{x}[\"Dark\"]"), in_mode("VariableID:3", kDark));
    EXPECT_EQ(parsed("mode(Theme)"), Expr{ModeExpr{"VariableCollectionId:1"}});
    EXPECT_EQ(parsed("MODE ( 'Theme' ) + \"\""),
              op(ExprOp::add, {Expr{ModeExpr{"VariableCollectionId:1"}}, Expr{ValueExpr{StringValue{""}}}}));
}

TEST(ExprParse, NamesBeforeKeywordsButNotBeforeMode) {
    Variables vars = fixture();
    vars.variables.push_back(
        make_variable("VariableID:8", "true", "VariableCollectionId:1", VariableType::number));
    vars.variables.push_back(
        make_variable("VariableID:9", "mode", "VariableCollectionId:1", VariableType::number));
    // A variable named like a keyword hides it, but mode followed by a bracket stays the
    // collection form, as the last check shows.
    EXPECT_EQ(parsed("true", vars), ref("VariableID:8"));
    EXPECT_EQ(parsed("mode + 1", vars), op(ExprOp::add, {ref("VariableID:9"), num(1)}));
    EXPECT_EQ(parsed("mode(Theme)", vars), Expr{ModeExpr{"VariableCollectionId:1"}});
}

// Among names of equal length list order decides, whether the text is a name or an id.
TEST(ExprParse, EqualLengthsKeepListOrder) {
    Variables vars = fixture();
    std::vector<Variable> list = vars.variables.to_vector();
    // VariableID:20 is named after the id of VariableID:21, so the text fits both at the same
    // length. The list goes through a plain vector because the newcomer must come first, and
    // push_back would put it last.
    list.insert(list.begin(), make_variable("VariableID:20", "VariableID:21", "VariableCollectionId:1",
                                            VariableType::number));
    vars.variables = list;
    vars.variables.push_back(
        make_variable("VariableID:21", "other", "VariableCollectionId:1", VariableType::number));
    EXPECT_EQ(parsed("VariableID:21", vars), ref("VariableID:20"));
    EXPECT_EQ(parsed("{VariableID:21}", vars), ref("VariableID:20"));
    EXPECT_EQ(parsed("other", vars), ref("VariableID:21"));
}

TEST(ExprParse, Literals) {
    EXPECT_EQ(parsed("'it\\'s\\n\\\\'"), Expr{ValueExpr{StringValue{"it's\n\\"}}});
    EXPECT_EQ(parsed("\"a'b\""), Expr{ValueExpr{StringValue{"a'b"}}});
    for (const char* colour : {"#abc", "#abcd", "#aabbcc", "#aabbccdd"}) {
        const Expr e = parsed(colour);
        ASSERT_TRUE(std::holds_alternative<ValueExpr>(e.kind)) << colour;
        EXPECT_TRUE(std::holds_alternative<ColorValue>(std::get<ValueExpr>(e.kind).value)) << colour;
    }
    // The extra brackets are needed because the macro would split its arguments at the commas
    // inside the braces.
    EXPECT_EQ(parsed("#FF0000"), (Expr{ValueExpr{ColorValue{{1, 0, 0, 1}}}}));
    EXPECT_EQ(parsed("1.5E2"), num(150));
    EXPECT_EQ(parsed(".25"), num(0.25));
    EXPECT_EQ(parsed("3."), num(3));
}

// Error positions count characters, not bytes.
TEST(ExprParse, PositionsCountCharacters) {
    // The quotes are characters 0 and 4, so ) is character 8; counted in UTF-8 bytes it would be
    // 11.
    auto result = parse_expr("'\u00e9\u00e9\u00e9' + )", fixture());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "Unexpected )");
    EXPECT_EQ(result.error().position, 8u);
    std::string long_text = "'";
    for (int i = 0; i < 3998; ++i)
        long_text += "\u00e9";
    long_text += "'";
    EXPECT_TRUE(parse_expr(long_text, fixture()));  // 4000 characters, far more bytes
}

// nested(2, "1") gives ((1)). pairs must not be negative, as it becomes the length of a string.
std::string nested(int pairs, std::string_view inner) {
    return std::string(pairs, '(') + std::string(inner) + std::string(pairs, ')');
}

TEST(ExprParse, NestingLimit) {
    const Variables vars = fixture();
    // 31 pairs are the most that parse, and they leave no trace in the tree. With 32 the error
    // points at character 32, the value inside, because the brackets fill 0 to 31.
    EXPECT_EQ(parsed(nested(31, "1")), num(1));
    auto deep = parse_expr(nested(32, "1"), vars);
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().message, "The expression is nested too deeply");
    EXPECT_EQ(deep.error().position, 32u);

    // Runs of prefix operators are bounded too.
    EXPECT_TRUE(parse_expr(std::string(200, '-') + "x", vars));
    auto minus = parse_expr(std::string(300, '-') + "x", vars);
    ASSERT_FALSE(minus);
    EXPECT_EQ(minus.error().message, "The expression is nested too deeply");
    auto nots = parse_expr(std::string(300, '!') + "true", vars);
    ASSERT_FALSE(nots);
    EXPECT_EQ(nots.error().message, "The expression is nested too deeply");
}

}  // namespace
}  // namespace brendosta::model

// Display text reads back: for expressions the checker accepts, parse_expr of expr_to_text gives the same
// expression, whatever the variables are called.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "model/expr.h"
#include "model/tests/expr_fixture.h"
#include "model/tests/variables_fixture.h"

namespace brendosta::model {
namespace {

// Names chosen to collide with the language: keywords in several letter cases, names with spaces that
// extend other names, names that begin with keywords.
Variables awkward_names() {
    Variables vars;
    vars.collections.push_back(theme_collection());
    struct Named {
        const char* name;
        VariableType type;
    };
    const Named named[] = {
        {"true", VariableType::number},   {"TRUE", VariableType::string},
        {"False", VariableType::boolean}, {"not", VariableType::boolean},
        {"NOT", VariableType::number},    {"and", VariableType::boolean},
        {"or", VariableType::boolean},    {"x", VariableType::number},
        {"x y", VariableType::number},    {"on", VariableType::boolean},
        {"on or", VariableType::number},  {"true story", VariableType::string},
        {"label", VariableType::string},  {"ink", VariableType::color},
        {"2x", VariableType::number},     {"a(b", VariableType::number},
        {"mode", VariableType::string},   {"not ready", VariableType::boolean},
        {"tRUE", VariableType::boolean},  {"truE", VariableType::boolean},
    };
    int i = 0;
    for (const Named& n : named)
        vars.variables.push_back(
            make_variable("VariableID:" + std::to_string(++i), n.name, kTheme, n.type, {}));
    return vars;
}

Expr boolean(bool b) {
    return Expr{ValueExpr{BooleanValue{b}}};
}

// What parse_expr makes of the display of `e`: the display writes an operator over one operand as that
// operand, and a negated literal that is not negative as the negative literal.
Expr read_form(const Expr& e) {
    const auto* o = std::get_if<OpExpr>(&e.kind);
    if (!o) return e;
    std::vector<Expr> args;
    for (const Expr& a : o->args)
        args.push_back(read_form(a));
    const bool list = o->op == ExprOp::add || o->op == ExprOp::subtract || o->op == ExprOp::multiply ||
                      o->op == ExprOp::divide || o->op == ExprOp::and_ || o->op == ExprOp::or_;
    if (list && args.size() == 1) return args[0];
    if (o->op == ExprOp::negate && args.size() == 1) {
        if (const auto* v = std::get_if<ValueExpr>(&args[0].kind)) {
            // "-" then a digit reads as one literal; "--5" stays a negation of -5.
            const auto* n = std::get_if<NumberValue>(&v->value);
            if (n && !std::signbit(n->value)) return num(-n->value);
        }
    }
    return op(o->op, std::move(args));
}

// The tree written out, for failure messages.
std::string dump(const Expr& e) {
    if (const auto* o = std::get_if<OpExpr>(&e.kind)) {
        std::string out = std::string(kExprOpNames[static_cast<std::size_t>(o->op)]) + "(";
        for (std::size_t i = 0; i < o->args.size(); ++i)
            out += (i ? ", " : "") + dump(o->args[i]);
        return out + ")";
    }
    return expr_to_text(e, Variables{});
}

class Generator {
  public:
    Generator(const Variables& vars, unsigned seed) : vars_(vars), rng_(seed) {}

    // A tree of at most about 48 nodes, at most 32 deep.
    Expr any(int depth) {
        nodes_ = 0;
        return node(depth);
    }

  private:
    Expr node(int depth) {
        if (depth >= 32 || ++nodes_ > 48 || pick(3) == 0) return leaf();
        static constexpr ExprOp kOps[] = {
            ExprOp::add,      ExprOp::subtract, ExprOp::multiply,    ExprOp::divide,  ExprOp::equals,
            ExprOp::notEqual, ExprOp::less,     ExprOp::lessOrEqual, ExprOp::greater, ExprOp::greaterOrEqual,
            ExprOp::and_,     ExprOp::or_,      ExprOp::not_,        ExprOp::negate};
        const ExprOp o = kOps[pick(std::size(kOps))];
        const bool unary = o == ExprOp::not_ || o == ExprOp::negate;
        // Runs of `not` and of `-` are the deep cases: favour them.
        if (unary) {
            Expr inner = pick(2) == 0 ? node(depth + 1) : op(o, {node(depth + 2)});
            return op(o, {std::move(inner)});
        }
        std::vector<Expr> args;
        const std::size_t n = 1 + pick(3);
        for (std::size_t i = 0; i < n; ++i)
            args.push_back(node(depth + 1));
        return op(o, std::move(args));
    }

    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

    Expr leaf() {
        switch (pick(6)) {
            case 0: {
                const double magnitudes[] = {0, 1, 0.5, 1e-7, 123456.789, 1e21, 3};
                return num((pick(2) ? -1 : 1) * magnitudes[pick(std::size(magnitudes))]);
            }
            case 1: {
                const char* texts[] = {"", "a\"b", "back\\slash", "line\nfeed", "\u00e9t\u00e9", "'", "true"};
                return Expr{ValueExpr{StringValue{texts[pick(std::size(texts))]}}};
            }
            case 2:
                return boolean(pick(2) == 0);
            case 3: {
                auto c = [&] { return static_cast<float>(pick(256)) / 255.0f; };
                return Expr{ValueExpr{ColorValue{{c(), c(), c(), pick(2) ? 1.0f : c()}}}};
            }
            case 4:
                return Expr{ModeExpr{kTheme}};
            default: {
                const Variable& v = vars_.variables.nth(pick(vars_.variables.size()));
                if (pick(4) == 0) return in_mode(v.id, pick(2) ? kLight : kDark);
                return ref(v.id);
            }
        }
    }

    const Variables& vars_;
    std::mt19937 rng_;
    int nodes_ = 0;
};

TEST(ExprDisplay, AcceptedExpressionsReadBack) {
    const Variables vars = awkward_names();
    Generator gen(vars, 20261219);
    int accepted = 0;
    for (int i = 0; i < 40000 && accepted < 3000; ++i) {
        const Expr e = gen.any(0);
        if (!expr_type(e, vars)) continue;
        const std::string text = expr_to_text(e, vars);
        if (text.size() > kExprMaxChars) continue;  // beyond what may be typed
        ++accepted;
        auto back = parse_expr(text, vars);
        ASSERT_TRUE(back) << text << ": " << back.error().message;
        ASSERT_EQ(*back, read_form(e)) << text << "\n" << dump(*back) << "\n" << dump(read_form(e));
    }
    EXPECT_GE(accepted, 1000);
}

TEST(ExprDisplay, KeywordsAvoidNamesSpelledTheSame) {
    const Variables vars = awkward_names();
    // "true", "TRUE", "tRUE" and "truE" are names: the literal takes the first free letter case.
    EXPECT_EQ(expr_to_text(boolean(true), vars), "True");
    EXPECT_EQ(expr_to_text(boolean(false), vars), "false");
    EXPECT_EQ(expr_to_text(op(ExprOp::not_, {boolean(false)}), vars), "Not false");
    // No name in the way: the usual spelling.
    EXPECT_EQ(expr_to_text(op(ExprOp::not_, {boolean(true)}), Variables{}), "not true");
    // "x" is followed by " y" in the display, where the longer name "x y" would read on: braces.
    EXPECT_EQ(expr_to_text(op(ExprOp::add, {ref("VariableID:8"), ref("VariableID:9")}), vars), "{x} + x y");
}

TEST(ExprDisplay, RunsOfNotStayShallow) {
    const Variables vars;
    // Twenty-nine `!` before true type-check; their display must read back instead of being refused as
    // nested too deeply.
    auto checked = parse_expr(std::string(29, '!') + "true", vars);
    ASSERT_TRUE(checked);
    ASSERT_TRUE(expr_type(*checked, vars));
    const std::string text = expr_to_text(*checked, vars);
    EXPECT_EQ(text.find('('), std::string::npos) << text;
    auto back = parse_expr(text, vars);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, *checked);
    // Under `and` and `or` no parentheses either; under a comparison they keep the meaning.
    const Expr n = op(ExprOp::not_, {boolean(true)});
    EXPECT_EQ(expr_to_text(op(ExprOp::and_, {n, op(ExprOp::or_, {n, n})}), vars),
              "not true and (not true or not true)");
    EXPECT_EQ(expr_to_text(op(ExprOp::equals, {n, boolean(false)}), vars), "(not true) == false");
}

TEST(ExprDisplay, AlternatingChainsStayShallow) {
    // "1 - 2 + 3 - 4 ..." reads as a tree as deep as the run is long; its display must not wrap each level
    // in parentheses, which would not read back within the nesting bound.
    const Variables vars;
    std::string text = "not (1";
    for (int i = 0; i < 26; ++i)
        text += i % 2 ? " + 2" : " - 3";
    text += " * 2 / 4 * 1 > 0)";
    auto e = parse_expr(text, vars);
    ASSERT_TRUE(e) << e.error().message;
    ASSERT_TRUE(expr_type(*e, vars));
    const std::string shown = expr_to_text(*e, vars);
    auto back = parse_expr(shown, vars);
    ASSERT_TRUE(back) << shown << ": " << back.error().message;
    EXPECT_EQ(*back, *e);
    EXPECT_EQ(expr_to_text(op(ExprOp::add, {op(ExprOp::subtract, {num(1), num(2)}), num(3)}), vars),
              "1 - 2 + 3");
    // The same operator, or a right operand, keeps its parentheses.
    EXPECT_EQ(expr_to_text(op(ExprOp::add, {op(ExprOp::add, {num(1), num(2)}), num(3)}), vars),
              "(1 + 2) + 3");
    EXPECT_EQ(expr_to_text(op(ExprOp::subtract, {num(1), op(ExprOp::add, {num(2), num(3)})}), vars),
              "1 - (2 + 3)");
}

}  // namespace
}  // namespace brendosta::model

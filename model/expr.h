#pragma once
// Variable expressions: literals, variable references and operators, with the text language's parser,
// the type checker, the evaluator, the display text and the list of referenced variables.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "model/variables.h"

namespace brendosta::model {

enum class ExprOp {
    add,
    subtract,
    multiply,
    divide,
    equals,
    notEqual,
    less,
    lessOrEqual,
    greater,
    greaterOrEqual,
    and_,
    or_,
    not_,
    negate,
};
inline constexpr std::array<std::string_view, 14> kExprOpNames = {
    "add",         "subtract", "multiply",       "divide", "equals", "notEqual", "less",
    "lessOrEqual", "greater",  "greaterOrEqual", "and",    "or",     "not",      "negate",
};
inline constexpr std::array<std::string_view, 14> kExprOpSymbols = {
    "+", "-", "*", "/", "==", "!=", "<", "<=", ">", ">=", "and", "or", "not", "-",
};

struct Expr;

// A literal, or an alias: a reference to a variable.
struct ValueExpr {
    VariableValue value;
    bool operator==(const ValueExpr&) const = default;
};
struct OpExpr {
    ExprOp op = ExprOp::add;
    std::vector<Expr> args;
    bool operator==(const OpExpr&) const;
};
// The name of the mode chosen for a collection (by id or name).
struct ModeExpr {
    std::string collection;
    bool operator==(const ModeExpr&) const = default;
};
// A variable's value in one mode of its collection (each by id or name).
struct InModeExpr {
    std::string variable;
    std::string mode;
    bool operator==(const InModeExpr&) const = default;
};

struct Expr {
    std::variant<ValueExpr, OpExpr, ModeExpr, InModeExpr> kind;
    bool operator==(const Expr&) const = default;
};

struct ExprParseError {
    std::string message;
    std::size_t position = 0;  // in characters
    bool operator==(const ExprParseError&) const = default;
};

inline constexpr std::size_t kExprMaxChars = 4000;
inline constexpr std::size_t kExprMaxJoinedChars = 10000;
inline constexpr int kExprMaxDepth = 32;  // checker, evaluator and display text

// References are resolved to ids while parsing.
base::Result<Expr, ExprParseError> parse_expr(std::string_view text, const Variables& vars);
base::Result<VariableType> expr_type(const Expr& expr, const Variables& vars);
base::Result<void> check_expr_for(const Expr& expr, const Variables& vars, VariableType expected);
base::Result<void> check_condition(const Expr& expr, const Variables& vars);
// Never an alias; none on any failure.
std::optional<VariableValue> eval_expr(const Expr& expr, const Variables& vars, const ChosenModes& modes);
// Text that parse_expr reads back to an expression of the same meaning.
std::string expr_to_text(const Expr& expr, const Variables& vars);
// In order of appearance, duplicates kept.
std::vector<std::string> expr_variable_refs(const Expr& expr);

}  // namespace brendosta::model

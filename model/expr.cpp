// Expression records, the type checker, the evaluator and the list of referenced variables.

#include "model/expr.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/unicode.h"

namespace brendosta::model {

namespace {

std::string_view type_name(VariableType type) {
    return kVariableTypeMessageNames[static_cast<std::size_t>(type)];
}

std::string_view symbol(ExprOp op) {
    // Indexed by the enum value, so kExprOpSymbols must keep the order of ExprOp.
    return kExprOpSymbols[static_cast<std::size_t>(op)];
}

// Returns the bare error wrapper so that the same helper serves functions returning a type and
// functions returning void.
tl::unexpected<std::string> failure(std::string message) {
    return tl::unexpected(std::move(message));
}

// Declared ahead because type_of and type_of_op call each other, once per level of nesting.
base::Result<VariableType> type_of(const Expr& expr, const Variables& vars, int depth);

base::Result<VariableType> type_of_value(const VariableValue& value, const Variables& vars) {
    // The cases follow the variant's alternative order: colour, number, string, boolean, then
    // alias. Changing that order means changing each switch on index() here and in the evaluator.
    switch (value.index()) {
        case 0:
            return VariableType::color;
        case 1:
            if (!std::isfinite(std::get<NumberValue>(value).value)) return failure("Numbers must be finite");
            return VariableType::number;
        case 2:
            return VariableType::string;
        case 3:
            return VariableType::boolean;
        default: {
            const std::string& text = std::get<AliasValue>(value).value;
            const Variable* variable = variable_by_id_or_name(vars, text);
            if (!variable) return failure(fmt::format("No variable `{}`", text));
            // A reference takes the variable's resolved type, so checking an expression needs no
            // chosen modes and computes no value.
            return variable->resolved_type;
        }
    }
}

// Types all operands before looking at the operator, so an error inside an operand is reported
// ahead of one about the operator itself, and the leftmost failing operand wins.
base::Result<VariableType> type_of_op(const OpExpr& op, const Variables& vars, int depth) {
    std::vector<VariableType> types;
    types.reserve(op.args.size());
    for (const Expr& arg : op.args) {
        auto type = type_of(arg, vars, depth + 1);
        if (!type) return type;
        types.push_back(*type);
    }
    auto count = [&](VariableType t) { return std::count(types.begin(), types.end(), t); };
    const auto n = static_cast<std::ptrdiff_t>(types.size());
    // At least one operand is required; otherwise an empty list would pass, since zero numbers out
    // of zero operands also match.
    const bool all_numbers = n >= 1 && count(VariableType::number) == n;
    switch (op.op) {
        case ExprOp::add:
            // One text operand turns the whole sum into a join, in which numbers and booleans are
            // allowed. Colours are refused here because the evaluator gives no value for them in a
            // join.
            if (count(VariableType::string) > 0) {
                if (count(VariableType::color) > 0) return failure("Colours can't be joined to text");
                return VariableType::string;
            }
            if (all_numbers) return VariableType::number;
            return failure("`+` adds numbers or joins text");
        case ExprOp::subtract:
        case ExprOp::multiply:
        case ExprOp::divide:
            if (all_numbers) return VariableType::number;
            return failure(fmt::format("`{}` needs numbers", symbol(op.op)));
        case ExprOp::equals:
        case ExprOp::notEqual:
            if (n < 2) return failure(fmt::format("`{}` compares two values", symbol(op.op)));
            // Each operand is compared with the first, which is enough to prove that all types
            // match. Number against text is an error here rather than simply unequal.
            for (VariableType t : types)
                if (t != types[0])
                    return failure(
                        fmt::format("Can't compare {} with {}", type_name(types[0]), type_name(t)));
            return VariableType::boolean;
        case ExprOp::less:
        case ExprOp::lessOrEqual:
        case ExprOp::greater:
        case ExprOp::greaterOrEqual:
            // Ordering takes exactly two operands, unlike equality, which takes two or more.
            // Colours and booleans have no order.
            if (n == 2 && types[0] == types[1] &&
                (types[0] == VariableType::number || types[0] == VariableType::string))
                return VariableType::boolean;
            return failure(fmt::format("`{}` compares two numbers or two texts", symbol(op.op)));
        case ExprOp::and_:
        case ExprOp::or_:
            if (n >= 1 && count(VariableType::boolean) == n) return VariableType::boolean;
            return failure(fmt::format("`{}` needs true or false on both sides", symbol(op.op)));
        case ExprOp::not_:
            if (n == 1 && types[0] == VariableType::boolean) return VariableType::boolean;
            return failure("`not` needs true or false");
        case ExprOp::negate:
            // The operand's type is kept, so a negated boolean is still a boolean; the evaluator
            // flips it just as `not` does.
            if (n == 1 && (types[0] == VariableType::number || types[0] == VariableType::boolean))
                return types[0];
            return failure("`-` needs a number");
    }
    return failure("`-` needs a number");
}

base::Result<VariableType> type_of(const Expr& expr, const Variables& vars, int depth) {
    // The root is at depth 0, so an operand at depth 32 is still accepted and one at depth 33 is
    // refused. The evaluator applies the same limit, which also bounds the recursion.
    if (depth > kExprMaxDepth) return failure("The expression is nested too deeply");
    switch (expr.kind.index()) {
        case 0:
            return type_of_value(std::get<ValueExpr>(expr.kind).value, vars);
        case 1:
            return type_of_op(std::get<OpExpr>(expr.kind), vars, depth);
        case 2: {
            const std::string& name = std::get<ModeExpr>(expr.kind).collection;
            if (!collection_by_id_or_name(vars, name))
                return failure(fmt::format("No variable collection `{}`", name));
            // The result is text because evaluation yields the name of the chosen mode.
            return VariableType::string;
        }
        default: {
            const auto& in_mode = std::get<InModeExpr>(expr.kind);
            const Variable* variable = variable_by_id_or_name(vars, in_mode.variable);
            if (!variable) return failure(fmt::format("No variable `{}`", in_mode.variable));
            // The mode is looked up in the variable's own collection, so the same mode name in
            // another collection doesn't count. The lookups run variable, collection, mode, since
            // each needs the one before it.
            const Collection* collection = collection_by_id_or_name(vars, variable->collection);
            if (!collection) return failure(fmt::format("No variable collection `{}`", variable->collection));
            if (!mode_by_id_or_name(*collection, in_mode.mode))
                return failure(fmt::format("{} has no mode `{}`", collection->name, in_mode.mode));
            return variable->resolved_type;
        }
    }
}

// Numbers within a billionth of the larger magnitude (at least 1) are equal; colours by their 8-bit form.
bool values_equal(const VariableValue& x, const VariableValue& y) {
    // Values of different kinds are unequal without any conversion, so the number 1 doesn't equal
    // the text "1".
    if (x.index() != y.index()) return false;
    switch (x.index()) {
        case 0:
            return color_to_rgba8(std::get<ColorValue>(x).value) ==
                   color_to_rgba8(std::get<ColorValue>(y).value);
        case 1: {
            const double a = std::get<NumberValue>(x).value;
            const double b = std::get<NumberValue>(y).value;
            // With a floor of 1 the tolerance never drops below 1e-9, so 0.1 + 0.2 equals 0.3. For
            // large values it grows: 2000000000 and 2000000001 are equal, as the allowed gap is
            // about 2. NaN fails the test.
            return std::fabs(a - b) <= std::max({1.0, std::fabs(a), std::fabs(b)}) * 1e-9;
        }
        case 2:
            return std::get<StringValue>(x).value == std::get<StringValue>(y).value;
        case 3:
            return std::get<BooleanValue>(x).value == std::get<BooleanValue>(y).value;
        default:
            // Aliases are never equal, not even to themselves; they have to be resolved before
            // comparing.
            return false;
    }
}

// Appends at most `room` characters of `text`, lowering `room` by what was taken.
void append_limited(std::string& out, std::string_view text, std::size_t& room) {
    if (room == 0) return;
    const std::string_view part = base::char_substr(text, 0, room);
    // Subtracts what was really taken, which is less than the room when the text is short, so the
    // room can't wrap below zero.
    room -= base::char_count(part);
    out += part;
}

std::optional<VariableValue> number_result(double value) {
    // Overflow ends here: 1e308 * 10 is infinite and becomes no value, so arithmetic never hands
    // infinity or NaN to an outer operator.
    if (!std::isfinite(value)) return std::nullopt;
    return NumberValue{value};
}

// The payloads of `values` when there is at least one and every one is a `Kind`.
template <class Kind>
std::optional<std::vector<decltype(Kind::value)>> payloads_of(const std::vector<VariableValue>& values) {
    // Refusing an empty list lets callers read the first element without a check of their own.
    if (values.empty()) return std::nullopt;
    std::vector<decltype(Kind::value)> out;
    out.reserve(values.size());
    for (const VariableValue& v : values) {
        const auto* x = std::get_if<Kind>(&v);
        if (!x) return std::nullopt;
        out.push_back(x->value);
    }
    return out;
}

std::optional<VariableValue> eval(const Expr& expr, const Variables& vars, const ChosenModes& modes,
                                  int depth);

// Evaluates every operand first, then applies the operator to the finished values. It repeats the
// operand checks of type_of_op, so an expression that was never type-checked gives no value
// instead of a bad variant access.
std::optional<VariableValue> eval_op(const OpExpr& op, const Variables& vars, const ChosenModes& modes,
                                     int depth) {
    std::vector<VariableValue> values;
    values.reserve(op.args.size());
    for (const Expr& arg : op.args) {
        auto value = eval(arg, vars, modes, depth + 1);
        // There is no short circuit: an `or` with one true operand still gives no value when
        // another operand fails.
        if (!value) return std::nullopt;
        values.push_back(std::move(*value));
    }
    const std::size_t n = values.size();

    switch (op.op) {
        case ExprOp::add: {
            // Index 2 is text. The test looks at all operands before anything is added, so numbers
            // standing before the text in the same list are joined one by one rather than summed
            // first.
            const bool joins = std::any_of(values.begin(), values.end(),
                                           [](const VariableValue& v) { return v.index() == 2; });
            if (joins) {
                std::string out;
                // One allowance is shared by all pieces. Once it is used up, later pieces are cut
                // and the join still succeeds, but a colour among them still makes the result
                // empty.
                std::size_t room = kExprMaxJoinedChars;
                for (const VariableValue& v : values) {
                    if (v.index() == 0) return std::nullopt;
                    if (const auto* text = std::get_if<StringValue>(&v)) {
                        append_limited(out, text->value, room);
                    } else {
                        append_limited(out, format_variable_value(v), room);
                    }
                }
                return StringValue{std::move(out)};
            }
            double sum = 0;
            for (const VariableValue& v : values) {
                const auto* number = std::get_if<NumberValue>(&v);
                if (!number) return std::nullopt;
                sum += number->value;
            }
            return number_result(sum);
        }
        case ExprOp::subtract:
        case ExprOp::multiply:
        case ExprOp::divide: {
            const auto xs = payloads_of<NumberValue>(values);
            if (!xs) return std::nullopt;
            // Works from left to right starting with the first operand: 10, 3, 2 under subtract
            // gives 5. A single operand is returned unchanged.
            double result = (*xs)[0];
            for (std::size_t i = 1; i < xs->size(); ++i) {
                const double x = (*xs)[i];
                if (op.op == ExprOp::subtract) {
                    result -= x;
                } else if (op.op == ExprOp::multiply) {
                    result *= x;
                } else {
                    // A zero divisor, negative zero included, gives no value. Without this test 0
                    // / 0 or 1 / 0 would be caught only at the end, and 1 / 0 as a later divisor
                    // would turn into an ordinary 0.
                    if (x == 0) return std::nullopt;
                    result /= x;
                }
            }
            return number_result(result);
        }
        case ExprOp::equals:
        case ExprOp::notEqual: {
            if (n < 2) return std::nullopt;
            bool all_equal = true;
            for (std::size_t i = 1; i < n && all_equal; ++i)
                all_equal = values_equal(values[0], values[i]);
            // With more than two operands notEqual means "not all the same": 1, 1, 2 gives true.
            return BooleanValue{op.op == ExprOp::equals ? all_equal : !all_equal};
        }
        case ExprOp::less:
        case ExprOp::lessOrEqual:
        case ExprOp::greater:
        case ExprOp::greaterOrEqual: {
            if (n != 2 || values[0].index() != values[1].index()) return std::nullopt;
            int order = 0;  // -1, 0 or 1; NaN compares neither way
            bool unordered = false;
            if (const auto* a = std::get_if<NumberValue>(&values[0])) {
                const double x = a->value;
                const double y = std::get<NumberValue>(values[1]).value;
                if (x < y) {
                    order = -1;
                } else if (x > y) {
                    order = 1;
                } else {
                    // Reached when neither value is smaller. Equal numbers keep order 0, while NaN
                    // also fails the equality and makes all four comparisons false. No tolerance
                    // is applied here, unlike in values_equal.
                    unordered = !(x == y);
                }
            } else if (const auto* s = std::get_if<StringValue>(&values[0])) {
                // Compares bytes, not language order or numeric meaning: "Z" comes before "a", and
                // "10" before "9".
                const int c = s->value.compare(std::get<StringValue>(values[1]).value);
                order = c < 0 ? -1 : (c > 0 ? 1 : 0);
            } else {
                return std::nullopt;
            }
            bool result = false;
            if (!unordered) {
                switch (op.op) {
                    case ExprOp::less:
                        result = order < 0;
                        break;
                    case ExprOp::lessOrEqual:
                        result = order <= 0;
                        break;
                    case ExprOp::greater:
                        result = order > 0;
                        break;
                    // Only greaterOrEqual is left for the default, since the outer case admits
                    // just the four ordering operators.
                    default:
                        result = order >= 0;
                        break;
                }
            }
            return BooleanValue{result};
        }
        case ExprOp::and_:
        case ExprOp::or_: {
            const auto bs = payloads_of<BooleanValue>(values);
            if (!bs) return std::nullopt;
            const bool all = std::all_of(bs->begin(), bs->end(), [](bool b) { return b; });
            const bool any = std::any_of(bs->begin(), bs->end(), [](bool b) { return b; });
            return BooleanValue{op.op == ExprOp::and_ ? all : any};
        }
        case ExprOp::not_: {
            if (n != 1) return std::nullopt;
            const auto* b = std::get_if<BooleanValue>(&values[0]);
            if (!b) return std::nullopt;
            return BooleanValue{!b->value};
        }
        case ExprOp::negate: {
            if (n != 1) return std::nullopt;
            if (const auto* x = std::get_if<NumberValue>(&values[0])) return number_result(-x->value);
            if (const auto* b = std::get_if<BooleanValue>(&values[0])) return BooleanValue{!b->value};
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<VariableValue> eval(const Expr& expr, const Variables& vars, const ChosenModes& modes,
                                  int depth) {
    if (depth > kExprMaxDepth) return std::nullopt;
    switch (expr.kind.index()) {
        case 0: {
            const VariableValue& value = std::get<ValueExpr>(expr.kind).value;
            // Literals go through the same finite check as computed numbers, so a stored infinity
            // or NaN gives no value.
            if (const auto* number = std::get_if<NumberValue>(&value)) return number_result(number->value);
            if (const auto* alias = std::get_if<AliasValue>(&value))
                return resolve_variable(vars, alias->value, modes);
            return value;
        }
        case 1:
            return eval_op(std::get<OpExpr>(expr.kind), vars, modes, depth);
        case 2: {
            const Collection* collection =
                collection_by_id_or_name(vars, std::get<ModeExpr>(expr.kind).collection);
            if (!collection) return std::nullopt;
            const Mode* mode = chosen_mode(*collection, modes);
            if (!mode) return std::nullopt;
            return StringValue{mode->name};
        }
        default: {
            const auto& in_mode = std::get<InModeExpr>(expr.kind);
            const Variable* variable = variable_by_id_or_name(vars, in_mode.variable);
            if (!variable) return std::nullopt;
            const Collection* collection = collection_by_id_or_name(vars, variable->collection);
            if (!collection) return std::nullopt;
            const Mode* mode = mode_by_id_or_name(*collection, in_mode.mode);
            if (!mode) return std::nullopt;
            // The override goes into a copy, so it holds for this one lookup and sibling operands
            // keep the caller's modes. It is keyed by the collection's id, even when the
            // expression named the variable or the mode by name.
            ChosenModes overridden = modes;
            overridden[collection->id] = mode->id;
            return resolve_variable(vars, variable->id, overridden);
        }
    }
}

// Adds references from left to right without looking anything up, so names of variables that don't
// exist are listed too.
void collect_refs(const Expr& expr, int depth, std::vector<std::string>& out) {
    switch (expr.kind.index()) {
        case 0:
            if (const auto* alias = std::get_if<AliasValue>(&std::get<ValueExpr>(expr.kind).value))
                out.push_back(alias->value);
            return;
        case 1:
            // Operands of an operator at depth 32 would lie at depth 33, which the checker and
            // evaluator refuse, so the walk stops at the same level.
            if (depth >= kExprMaxDepth) return;
            for (const Expr& arg : std::get<OpExpr>(expr.kind).args)
                collect_refs(arg, depth + 1, out);
            return;
        case 2:
            // This kind names a collection, not a variable, so it adds nothing.
            return;
        default:
            out.push_back(std::get<InModeExpr>(expr.kind).variable);
            return;
    }
}

}  // namespace

// Defined here because comparing the operand vectors needs Expr to be complete, and in the header
// it is only declared at the point where OpExpr is defined.
bool OpExpr::operator==(const OpExpr& other) const {
    return op == other.op && args == other.args;
}

base::Result<VariableType> expr_type(const Expr& expr, const Variables& vars) {
    return type_of(expr, vars, 0);
}

base::Result<void> check_expr_for(const Expr& expr, const Variables& vars, VariableType expected) {
    auto type = expr_type(expr, vars);
    // The error is wrapped again because the two results hold different value types; the message
    // itself passes through unchanged.
    if (!type) return tl::unexpected(std::move(type.error()));
    // A text variable also takes numbers and booleans, but not colours. The reverse doesn't hold:
    // text is refused for a number variable, even if it reads as a number.
    const bool accepted =
        *type == expected || (expected == VariableType::string &&
                              (*type == VariableType::number || *type == VariableType::boolean));
    if (accepted) return {};
    return failure(
        fmt::format("This gives {}, but the variable holds {}", type_name(*type), type_name(expected)));
}

base::Result<void> check_condition(const Expr& expr, const Variables& vars) {
    auto type = expr_type(expr, vars);
    if (!type) return tl::unexpected(std::move(type.error()));
    // Nothing is converted to a truth value, so a number such as 1 is refused as a condition.
    if (*type == VariableType::boolean) return {};
    return failure(fmt::format("A condition must be true or false, not {}", type_name(*type)));
}

std::optional<VariableValue> eval_expr(const Expr& expr, const Variables& vars, const ChosenModes& modes) {
    return eval(expr, vars, modes, 0);
}

std::vector<std::string> expr_variable_refs(const Expr& expr) {
    std::vector<std::string> out;
    collect_refs(expr, 0, out);
    return out;
}

}  // namespace brendosta::model

// The expression language over any text, with variables named like its keywords: reading never fails
// hard, and what the checker accepts displays as text that reads back to the same expression.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/unicode.h"
#include "fuzz/fuzz_check.h"
#include "model/expr.h"

using namespace brendosta::model;

namespace {

Variables awkward_variables() {
    Variables vars;
    Collection theme;
    theme.id = "VariableCollectionId:1";
    theme.name = "Theme";
    theme.modes = {{"VariableCollectionId:1/mode1", "Light"}, {"VariableCollectionId:1/mode2", "Dark (hi)"}};
    vars.collections.push_back(theme);
    struct Named {
        const char* name;
        VariableType type;
    };
    const Named named[] = {
        {"true", VariableType::number}, {"TRUE", VariableType::string},       {"not", VariableType::boolean},
        {"and", VariableType::boolean}, {"x", VariableType::number},          {"x y", VariableType::number},
        {"on", VariableType::boolean},  {"on or", VariableType::number},      {"label", VariableType::string},
        {"ink", VariableType::color},   {"2x", VariableType::number},         {"a(b", VariableType::number},
        {"mode", VariableType::string}, {"not ready", VariableType::boolean},
    };
    int i = 0;
    for (const Named& n : named) {
        Variable v;
        v.id = "VariableID:" + std::to_string(++i);
        v.name = n.name;
        v.collection = theme.id;
        v.resolved_type = n.type;
        vars.variables.push_back(std::move(v));
    }
    return vars;
}

// What the display of `e` reads back as: a negation of a literal that is not negative prints as the
// negative literal.
Expr read_form(const Expr& e) {
    const auto* o = std::get_if<OpExpr>(&e.kind);
    if (!o) return e;
    OpExpr out{o->op, {}};
    for (const Expr& a : o->args)
        out.args.push_back(read_form(a));
    if (o->op == ExprOp::negate && out.args.size() == 1) {
        if (const auto* v = std::get_if<ValueExpr>(&out.args[0].kind)) {
            const auto* n = std::get_if<NumberValue>(&v->value);
            if (n && !std::signbit(n->value)) return Expr{ValueExpr{NumberValue{-n->value}}};
        }
    }
    return Expr{std::move(out)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Variables vars = awkward_variables();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!brendosta::base::is_valid_utf8(text)) return 0;
    auto expr = parse_expr(text, vars);
    if (!expr) return 0;
    (void)expr_variable_refs(*expr);
    (void)eval_expr(*expr, vars, {});
    if (!expr_type(*expr, vars)) return 0;
    const std::string shown = expr_to_text(*expr, vars);
    if (brendosta::base::char_count(shown) > kExprMaxChars) return 0;  // longer than may be typed
    auto back = parse_expr(shown, vars);
    FUZZ_CHECK(back.has_value(), "the display of an accepted expression reads");
    FUZZ_CHECK(*back == read_form(*expr), "the display reads back the same expression");
    return 0;
}

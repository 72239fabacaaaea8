/*
 * Turns loosely written JSON parameters into prototype actions and conditions that have been
 * checked against a document. An action passes through fixed stages: expression texts are parsed
 * into JSON on a copy, nesting is measured, the JSON is read into the model, names are replaced by
 * ids, then variables, conditions and destinations are checked. A condition takes a shorter route
 * with the same parser and boolean check. Failures come back as invalid-parameter results carrying
 * the command's name, and the caller's parameters stay untouched. The remaining helpers build
 * default conditions, read times and normalise interactions.
 */
#include "engine/cmd/proto/action_params.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "engine/cmd/proto/action_paths.h"
#include "engine/params/params.h"
#include "engine/params/typed_params.h"
#include "model/json/expr_codec.h"
#include "model/variables.h"

namespace brendosta::engine {
namespace {

constexpr std::string_view kTooDeep = "actions are nested too deeply";

// The cast works only while the variant's alternatives stand in the same order as the enumerators.
// An alias has no enumerator of its own in the types handled here, so callers must rule it out
// first.
model::VariableType value_type(const model::VariableValue& v) {
    return static_cast<model::VariableType>(v.index());
}

EngineResult<model::Expr> parse_expression(std::string_view command, const std::string& text,
                                           const model::Variables& vars) {
    auto parsed = model::parse_expr(text, vars);
    if (!parsed) return invalid_params(command, fmt::format("`{}`: {}", text, parsed.error().message));
    return std::move(*parsed);
}

EngineResult<void> check_boolean(std::string_view command, const model::Expr& expr,
                                 const model::Variables& vars) {
    auto ok = model::check_condition(expr, vars);
    if (!ok) return invalid_params(command, std::string(ok.error()));
    return {};
}

// Null means the key is absent; a key that holds JSON null still gives a pointer. The pointer
// leads into the object itself, so writes through it change the object.
json::Json* object_member(json::Json& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// setVariable and conditional checks, entering conditionals down to kActionCheckDepth below the action.
EngineResult<void> check_action(std::string_view command, const model::Variables& vars,
                                const model::Action& action, int depth) {
    if (const auto* set = std::get_if<model::SetVariable>(&action.kind)) {
        const model::Variable* v = model::variable_by_id_or_name(vars, set->variable);
        if (!v) return invalid_params(command, fmt::format("no variable `{}`", set->variable));
        // The variable must exist even when there is no expression; the type comparison applies to
        // the expression alone.
        if (set->expr) {
            auto ok = model::check_expr_for(*set->expr, vars, v->resolved_type);
            if (!ok) return invalid_params(command, std::string(ok.error()));
        }
        return {};
    }
    const auto* conditional = std::get_if<model::Conditional>(&action.kind);
    if (!conditional) return {};
    if (conditional->blocks.size() > kMaxConditionalBlocks)
        return invalid_params(command, fmt::format("at most {} blocks", kMaxConditionalBlocks));
    // Conditions of the whole conditional are checked before any inner action, so a bad condition
    // in a later block is reported ahead of a bad action in an earlier one.
    for (const model::ConditionalBlock& block : conditional->blocks) {
        if (!block.condition) continue;
        if (auto ok = check_boolean(command, *block.condition, vars); !ok) return ok;
    }
    // A conditional at depth 16 still has its block count and conditions checked, but its inner
    // actions are not entered. For actions from action_param the level limit bites first: the
    // action is at level 1 and sixteen conditionals down would be level 1 + 16 * 4 = 65, above 64.
    if (depth >= kActionCheckDepth) return {};
    for (const model::ConditionalBlock& block : conditional->blocks)
        for (const model::Action& inner : block.actions)
            if (auto ok = check_action(command, vars, inner, depth + 1); !ok) return ok;
    return {};
}

// Feeds check_action_destinations. A new action kind that carries a destination has to be added to
// this list, otherwise it falls into the last branch and its destination is never looked up.
std::optional<NodeId> action_dest(const model::Action& action) {
    return std::visit(
        [](const auto& a) -> std::optional<NodeId> {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, model::Navigate> || std::is_same_v<A, model::ScrollTo> ||
                          std::is_same_v<A, model::OpenOverlay> || std::is_same_v<A, model::SwapOverlay> ||
                          std::is_same_v<A, model::ChangeTo>)
                return a.dest;
            else
                return std::nullopt;
        },
        action.kind);
}

}  // namespace

EngineResult<void> expand_expression_texts(std::string_view command, const model::Variables& vars,
                                           json::Json& value, int level) {
    // Tested on entry for scalars too, so a plain value at level 64 passes and one at level 65
    // fails. This also bounds the recursion. On failure the value may be left partly rewritten,
    // which is why callers pass a copy.
    if (level > kMaxActionParamLevel) return invalid_params(command, std::string(kTooDeep));
    if (value.is_array()) {
        for (json::Json& element : value)
            if (auto ok = expand_expression_texts(command, vars, element, level + 1); !ok) return ok;
        return {};
    }
    if (!value.is_object()) return {};
    // Only a string counts as expression text; a member of that name with another type is left in
    // place and walked like the rest.
    if (json::Json* text = object_member(value, "expression"); text && text->is_string()) {
        const std::string source = text->get<std::string>();
        auto expr = parse_expression(command, source, vars);
        if (!expr) return fail(expr.error());
        const json::Json* type = object_member(value, "type");
        // The type decides the check: a setVariable needs a result that fits its variable, while
        // any other object, the parameters object included, needs a boolean. So the text "1 + 2"
        // can suit a number variable but not a condition.
        if (type && type->is_string() && *type == "setVariable") {
            const json::Json* name = object_member(value, "variable");
            const model::Variable* v = name && name->is_string()
                                           ? model::variable_by_id_or_name(vars, name->get<std::string>())
                                           : nullptr;
            if (!v) return invalid_params(command, "setVariable: no such `variable`");
            auto ok = model::check_expr_for(*expr, vars, v->resolved_type);
            if (!ok) return invalid_params(command, std::string(ok.error()));
            // Replaces an `expr` that was already given, so the text wins over ready-made JSON.
            value["expr"] = expr_json(*expr);
            // The literal goes; the action's reader needs the key, with null for "no literal".
            value["value"] = nullptr;
        } else {
            if (auto ok = check_boolean(command, *expr, vars); !ok) return ok;
            // As with `expr`, a `condition` given beside the text is overwritten.
            value["condition"] = expr_json(*expr);
        }
        // Without this the second walk in action_param would find the text and parse it again. It
        // must also come before the loop below, which must not have members removed under it.
        value.erase("expression");
    }
    // The freshly written `expr` or `condition` is walked as well, so the depth of a parsed
    // expression counts towards the level limit just as hand-written JSON does.
    for (auto& [key, member] : value.items())
        if (auto ok = expand_expression_texts(command, vars, member, level + 1); !ok) return ok;
    return {};
}

EngineResult<json::Json> prepare_action_params(std::string_view command, const model::Variables& vars,
                                               const json::Json& params) {
    json::Json out = params;
    if (auto ok = expand_expression_texts(command, vars, out, 0); !ok) return fail(ok.error());
    return out;
}

// The order of the steps matters: texts must be expanded before the reader sees the JSON, and
// names become ids before the checks, so what is checked is exactly what is returned. With `depth`
// above 0 the nesting is measured a second time from the deeper starting level.
EngineResult<model::Action> action_param(std::string_view command, const Session& s, const json::Json& params,
                                         std::size_t depth) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    auto prepared = prepare_action_params(command, doc.variables, params);
    if (!prepared) return fail(prepared.error());
    if (depth > 0) {
        // The action lies `depth` conditionals below the interaction's list: it may reach only as far
        // down as one given at the top of the parameters could.
        if (json::Json* given = object_member(*prepared, "action")) {
            // With depth 2 the action starts at level 1 + 4 * 2 = 9 and has 55 levels left below
            // it; depth 15 starts at 61, and depth 16 at 65 is refused outright. Capping depth at
            // 64 keeps the cast and the product within int without changing the outcome, since 257
            // is far over the limit.
            const int level = 1 + kLevelsPerConditional * static_cast<int>(std::min<std::size_t>(depth, 64));
            // The texts are already expanded, so this walk serves to measure depth. It runs on a
            // copy because the function rewrites in place, and the copy is dropped.
            json::Json probe = *given;
            if (auto ok = expand_expression_texts(command, doc.variables, probe, level); !ok)
                return fail(ok.error());
        }
    }
    auto read = optional_action_param(command, *prepared, "action");
    if (!read) return fail(read.error());
    if (!*read) return invalid_params(command, "`action` required");
    // The resolving and destination helpers take lists, so the single action is wrapped in one and
    // moved out at the end.
    std::vector<model::Action> list{std::move(**read)};
    resolve_action_refs(doc, list);
    if (auto ok = check_action(command, doc.variables, list.front(), 0); !ok) return fail(ok.error());
    if (auto ok = check_action_destinations(command, doc, list); !ok) return fail(ok.error());
    return std::move(list.front());
}

EngineResult<std::optional<model::Expr>> condition_param(std::string_view command, const model::Document& doc,
                                                         const json::Json& params) {
    const std::optional<std::string> text = text_param(params, "expression");
    // Read before the text is considered, so a malformed `condition` fails the command even when
    // an `expression` is present and would win.
    auto given = optional_expr_param(command, params, "condition");
    if (!given) return fail(given.error());
    std::optional<model::Expr> expr;
    if (text) {
        auto parsed = parse_expression(command, *text, doc.variables);
        if (!parsed) return fail(parsed.error());
        expr = std::move(*parsed);
    } else if (*given) {
        expr = std::move(**given);
        // JSON may refer to variables by name; the text branch hands the document's variables to
        // the parser instead.
        resolve_expr_refs(doc.variables, *expr);
    } else {
        // Success with nothing inside: the caller decides whether a missing condition is
        // acceptable.
        return std::optional<model::Expr>();
    }
    if (auto ok = check_boolean(command, *expr, doc.variables); !ok) return fail(ok.error());
    return expr;
}

model::VariableValue variable_default_value(const model::Document& doc, const model::Variable& variable) {
    // The alias test must stay ahead of value_type, whose cast has no meaning for an alias. An
    // unresolved value, an alias or a value of another type all lead to the fallbacks below.
    if (auto v = model::resolve_variable(doc.variables, variable.id, {});
        v && !std::holds_alternative<model::AliasValue>(*v) && value_type(*v) == variable.resolved_type)
        return *v;
    switch (variable.resolved_type) {
        case model::VariableType::color:
            return model::ColorValue{model::Color{0, 0, 0, 1}};
        case model::VariableType::number:
            return model::NumberValue{0};
        case model::VariableType::string:
            return model::StringValue{};
        case model::VariableType::boolean:
            break;
    }
    return model::BooleanValue{true};
}

model::Expr default_condition(const model::Document& doc) {
    const model::Variable* chosen = nullptr;
    // Takes the first variable as a stand-by and stops at the first boolean: a number `width`
    // followed by a boolean `open` gives `open`, while `width` alone gives `width`.
    for (const model::Variable& v : doc.variables.variables) {
        if (v.resolved_type == model::VariableType::boolean) {
            chosen = &v;
            break;
        }
        if (!chosen) chosen = &v;
    }
    if (!chosen) return model::Expr{model::ValueExpr{model::BooleanValue{true}}};
    model::OpExpr equals{model::ExprOp::equals, {}};
    equals.args.push_back(model::Expr{model::ValueExpr{model::AliasValue{chosen->id}}});
    // The value is copied in as a literal, so the condition does not follow later changes to the
    // variable's default.
    equals.args.push_back(model::Expr{model::ValueExpr{variable_default_value(doc, *chosen)}});
    return model::Expr{std::move(equals)};
}

json::Json expr_json(const model::Expr& expr) {
    return model::json::expr_to_value(expr);
}

void resolve_expr_refs(const model::Variables& vars, model::Expr& expr, int depth) {
    if (auto* op = std::get_if<model::OpExpr>(&expr.kind)) {
        // Operators at the depth limit keep their arguments as written, which bounds the
        // recursion.
        if (depth >= model::kExprMaxDepth) return;
        for (model::Expr& arg : op->args)
            resolve_expr_refs(vars, arg, depth + 1);
    } else if (auto* mode = std::get_if<model::ModeExpr>(&expr.kind)) {
        if (const model::Collection* c = model::collection_by_id_or_name(vars, mode->collection))
            mode->collection = c->id;
    } else if (auto* in_mode = std::get_if<model::InModeExpr>(&expr.kind)) {
        const model::Variable* v = model::variable_by_id_or_name(vars, in_mode->variable);
        // A mode name is looked up within the variable's own collection, so with an unknown
        // variable there is nowhere to search and both texts stay.
        if (!v) return;
        in_mode->variable = v->id;
        if (const model::Collection* c = model::collection_by_id_or_name(vars, v->collection))
            if (const model::Mode* m = model::mode_by_id_or_name(*c, in_mode->mode)) in_mode->mode = m->id;
    } else if (auto* value = std::get_if<model::ValueExpr>(&expr.kind)) {
        if (auto* alias = std::get_if<model::AliasValue>(&value->value))
            if (const model::Variable* v = model::variable_by_id_or_name(vars, alias->value))
                alias->value = v->id;
    }
}

// Handles one action without entering the actions inside a conditional's blocks;
// resolve_action_refs applies it through a walk over the list.
void resolve_action_variable_refs(const model::Variables& vars, model::Action& action) {
    if (auto* set = std::get_if<model::SetVariable>(&action.kind)) {
        if (const model::Variable* v = model::variable_by_id_or_name(vars, set->variable))
            set->variable = v->id;
        if (set->expr) resolve_expr_refs(vars, *set->expr);
    } else if (auto* mode = std::get_if<model::SetVariableMode>(&action.kind)) {
        const model::Collection* c = model::collection_by_id_or_name(vars, mode->collection);
        if (!c) return;
        mode->collection = c->id;
        if (const model::Mode* m = model::mode_by_id_or_name(*c, mode->mode)) mode->mode = m->id;
    } else if (auto* conditional = std::get_if<model::Conditional>(&action.kind)) {
        for (model::ConditionalBlock& block : conditional->blocks)
            if (block.condition) resolve_expr_refs(vars, *block.condition);
    }
}

void resolve_action_refs(const model::Document& doc, std::vector<model::Action>& actions) {
    model::for_each_action(
        actions, [&](model::Action& action) { resolve_action_variable_refs(doc.variables, action); });
}

EngineResult<void> check_action_destinations(std::string_view command, const model::Document& doc,
                                             const std::vector<model::Action>& actions) {
    std::optional<NodeId> missing;
    model::for_each_action(actions, [&](const model::Action& action) {
        // The callback can't stop the walk, so later actions are skipped here and the error names
        // the first missing destination.
        if (missing) return;
        if (auto dest = action_dest(action); dest && !doc.nodes.contains(*dest)) missing = *dest;
    });
    if (missing) return invalid_params(command, fmt::format("destination {} doesn't exist", *missing));
    return {};
}

std::optional<std::uint32_t> duration_ms_param(const json::Json& params) {
    for (std::string_view key : {"durationMs", "duration_ms"}) {
        const json::Json* v = param_value(params, key);
        if (!v) continue;
        // Clamped before the cast because converting a negative or oversized double to an unsigned
        // integer is undefined. 75000 gives 60000, -5 gives 0 and 250.9 is cut to 250. A value
        // that isn't readable as a number falls through to the other spelling.
        if (auto n = value_as_number(*v))
            return static_cast<std::uint32_t>(std::clamp(*n, 0.0, static_cast<double>(kMaxDurationMs)));
    }
    return std::nullopt;
}

EngineResult<std::optional<std::uint32_t>> delay_ms_param(std::string_view command,
                                                          const json::Json& params) {
    const json::Json* v = param_value(params, "delayMs");
    if (!v) v = param_value(params, "delay_ms");
    if (!v) return std::optional<std::uint32_t>();
    auto n = value_as_number(*v);
    // Stricter than the duration reader: an unreadable, infinite or negative value is an error,
    // and `delay_ms` is not tried once `delayMs` was found.
    if (!n || !std::isfinite(*n) || *n < 0)
        return invalid_params(command, "delayMs: milliseconds, 0 or more");
    // The cap comes before rounding and the cast, keeping the result in range: 700000 gives
    // 600000, and 250.5 rounds to 251.
    return std::optional<std::uint32_t>(
        static_cast<std::uint32_t>(std::round(std::min(*n, static_cast<double>(kMaxDelayMs)))));
}

void normalize_overlay_offsets(std::vector<model::Action>& actions) {
    model::for_each_action(actions, [](model::Action& action) { normalise_overlay_point(action); });
}

void normalize_interaction(model::Interaction& interaction) {
    const bool delayed = std::holds_alternative<model::MouseEnter>(interaction.trigger) ||
                         std::holds_alternative<model::MouseLeave>(interaction.trigger) ||
                         std::holds_alternative<model::MouseDown>(interaction.trigger) ||
                         std::holds_alternative<model::MouseUp>(interaction.trigger);
    // Capped again here, so the limit holds for interactions whose delay did not come through
    // delay_ms_param. A mouse enter with 700000 keeps 600000; a trigger outside the four loses its
    // delay altogether.
    interaction.delay_ms = delayed ? std::min(interaction.delay_ms, kMaxDelayMs) : 0;
    normalize_overlay_offsets(interaction.actions);
}

}  // namespace brendosta::engine

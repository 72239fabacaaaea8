/*
 * Translates between the expression trees stored in the document and what the interaction editor
 * shows and edits: a three-part builder form, an expression text with its draft, and plain
 * literals. Reading goes from tree to form or text; writing goes back through builder_form_to_expr
 * or the parser and ends in a Command, or in an ExprCommit for the caller to act on. The document
 * is only read here and no state is kept between calls, so drafts and the expression-mode flag are
 * passed in. Trees that the builder can't show are left to the text route.
 */
#include "ui/panels/prototype/proto_conditions.h"

#include <cmath>

#include "base/number_text.h"
#include "engine/cmd/proto/action_params.h"
#include "engine/params/paint_params.h"
#include "engine/params/params.h"
#include "model/colour.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/document_values.h"

namespace brendosta::ui {
namespace {

using model::Expr;
using model::ExprOp;

// Null unless the expression is a bare variable reference. The pointer leads into e, so it is
// valid only as long as e is.
const model::AliasValue* alias_of(const Expr& e) {
    const auto* v = std::get_if<model::ValueExpr>(&e.kind);
    return v ? std::get_if<model::AliasValue>(&v->value) : nullptr;
}

Expr value_expr(model::VariableValue v) {
    return Expr{model::ValueExpr{std::move(v)}};
}

Expr variable_expr(std::string id) {
    return value_expr(model::AliasValue{std::move(id)});
}

std::string error_text(const model::ExprParseError& e) {
    return e.message;
}
std::string error_text(const std::string& e) {
    return e;
}

// Ends in one of three ways: a draft with the message when parsing or checking failed, a commit
// when the tree differs from the stored one, or neither when it is equal. Trees are compared, not
// texts, so another spelling of the same expression commits nothing. The base stored in the draft
// lets expr_field_shown notice later that the stored expression has changed.
ExprCommit commit_checked(const std::optional<model::Expr>& current, std::string_view text,
                          const base::Result<Expr, model::ExprParseError>& parsed,
                          const std::optional<std::string>& check_error, std::string_view base) {
    ExprCommit out;
    if (!parsed) {
        out.draft = ExprDraft{std::string(base), std::string(text), error_text(parsed.error())};
        return out;
    }
    if (check_error) {
        out.draft = ExprDraft{std::string(base), std::string(text), *check_error};
        return out;
    }
    if (!current || !(*parsed == *current)) out.commit = *parsed;
    return out;
}

}  // namespace

// Accepts `not` on one variable, or one of the listed operators with a variable on the left and a
// literal or variable on the right. x < 5 becomes {x, less, 5}; 5 > x and (a and b) and c have no
// variable as their left argument and give none. condition_mode_toggle uses that answer to hold
// such a condition in expression mode.
std::optional<ConditionBuilderForm> condition_builder_form(const Expr& condition) {
    const auto* op = std::get_if<model::OpExpr>(&condition.kind);
    if (op == nullptr) return std::nullopt;
    if (op->op == ExprOp::not_) {
        if (op->args.size() != 1) return std::nullopt;
        const model::AliasValue* a = alias_of(op->args[0]);
        if (a == nullptr) return std::nullopt;
        return ConditionBuilderForm{a->value, ExprOp::not_, std::monostate{}};
    }
    switch (op->op) {
        case ExprOp::equals:
        case ExprOp::notEqual:
        case ExprOp::less:
        case ExprOp::lessOrEqual:
        case ExprOp::greater:
        case ExprOp::greaterOrEqual:
        case ExprOp::and_:
        case ExprOp::or_:
            break;
        default:
            return std::nullopt;
    }
    if (op->args.size() != 2) return std::nullopt;
    const model::AliasValue* left = alias_of(op->args[0]);
    const auto* right = std::get_if<model::ValueExpr>(&op->args[1].kind);
    if (left == nullptr || right == nullptr) return std::nullopt;
    ConditionBuilderForm f{left->value, op->op, std::monostate{}};
    // A VariableValue can itself hold an alias, so a reference is taken out here and stored as
    // VariableRef. Forms read from a tree therefore have a single way to say "variable", and code
    // looking at the right side needs to test for only one.
    if (const auto* ra = std::get_if<model::AliasValue>(&right->value))
        f.right = VariableRef{ra->value};
    else
        f.right = right->value;
    return f;
}

// The reverse of condition_builder_form. Under `not` the right side is ignored even if the form
// still has one.
Expr builder_form_to_expr(const ConditionBuilderForm& form) {
    model::OpExpr op{form.op, {variable_expr(form.left)}};
    // Every other operator must end up with two arguments, or the builder couldn't read the
    // condition back. A form with nothing on the right therefore gets true: {x, and_, nothing}
    // becomes x and true.
    if (form.op != ExprOp::not_) {
        if (const auto* v = std::get_if<model::VariableValue>(&form.right))
            op.args.push_back(value_expr(*v));
        else if (const auto* r = std::get_if<VariableRef>(&form.right))
            op.args.push_back(variable_expr(r->variable));
        else
            op.args.push_back(value_expr(model::BooleanValue{true}));
    }
    return Expr{std::move(op)};
}

model::VariableValue value_for_variable(const model::Document& doc, std::string_view variable) {
    if (const model::Variable* v = model::variable_by_id_or_name(doc.variables, variable))
        return engine::variable_default_value(doc, *v);
    return model::BooleanValue{true};
}

// Changing x < 5 to `greater` keeps the 5. Changing it to `not` discards the 5, and going on to
// `equals` then fills in x's default value, since the earlier literal is not remembered.
ConditionBuilderForm builder_form_with_operator(const ConditionBuilderForm& form, ExprOp op,
                                                const model::Document& doc) {
    ConditionBuilderForm out = form;
    out.op = op;
    if (op == ExprOp::not_)
        out.right = std::monostate{};
    else if (std::holds_alternative<std::monostate>(form.right))
        out.right = value_for_variable(doc, form.left);
    return out;
}

// Ordering is offered for numbers and logic for booleans. Strings and colours share the last
// return with a variable that isn't found.
std::vector<ExprOp> condition_operators(const model::Document& doc, std::string_view left) {
    const model::Variable* v = model::variable_by_id_or_name(doc.variables, left);
    if (v != nullptr && v->resolved_type == model::VariableType::boolean)
        return {ExprOp::equals, ExprOp::notEqual, ExprOp::and_, ExprOp::or_, ExprOp::not_};
    if (v != nullptr && v->resolved_type == model::VariableType::number)
        return {ExprOp::equals,      ExprOp::notEqual, ExprOp::less,
                ExprOp::lessOrEqual, ExprOp::greater,  ExprOp::greaterOrEqual};
    return {ExprOp::equals, ExprOp::notEqual};
}

// A missing condition decides before the position does, so even a first block without one reads
// "Else". An index past the end is allowed and is labelled as a block with a condition: "If" for
// 0, otherwise "Else if".
std::string_view block_label_key(const std::vector<model::ConditionalBlock>& blocks, std::size_t b) {
    if (b < blocks.size() && !blocks[b].condition) return i18n::tr_key("Else");
    return b == 0 ? i18n::tr_key("If") : i18n::tr_key("Else if");
}

bool else_button_shown(const std::vector<model::ConditionalBlock>& blocks) {
    return blocks.empty() || blocks.back().condition.has_value();
}

// The flag counts only for conditions that the builder can show. For others the toggle appears
// selected whatever the flag says, and toggles is false so that a click leaves the flag alone.
ModeToggle condition_mode_toggle(const Expr& condition, bool expression_mode) {
    if (!condition_builder_form(condition))
        return {true, i18n::tr_key("This condition is edited as an expression"), false};
    if (expression_mode) return {true, i18n::tr_key("Edit with the builder"), true};
    return {false, i18n::tr_key("Edit as an expression"), true};
}

// The check runs only on a successful parse, because there is no tree to check otherwise;
// commit_checked reports the parse error first in any case.
ExprCommit condition_text_commit(const model::Document& doc, const Expr& current, std::string_view text) {
    const std::string base = model::expr_to_text(current, doc.variables);
    const auto parsed = model::parse_expr(text, doc.variables);
    std::optional<std::string> check;
    if (parsed)
        if (auto ok = model::check_condition(*parsed, doc.variables); !ok) check = error_text(ok.error());
    return commit_checked(current, text, parsed, check, base);
}

// With no expression stored yet the base is empty and there is nothing to compare with, so
// whatever parses and fits the variable's type is committed.
ExprCommit set_variable_text_commit(const model::Document& doc, const model::Variable& variable,
                                    const std::optional<Expr>& current, std::string_view text) {
    const std::string base = current ? model::expr_to_text(*current, doc.variables) : std::string{};
    const auto parsed = model::parse_expr(text, doc.variables);
    std::optional<std::string> check;
    if (parsed)
        if (auto ok = model::check_expr_for(*parsed, doc.variables, variable.resolved_type); !ok)
            check = error_text(ok.error());
    return commit_checked(current, text, parsed, check, base);
}

// A draft is shown only while the stored text is still the one it was typed over. Once the
// expression changes by some other route, the field returns to the stored text and the old message
// goes with the draft. The draft is merely ignored here, not removed.
ExprFieldShown expr_field_shown(std::string_view current_text, const std::optional<ExprDraft>& draft) {
    if (draft && draft->base == current_text) return {draft->typed, draft->error};
    return {std::string(current_text), {}};
}

Command set_condition_command(const model::Document& doc, std::span<const NodeId> selection,
                              const ProtoActionTarget& target, std::uint64_t block, const Expr& condition) {
    json::Json extra = json::Json::object();
    extra["block"] = json::json_uint(block);
    extra["condition"] = expr_to_json(condition);
    return proto_action_command(doc, selection, target, "proto.conditional.setCondition", extra);
}

// Works on a copy of the form and sends the whole condition again. If the form's operator is
// `not`, the new value is lost in builder_form_to_expr, which writes no right side for it.
Command set_condition_value(const model::Document& doc, std::span<const NodeId> selection,
                            const ConditionBuilderForm& form, const ProtoActionTarget& target,
                            std::uint64_t block, std::variant<model::VariableValue, VariableRef> value) {
    ConditionBuilderForm f = form;
    if (auto* v = std::get_if<model::VariableValue>(&value))
        f.right = std::move(*v);
    else
        f.right = std::get<VariableRef>(value);
    return set_condition_command(doc, selection, target, block, builder_form_to_expr(f));
}

// The "else" key is written only when true; a block with a condition is requested by leaving it
// out.
Command add_block_command(const model::Document& doc, std::span<const NodeId> selection,
                          const ProtoActionTarget& target, bool else_block) {
    json::Json extra = json::Json::object();
    if (else_block) extra["else"] = true;
    return proto_action_command(doc, selection, target, "proto.conditional.addBlock", extra);
}

Command remove_block_command(const model::Document& doc, std::span<const NodeId> selection,
                             const ProtoActionTarget& target, std::uint64_t block) {
    json::Json extra = json::Json::object();
    extra["block"] = json::json_uint(block);
    return proto_action_command(doc, selection, target, "proto.conditional.removeBlock", extra);
}

std::optional<model::VariableValue> stored_value_as_literal(const json::Json& value,
                                                            model::VariableType type) {
    switch (type) {
        case model::VariableType::color:
            if (auto c = engine::color_value(value)) return model::ColorValue{*c};
            return std::nullopt;
        case model::VariableType::number:
            // Booleans are turned away before the number reading, so a stored true can't turn into
            // 1.
            if (value.is_boolean()) return std::nullopt;
            // Infinity and NaN count as unreadable.
            if (auto n = engine::value_as_number(value); n && std::isfinite(*n))
                return model::NumberValue{*n};
            return std::nullopt;
        case model::VariableType::string:
            if (value.is_string()) return model::StringValue{value.get<std::string>()};
            if (value.is_boolean()) return model::StringValue{value.get<bool>() ? "true" : "false"};
            // As the number reads elsewhere: 5, never 5.0.
            if (value.is_number_unsigned())
                return model::StringValue{base::format_uint(value.get<std::uint64_t>())};
            // Unsigned values must be handled before this: one above the signed 64-bit maximum,
            // such as 18446744073709551615, would not survive the conversion to int64_t.
            // Floating-point numbers fall through to the positional format.
            if (value.is_number_integer())
                return model::StringValue{base::format_int(value.get<std::int64_t>())};
            if (value.is_number()) return model::StringValue{base::format_positional(value.get<double>())};
            return std::nullopt;
        case model::VariableType::boolean:
            if (value.is_boolean()) return model::BooleanValue{value.get<bool>()};
            // Anything but zero is true, so 0.5 and -1 both read as true.
            if (value.is_number()) return model::BooleanValue{value.get<double>() != 0};
            // Any other text is neither.
            if (value.is_string() &&
                (value.get<std::string>() == "true" || value.get<std::string>() == "false"))
                return model::BooleanValue{value.get<std::string>() == "true"};
            return std::nullopt;
    }
    return std::nullopt;
}

// The text is tried as hex first and as a CSS colour name second; none is returned when it is
// neither.
std::optional<model::Color> colour_literal_commit(const model::Color& current, std::string_view text) {
    std::optional<model::Color> c = model::hex_to_color(text);
    if (!c) {
        const auto rgb = model::css_named_color(text);
        if (!rgb) return std::nullopt;
        // Names carry 8-bit channels and no alpha. Orange, 255, 165, 0, becomes about 1, 0.647, 0
        // with full alpha.
        c = model::Color{(*rgb)[0] / 255.0f, (*rgb)[1] / 255.0f, (*rgb)[2] / 255.0f, 1};
    }
    // Comparing hex digits and not floats keeps a stored channel that lies between two 8-bit steps
    // from being snapped when the field is committed unchanged. Alpha takes no part, so a text
    // that differs in alpha alone commits nothing.
    if (model::color_to_hex6(*c) == model::color_to_hex6(current)) return std::nullopt;
    return c;
}

// Looks up everything the request names in the document as it is now. A variable, layer,
// interaction or action that isn't there, or an action of another kind than the request expects,
// gives no command.
std::optional<Command> apply_picked_proto_variable(const model::Document& doc,
                                                   std::span<const NodeId> selection,
                                                   const PickRequest& request, std::string_view chosen) {
    const model::Variable* picked = model::variable_by_id_or_name(doc.variables, chosen);
    const model::Node* layer = doc.nodes.find(request.target.layer);
    if (picked == nullptr || layer == nullptr || request.target.interaction >= layer->interactions.size())
        return std::nullopt;
    const model::Action* action =
        action_at(layer->interactions[request.target.interaction].actions, request.target.path);
    if (action == nullptr) return std::nullopt;
    if (request.kind == PickedFor::set_variable) {
        const auto* set = std::get_if<model::SetVariable>(&action->kind);
        if (set == nullptr) return std::nullopt;
        model::SetVariable out = *set;
        const model::Variable* old = model::variable_by_id_or_name(doc.variables, set->variable);
        // Within one type the value and expression carry over, so a number action set to 5 still
        // sets 5 on the new variable. With another type, or when the old variable can't be found,
        // neither can be relied on to fit: the value becomes the new variable's default and the
        // expression is dropped.
        if (old == nullptr || old->resolved_type != picked->resolved_type) {
            out.value = model::PropValue(literal_to_json(engine::variable_default_value(doc, *picked)));
            out.expr.reset();
        }
        out.variable = picked->id;
        return proto_action_set_command(doc, selection, request.target, model::Action{std::move(out)});
    }
    const auto* cond = std::get_if<model::Conditional>(&action->kind);
    if (cond == nullptr) return std::nullopt;
    std::optional<ConditionBuilderForm> form;
    // The form stays empty for an index past the end, a block without a condition, and a condition
    // the builder can't show.
    if (request.block < cond->blocks.size() && cond->blocks[request.block].condition)
        form = condition_builder_form(*cond->blocks[request.block].condition);
    if (request.kind == PickedFor::condition_left) {
        const model::Variable* old =
            form ? model::variable_by_id_or_name(doc.variables, form->left) : nullptr;
        ConditionBuilderForm f;
        // Operator and right side survive only a change within the same type, since `less`, for
        // one, is not offered for a boolean.
        if (form && old != nullptr && old->resolved_type == picked->resolved_type) {
            f = *form;
        } else {
            // Starts over with an equality, which condition_operators offers for every type. This
            // also replaces a condition that has no builder form.
            f.op = ExprOp::equals;
            f.right = engine::variable_default_value(doc, *picked);
        }
        // The id is stored even if the choice arrived as a name, because the lookup accepts both.
        f.left = picked->id;
        return set_condition_command(doc, selection, request.target, request.block, builder_form_to_expr(f));
    }
    // A variable for the right side needs an existing left side and operator to join, so without a
    // form there is nothing to send.
    if (!form) return std::nullopt;
    ConditionBuilderForm f = *form;
    f.right = VariableRef{picked->id};
    return set_condition_command(doc, selection, request.target, request.block, builder_form_to_expr(f));
}

}  // namespace brendosta::ui

#pragma once
// Conditions and set-variable values of the interaction editor as values: the builder form of a simple
// condition, the operators it offers, the expression text commit rule with its draft, fixed values read
// for a variable's type, and the commands the conditional and set-variable editors send.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/value.h"
#include "model/document.h"
#include "model/expr.h"
#include "model/prototype.h"
#include "ui/panels/prototype/proto_actions.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

// A variable reference on the right of a builder condition.
struct VariableRef {
    std::string variable;
    bool operator==(const VariableRef&) const = default;
};
// A condition as the builder shows it: variable, operator and a literal, a variable or nothing.
struct ConditionBuilderForm {
    std::string left;
    model::ExprOp op = model::ExprOp::equals;
    std::variant<std::monostate, model::VariableValue, VariableRef> right;
    bool operator==(const ConditionBuilderForm&) const = default;
};
std::optional<ConditionBuilderForm> condition_builder_form(const model::Expr& condition);
model::Expr builder_form_to_expr(const ConditionBuilderForm& form);
// The operator changed: `not` drops the right side, leaving `not` gives the left variable's own value.
ConditionBuilderForm builder_form_with_operator(const ConditionBuilderForm& form, model::ExprOp op,
                                                const model::Document& doc);
// The operators offered for the left variable's type (a missing one: equality only).
std::vector<model::ExprOp> condition_operators(const model::Document& doc, std::string_view left);
// The left variable's value in its default mode, the fallback of its type; true without a variable.
model::VariableValue value_for_variable(const model::Document& doc, std::string_view variable);

// "If", "Else if", "Else" (English keys).
std::string_view block_label_key(const std::vector<model::ConditionalBlock>& blocks, std::size_t b);
// The "Else" button shows while the last block has a condition (or there is none).
bool else_button_shown(const std::vector<model::ConditionalBlock>& blocks);
// The mode toggle of a block with a condition: its tooltip (English key) and whether a click changes the
// expression-mode flag.
struct ModeToggle {
    bool selected = false;
    std::string_view tooltip;
    bool toggles = false;
};
ModeToggle condition_mode_toggle(const model::Expr& condition, bool expression_mode);

// The draft of an expression field: what was there when it was typed, what was typed, the message.
struct ExprDraft {
    std::string base;
    std::string typed;
    std::string error;
    bool operator==(const ExprDraft&) const = default;
};
// A committed condition text: an error keeps a draft; a text that parses to the stored condition
// commits nothing.
struct ExprCommit {
    std::optional<ExprDraft> draft;
    std::optional<model::Expr> commit;
};
ExprCommit condition_text_commit(const model::Document& doc, const model::Expr& current,
                                 std::string_view text);
// The same for a set-variable expression, checked against the variable's type.
ExprCommit set_variable_text_commit(const model::Document& doc, const model::Variable& variable,
                                    const std::optional<model::Expr>& current, std::string_view text);
// What the field shows: the draft's text and message while its base is the current text.
struct ExprFieldShown {
    std::string text;
    std::string error;
};
ExprFieldShown expr_field_shown(std::string_view current_text, const std::optional<ExprDraft>& draft);

// proto.conditional.setCondition, addBlock and removeBlock for the conditional at the target.
Command set_condition_command(const model::Document& doc, std::span<const NodeId> selection,
                              const ProtoActionTarget& target, std::uint64_t block,
                              const model::Expr& condition);
// The builder's right side replaced, left side and operator kept.
Command set_condition_value(const model::Document& doc, std::span<const NodeId> selection,
                            const ConditionBuilderForm& form, const ProtoActionTarget& target,
                            std::uint64_t block, std::variant<model::VariableValue, VariableRef> value);
Command add_block_command(const model::Document& doc, std::span<const NodeId> selection,
                          const ProtoActionTarget& target, bool else_block);
Command remove_block_command(const model::Document& doc, std::span<const NodeId> selection,
                             const ProtoActionTarget& target, std::uint64_t block);

// A stored value read for a variable type; none when it reads as none of that type.
std::optional<model::VariableValue> stored_value_as_literal(const json::Json& value,
                                                            model::VariableType type);
// A colour literal edited as text: the new colour when its six hex digits differ.
std::optional<model::Color> colour_literal_commit(const model::Color& current, std::string_view text);

}  // namespace brendosta::ui

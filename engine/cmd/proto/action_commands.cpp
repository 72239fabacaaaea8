/*
 * Edits the action lists of prototype interactions, down into the blocks of conditional actions,
 * and evaluates expressions. An editing command reads its parameters first and then hands a lambda
 * to `edit_interactions`, which runs it on a copy of the list for each target layer and writes the
 * copy back if the edit succeeds. A path alternates action and block indexes and ends with an
 * action; `list_at_path` follows the pairs and leaves the last index to the edit. `evaluate`
 * stands apart: it only reads the document.
 */
#include "engine/cmd/proto/action_commands.h"

#include <functional>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "engine/cmd/proto/action_params.h"
#include "engine/cmd/proto/action_paths.h"
#include "engine/dispatcher.h"
#include "engine/params/command_errors.h"
#include "engine/params/params.h"
#include "engine/params/typed_params.h"
#include "engine/session.h"
#include "model/json/variable_codec.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using Path = std::vector<std::size_t>;
using ActionList = std::vector<model::Action>;

// Each name serves both as the table row's command and as the one quoted in its errors, so the two
// cannot drift apart.
constexpr std::string_view kActionAdd = "proto.action.add";
constexpr std::string_view kActionSet = "proto.action.set";
constexpr std::string_view kActionRemove = "proto.action.remove";
constexpr std::string_view kActionMove = "proto.action.move";
constexpr std::string_view kAddBlock = "proto.conditional.addBlock";
constexpr std::string_view kSetCondition = "proto.conditional.setCondition";
constexpr std::string_view kRemoveBlock = "proto.conditional.removeBlock";
constexpr std::string_view kEvaluate = "proto.evaluate";
// Holds for one list at a time: the actions inside a conditional's blocks do not count towards the
// list around it.
constexpr std::size_t kMaxListActions = 200;

json::Json path_json(const Path& path) {
    json::Json out = json::Json::array();
    for (std::size_t i : path)
        out.push_back(json::json_uint(i));
    return out;
}

EngineError no_action_there(std::string_view command) {
    return InvalidParams{std::string(command),
                         "no action there: `path` must lead through conditional actions and their blocks"};
}

// The list the path's pairs lead into; the last element is left to the caller.
EngineResult<ActionList*> list_at_path(std::string_view command, ActionList& actions, const Path& path) {
    // For [2, 1, 0], action 2 must be a conditional with a block 1, whose list is returned; the 0
    // is not looked at. A path of one index returns `actions` itself. The path should have an odd
    // length, or its last index is used up as a block. The pointer leads into `actions` and holds
    // only until that list or one on the way is changed.
    ActionList* list = &actions;
    for (std::size_t i = 0; i + 1 < path.size(); i += 2) {
        if (path[i] >= list->size()) return fail(no_action_there(command));
        // `get_if` gives null for the other kinds of action, so a path through one of them ends in
        // an error; the test for null has to come before the block index.
        auto* conditional = std::get_if<model::Conditional>(&(*list)[path[i]].kind);
        if (!conditional || path[i + 1] >= conditional->blocks.size()) return fail(no_action_there(command));
        list = &conditional->blocks[path[i + 1]].actions;
    }
    return list;
}

// Unwraps two layers: a path that cannot be read passes its own error on, and one that is absent
// is refused here. Adding an action does without this, since its path may be left out.
EngineResult<Path> required_path(std::string_view command, const json::Json& params) {
    auto path = action_path_param(command, params);
    if (!path) return fail(path.error());
    if (!*path) return invalid_params(command, "`path` required");
    return std::move(**path);
}

// Counts the conditionals around the action: paths of 1, 3 and 5 indexes give 0, 1 and 2.
// `action_param` gets it so that a new action is read for the depth where it will stand.
std::size_t list_depth(const Path& path) {
    return path.size() / 2;
}

// An overlay offset is kept only where the overlay is placed by hand, as in a whole interaction.
void normalise_action_offsets(model::Action& action) {
    // The normalising function works on a list, so the action passes through a list of one.
    ActionList one{std::move(action)};
    normalize_overlay_offsets(one);
    action = std::move(one.front());
}

// One layer's edit of the interaction's action list; the answer is the command's result.
using ListEdit = std::function<CommandResult(ActionList&)>;

// Runs the edit on every target layer that has interaction `index`, each on a copy of its list.
CommandResult edit_interactions(std::string_view command, Session& s, const json::Json& params,
                                std::size_t index, const ListEdit& edit) {
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    std::optional<json::Json> result;
    for (NodeId id : *targets) {
        auto tab = current_tab(s);
        if (!tab) return fail(tab.error());
        const model::Node* node = (*tab)->document->nodes.find(id);
        if (!node) return fail(NoSuchNode{id});
        // A target without this interaction is skipped, not refused, so a selection may mix
        // layers; the error comes after the loop, if no layer had it.
        if (node->interactions.size() <= index) continue;
        // The edit gets a copy, so one that fails halfway or empties the list leaves the layer's
        // own list as it was.
        ActionList copy = node->interactions[index].actions;
        auto answer = edit(copy);
        if (!answer) return fail(answer.error());
        // Only the interaction's own list must keep an action. Removing its single action [0] is
        // refused, while removing [0, 0, 0] may leave an empty block.
        if (copy.empty())
            return invalid_params(command, "an interaction needs an action: remove the interaction instead");
        // The writable document is asked for only once the edit has succeeded, and the node is
        // then looked up in it by id instead of reusing the read-only pointer.
        auto writable = document_mut(s);
        if (!writable) return fail(writable.error());
        model::node_mut(**writable, id)->interactions.edit([&](std::vector<model::Interaction>& list) {
            list[index].actions = std::move(copy);
        });
        // With several layers, the answer of the last one edited is the command's result.
        result = std::move(*answer);
    }
    if (!result) return fail(no_interaction_error(command, index));
    return std::move(*result);
}

CommandResult add_action(Session& s, const json::Json& params) {
    auto path = action_path_param(kActionAdd, params);
    if (!path) return fail(path.error());
    // Without a path the action goes to the interaction's own list, hence depth 0.
    auto action = action_param(kActionAdd, s, params, *path ? list_depth(**path) : 0);
    if (!action) return fail(action.error());
    normalise_action_offsets(*action);
    auto index = required_count_param(kActionAdd, params, "index");
    if (!index) return fail(index.error());
    // The edit may run for several layers, so the action is copied into each list and not moved.
    return edit_interactions(kActionAdd, s, params, *index, [&](ActionList& actions) -> CommandResult {
        // The default place is worked out for each layer: with 2 actions it is [2], with 5 it is
        // [5].
        Path at = *path ? **path : Path{actions.size()};
        auto list = list_at_path(kActionAdd, actions, at);
        if (!list) return fail(list.error());
        // A position equal to the size is allowed and appends: a list of 3 takes 0 to 3.
        const std::size_t position = at.back();
        if (position > (*list)->size())
            return invalid_params(
                kActionAdd, fmt::format("index {} is past the end ({} actions)", position, (*list)->size()));
        // Checked before inserting, so the 200th action still goes in and the next is refused.
        if ((*list)->size() >= kMaxListActions)
            return invalid_params(kActionAdd, fmt::format("at most {} actions in a list", kMaxListActions));
        (*list)->insert((*list)->begin() + static_cast<std::ptrdiff_t>(position), *action);
        return json::Json{{"path", path_json(at)}};
    });
}

CommandResult set_action(Session& s, const json::Json& params) {
    auto path = required_path(kActionSet, params);
    if (!path) return fail(path.error());
    auto action = action_param(kActionSet, s, params, list_depth(*path));
    if (!action) return fail(action.error());
    normalise_action_offsets(*action);
    auto index = required_count_param(kActionSet, params, "index");
    if (!index) return fail(index.error());
    return edit_interactions(kActionSet, s, params, *index, [&](ActionList& actions) -> CommandResult {
        auto list = list_at_path(kActionSet, actions, *path);
        if (!list) return fail(list.error());
        // Unlike adding, this needs an action already standing at the index, so the size itself is
        // out of range.
        if (path->back() >= (*list)->size()) return fail(no_action_there(kActionSet));
        (**list)[path->back()] = *action;
        return json::Json{{"path", path_json(*path)}};
    });
}

// The edit may take out the last action of a list; if that list is the interaction's own,
// `edit_interactions` refuses the result and nothing is written for that layer.
CommandResult remove_action(Session& s, const json::Json& params) {
    auto path = required_path(kActionRemove, params);
    if (!path) return fail(path.error());
    auto index = required_count_param(kActionRemove, params, "index");
    if (!index) return fail(index.error());
    return edit_interactions(kActionRemove, s, params, *index, [&](ActionList& actions) -> CommandResult {
        auto list = list_at_path(kActionRemove, actions, *path);
        if (!list) return fail(list.error());
        if (path->back() >= (*list)->size()) return fail(no_action_there(kActionRemove));
        (*list)->erase((*list)->begin() + static_cast<std::ptrdiff_t>(path->back()));
        return ok_result();
    });
}

CommandResult move_action(Session& s, const json::Json& params) {
    auto path = required_path(kActionMove, params);
    if (!path) return fail(path.error());
    auto to = required_count_param(kActionMove, params, "to");
    if (!to) return fail(to.error());
    auto index = required_count_param(kActionMove, params, "index");
    if (!index) return fail(index.error());
    return edit_interactions(kActionMove, s, params, *index, [&](ActionList& actions) -> CommandResult {
        auto list = list_at_path(kActionMove, actions, *path);
        if (!list) return fail(list.error());
        ActionList& l = **list;
        // Both indexes are checked against the full list, before the action is taken out. `to` is
        // the action's final index, so the size is out of range for it as well.
        if (path->back() >= l.size() || *to >= l.size())
            return invalid_params(kActionMove, fmt::format("the list has {} actions", l.size()));
        // Taking out first and inserting second makes `to` the final index in both directions. In
        // A B C D, moving 0 to 2 leaves B C D and then gives B C A D.
        model::Action moved = std::move(l[path->back()]);
        l.erase(l.begin() + static_cast<std::ptrdiff_t>(path->back()));
        l.insert(l.begin() + static_cast<std::ptrdiff_t>(*to), std::move(moved));
        // The action stays in its list, so only the last index of the path changes.
        Path answer = *path;
        answer.back() = *to;
        return json::Json{{"path", path_json(answer)}};
    });
}

CommandResult add_block(Session& s, const json::Json& params) {
    auto path = required_path(kAddBlock, params);
    if (!path) return fail(path.error());
    std::optional<model::Expr> condition;
    // Reading a condition needs the document's variables. Without an open document only a given
    // condition is refused at this point; the rest of the parameters are still checked.
    if (auto tab = current_tab(s)) {
        auto read = condition_param(kAddBlock, *(*tab)->document, params);
        if (!read) return fail(read.error());
        condition = std::move(*read);
    } else if (param_value(params, "expression") || param_value(params, "condition")) {
        return fail(NoOpenDocument{});
    }
    bool is_else = false;
    // A missing `else` means an else if, but a value that cannot be read as a boolean is refused
    // and not taken as false.
    if (const json::Json* v = param_value(params, "else")) {
        auto b = value_as_bool(*v);
        if (!b) return invalid_params(kAddBlock, "`else` must be true or false");
        is_else = *b;
    }
    if (is_else && condition) return invalid_params(kAddBlock, "an else block has no condition");
    // A block without a condition is what marks an else, so an else if that was given none gets
    // the default one.
    if (!is_else && !condition)
        if (auto tab = current_tab(s)) condition = default_condition(*(*tab)->document);
    auto index = required_count_param(kAddBlock, params, "index");
    if (!index) return fail(index.error());
    return edit_interactions(kAddBlock, s, params, *index, [&](ActionList& actions) -> CommandResult {
        auto conditional = conditional_at_path(kAddBlock, actions, *path);
        if (!conditional) return fail(conditional.error());
        auto& blocks = (*conditional)->blocks;
        // The limit counts the else block too.
        if (blocks.size() >= kMaxConditionalBlocks)
            return invalid_params(kAddBlock, fmt::format("at most {} blocks", kMaxConditionalBlocks));
        // The else can only be the last block, so looking at that one is enough.
        const bool has_else = !blocks.empty() && !blocks.back().condition;
        // This is the answer for an else, which goes to the end, and for an else if where there is
        // no else to stay in front of.
        std::size_t at = blocks.size();
        if (is_else) {
            if (has_else) return invalid_params(kAddBlock, "it already has an else");
            blocks.push_back(model::ConditionalBlock{std::nullopt, {}});
        } else {
            // An else if goes in before the else, which must stay last: with [if, else] it lands
            // at 1 and the else moves to 2.
            if (has_else) at = blocks.size() - 1;
            blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(at),
                          model::ConditionalBlock{condition, {}});
        }
        return json::Json{{"block", json::json_uint(at)}};
    });
}

CommandResult set_condition(Session& s, const json::Json& params) {
    auto path = required_path(kSetCondition, params);
    if (!path) return fail(path.error());
    auto block = required_count_param(kSetCondition, params, "block");
    if (!block) return fail(block.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    auto condition = condition_param(kSetCondition, *(*tab)->document, params);
    if (!condition) return fail(condition.error());
    // There is no default here, unlike when a block is added: leaving out both forms is an error.
    if (!*condition) return invalid_params(kSetCondition, "`expression` or `condition` required");
    auto index = required_count_param(kSetCondition, params, "index");
    if (!index) return fail(index.error());
    return edit_interactions(kSetCondition, s, params, *index, [&](ActionList& actions) -> CommandResult {
        auto conditional = conditional_at_path(kSetCondition, actions, *path);
        if (!conditional) return fail(conditional.error());
        auto& blocks = (*conditional)->blocks;
        if (*block >= blocks.size()) return invalid_params(kSetCondition, fmt::format("no block {}", *block));
        // The condition is copied, as the edit may run for several layers. Given to a closing
        // else, it turns that block into an else if.
        blocks[*block].condition = **condition;
        return ok_result();
    });
}

CommandResult remove_block(Session& s, const json::Json& params) {
    auto path = required_path(kRemoveBlock, params);
    if (!path) return fail(path.error());
    auto block = required_count_param(kRemoveBlock, params, "block");
    if (!block) return fail(block.error());
    auto index = required_count_param(kRemoveBlock, params, "index");
    if (!index) return fail(index.error());
    return edit_interactions(kRemoveBlock, s, params, *index, [&](ActionList& actions) -> CommandResult {
        auto conditional = conditional_at_path(kRemoveBlock, actions, *path);
        if (!conditional) return fail(conditional.error());
        auto& blocks = (*conditional)->blocks;
        if (*block >= blocks.size()) return invalid_params(kRemoveBlock, fmt::format("no block {}", *block));
        blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(*block));
        // A conditional cannot start with an else. Removing block 0 of [if, else] leaves only the
        // else, so the whole action goes; with [if, else if, else] the else if moves up and
        // becomes the if. The answer is kept as a value because erasing the action also destroys
        // `blocks`.
        const bool whole = blocks.empty() || !blocks.front().condition;
        if (whole) {
            // The pairs of the path have already been walked once, so the list is there.
            auto list = list_at_path(kRemoveBlock, actions, *path);
            if (!list) return fail(list.error());
            (*list)->erase((*list)->begin() + static_cast<std::ptrdiff_t>(path->back()));
        }
        return json::Json{{"removedAction", whole}};
    });
}

CommandResult evaluate(Session& s, const json::Json& params) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    const std::optional<std::string> text = text_param(params, "expression");
    auto given = optional_expr_param(kEvaluate, params, "expr");
    if (!given) return fail(given.error());
    if (!text && !*given)
        return invalid_params(kEvaluate, "`expression` (text) or `expr` (expression JSON) required");
    model::Expr expr;
    // When both forms are given, the text wins and `expr` is not evaluated.
    if (text) {
        auto parsed = model::parse_expr(*text, doc.variables);
        if (!parsed) return invalid_params(kEvaluate, fmt::format("`{}`: {}", *text, parsed.error().message));
        expr = std::move(*parsed);
    } else {
        expr = std::move(**given);
        // Expression JSON gets its references resolved against the document's variables here; for
        // text, the parser is handed the same variables.
        resolve_expr_refs(doc.variables, expr);
    }
    // The type is worked out before the value, so operands that do not fit together get their own
    // message and not the one about no value.
    auto type = model::expr_type(expr, doc.variables);
    if (!type) return invalid_params(kEvaluate, std::string(type.error()));
    // Left as it is when no `id` is given, which stands for the document's default modes; a layer
    // brings the modes in force at its place in the tree.
    model::ChosenModes modes;
    if (auto id = node_id_param(params, "id")) {
        if (!doc.nodes.contains(*id)) return invalid_params(kEvaluate, fmt::format("no layer {}", *id));
        modes = model::modes_at_node(doc, *id);
    }
    auto value = model::eval_expr(expr, doc.variables, modes);
    if (!value)
        return invalid_params(kEvaluate,
                              "it gives no value here (a division by zero, or a number too large)");
    // The type's name is picked by the enum's number, so the name table must keep the enum's
    // order. `text` is written back from the expression and may be spelt differently from the
    // input.
    return json::Json{{"value", model::json::variable_value_to_value(*value)},
                      {"type", std::string(model::kVariableTypeNames[static_cast<std::size_t>(*type)])},
                      {"text", model::expr_to_text(expr, doc.variables)}};
}

}  // namespace

// The last field is false only for `evaluate`, the one command here that leaves the document as it
// is.
std::vector<CommandRecord> proto_actions_commands() {
    return {
        {kActionAdd, "Add prototype action",
         "{id?, index (interaction), path? (where it goes: [n] appends to an interaction with n actions, [i, "
         "b, "
         "j] inside block b of the conditional i; default: after the last action), action {type: …, as "
         "proto.interaction.add; setVariable takes `expression` text, conditional blocks take `expression` "
         "or "
         "`condition`}} → {path}",
         add_action, true},
        {kActionSet, "Edit prototype action",
         "{id?, index, path [action, block, action, …], action {…}}  replaces the action there", set_action,
         true},
        {kActionRemove, "Remove prototype action",
         "{id?, index, path}  (an interaction keeps at least one action: remove the interaction instead)",
         remove_action, true},
        {kActionMove, "Reorder prototype action",
         "{id?, index, path, to (its new index in the same list)} → {path}", move_action, true},
        {kAddBlock, "Add else if / else",
         "{id?, index, path (a conditional action), else? bool (add the else block; default: an else if "
         "before "
         "it), expression? (text, e.g. \"count >= 3\") | condition? (expression JSON); default condition: "
         "the "
         "first variable equal to its value} → {block}",
         add_block, true},
        {kSetCondition, "Edit condition",
         "{id?, index, path (a conditional action), block, expression (text) | condition (expression JSON)}  "
         "the "
         "condition must give true or false",
         set_condition, true},
        {kRemoveBlock, "Remove if / else if / else",
         "{id?, index, path (a conditional action), block}  removing the if when only an else (or nothing) "
         "is "
         "left removes the whole conditional action → {removedAction}",
         remove_block, true},
        {kEvaluate, "Evaluate prototype expression",
         "{expression (text, e.g. \"count + 1\", \"accent[Dark]\", \"mode(Theme) == 'Dark'\") | expr "
         "(expression "
         "JSON), id? (the layer it runs on: variables resolve in its modes; default: the document's default "
         "modes)} → {value, type, text}  without changing anything",
         evaluate, false},
    };
}

}  // namespace brendosta::engine

/*
 * Adds, edits, removes and clears the prototype interactions stored on nodes. Adding and editing
 * pass the raw parameters through a preparation step that uses the document's variables, parse the
 * typed fields, and settle the interaction before it is stored: normalised, with references
 * resolved and destinations checked. An interaction is addressed by its index in a node's list,
 * and one command may act on several target nodes. Nodes are inspected through the read-only
 * document, and the writable one is requested for each target that changes, so pointers into the
 * document are looked up again on every round.
 */
#include "engine/cmd/proto/interaction_commands.h"

#include <cmath>
#include <limits>
#include <utility>

#include "engine/cmd/proto/action_params.h"
#include "engine/dispatcher.h"
#include "engine/params/command_errors.h"
#include "engine/params/params.h"
#include "engine/params/typed_params.h"
#include "engine/session.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

constexpr std::string_view kAdd = "proto.interaction.add";
constexpr std::string_view kSet = "proto.interaction.set";
constexpr std::string_view kRemove = "proto.interaction.remove";
constexpr std::string_view kClear = "proto.interaction.clear";

// The pointer is borrowed from the tab and null when there is no current tab. It shouldn't be kept
// across a document_mut call, which may put another copy in the tab.
const model::Document* active_document(const Session& s) {
    auto tab = current_tab(s);
    return tab ? (*tab)->document.get() : nullptr;
}

// `index`: a required number, 0 or more, fractions dropped, saturating past the 64-bit range.
EngineResult<std::size_t> interaction_index_param(std::string_view command, const json::Json& params) {
    auto n = required_number_param(command, params, "index");
    if (!n) return fail(n.error());
    if (*n < 0) return invalid_params(command, "`index` must be ≥ 0");
    // Doubles from 2^64 up can't be cast to a 64-bit size, so they become the largest index, which
    // no list reaches: 1e30 ends as a missing interaction. Below that the fraction goes, so 2.9
    // means 2, while -0.5 has already been refused.
    constexpr double kTop = 18446744073709551616.0;  // 2^64
    if (*n >= kTop) return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(std::trunc(*n));
}

// The stored interaction's last steps: normalised, references by id, destinations that exist.
EngineResult<void> settle_interaction(std::string_view command, const Session& s,
                                      model::Interaction& interaction) {
    // Destinations are checked last, on the references as resolved, so the check sees what will be
    // stored.
    normalize_interaction(interaction);
    const model::Document* doc = active_document(s);
    if (!doc) return fail(NoOpenDocument{});
    resolve_action_refs(*doc, interaction.actions);
    return check_action_destinations(command, *doc, interaction.actions);
}

// Builds one interaction and appends a copy to each target. Parsing and settling are finished
// before the first node is touched, so a bad parameter or destination leaves the document
// unchanged.
CommandResult add_interaction(Session& s, const json::Json& raw) {
    const model::Document* doc = active_document(s);
    if (!doc) return fail(NoOpenDocument{});
    auto prepared = prepare_action_params(kAdd, doc->variables, raw);
    if (!prepared) return fail(prepared.error());
    const json::Json& params = *prepared;

    model::Interaction interaction;
    const json::Json* action_value = param_value(params, "action");
    // The short form {id, dest} makes a navigate action. It applies only without `action`, and it
    // then takes precedence over `actions`, which isn't read; with `action` present, a top-level
    // `dest` doesn't choose this branch.
    if (auto dest = node_id_param(params, "dest"); dest && !action_value) {
        interaction.actions.push_back(model::Action{model::Navigate{*dest, false}});
        auto trigger = optional_trigger_param(kAdd, params, "trigger");
        if (!trigger) return fail(trigger.error());
        if (*trigger) interaction.trigger = std::move(**trigger);
    } else {
        auto trigger = optional_trigger_param(kAdd, params, "trigger");
        if (!trigger) return fail(trigger.error());
        if (*trigger) interaction.trigger = std::move(**trigger);
        auto actions = optional_actions_param(kAdd, params, "actions");
        if (!actions) return fail(actions.error());
        // A non-empty `actions` wins and `action` isn't looked at. An empty list counts as left
        // out, so `action` is then required and an interaction isn't added without one.
        if (*actions && !(*actions)->empty()) {
            interaction.actions = std::move(**actions);
        } else {
            auto action = optional_action_param(kAdd, params, "action");
            if (!action) return fail(action.error());
            if (!*action) return invalid_params(kAdd, "`action` required");
            interaction.actions.push_back(std::move(**action));
        }
    }
    auto transition = optional_transition_param(kAdd, params, "transition");
    if (!transition) return fail(transition.error());
    auto easing = optional_easing_param(kAdd, params, "easing");
    if (!easing) return fail(easing.error());
    const std::optional<std::uint32_t> duration = duration_ms_param(params);
    auto delay = delay_ms_param(kAdd, params);
    if (!delay) return fail(delay.error());
    // Fields left out keep the defaults of a new Interaction.
    if (*transition) interaction.transition = std::move(**transition);
    if (*easing) interaction.easing = std::move(**easing);
    if (duration) interaction.duration_ms = *duration;
    if (*delay) interaction.delay_ms = **delay;

    if (auto ok = settle_interaction(kAdd, s, interaction); !ok) return fail(ok.error());
    auto targets = target_ids_param(kAdd, s, params);
    if (!targets) return fail(targets.error());
    // The index returned is that of the last target. Lists may differ in length: appending to
    // nodes holding 0 and 3 interactions, in that order, returns 3.
    std::size_t index = 0;
    for (NodeId id : *targets) {
        auto writable = document_mut(s);
        if (!writable) return fail(writable.error());
        model::Node* node = model::node_mut(**writable, id);
        if (!node) return fail(NoSuchNode{id});
        node->interactions.push_back(interaction);
        index = node->interactions.size() - 1;
    }
    return json::Json{{"index", json::json_uint(index)}};
}

// Replaces the interaction at an index, patches some of its fields, or does both in one request.
// All parameters are parsed before the loop, so a malformed one stops the command before any node
// is edited.
CommandResult set_interaction(Session& s, const json::Json& raw) {
    const model::Document* doc = active_document(s);
    if (!doc) return fail(NoOpenDocument{});
    auto prepared = prepare_action_params(kSet, doc->variables, raw);
    if (!prepared) return fail(prepared.error());
    const json::Json& params = *prepared;
    auto index = interaction_index_param(kSet, params);
    if (!index) return fail(index.error());

    auto whole = optional_interaction_param(kSet, params, "interaction");
    if (!whole) return fail(whole.error());
    auto trigger = optional_trigger_param(kSet, params, "trigger");
    if (!trigger) return fail(trigger.error());
    auto action = optional_action_param(kSet, params, "action");
    if (!action) return fail(action.error());
    auto actions = optional_actions_param(kSet, params, "actions");
    if (!actions) return fail(actions.error());
    auto transition = optional_transition_param(kSet, params, "transition");
    if (!transition) return fail(transition.error());
    auto easing = optional_easing_param(kSet, params, "easing");
    if (!easing) return fail(easing.error());
    const std::optional<std::uint32_t> duration = duration_ms_param(params);
    auto delay = delay_ms_param(kSet, params);
    if (!delay) return fail(delay.error());
    auto targets = target_ids_param(kSet, s, params);
    if (!targets) return fail(targets.error());

    bool edited = false;
    for (NodeId id : *targets) {
        // Fetched again for each target, as the write in the round before may have replaced the
        // document; `doc` from the top isn't used here.
        const model::Document* now = active_document(s);
        if (!now) return fail(NoOpenDocument{});
        const model::Node* node = now->nodes.find(id);
        if (!node) return fail(NoSuchNode{id});
        // Targets whose list is too short are skipped. The command fails only if no target has
        // this index.
        if (node->interactions.size() <= *index) continue;
        // Starts from the whole interaction when given, otherwise from the stored one, and the
        // separate fields go on top of either. The parsed values are copied and not moved, because
        // the next target needs them too.
        model::Interaction patched = *whole ? **whole : node->interactions[*index];
        if (*trigger) patched.trigger = **trigger;
        if (*actions) patched.actions = **actions;
        // Applied after `actions`, so it replaces the first entry of the new list: stored [A, B]
        // with action C becomes [C, B], and with actions [D, E] in the same request [C, E].
        if (*action) {
            if (patched.actions.empty())
                patched.actions.push_back(**action);
            else
                patched.actions.front() = **action;
        }
        if (*transition) patched.transition = **transition;
        if (*easing) patched.easing = **easing;
        if (duration) patched.duration_ms = *duration;
        if (*delay) patched.delay_ms = **delay;
        // Normalised here, ahead of settle_interaction, so that the test for missing actions sees
        // the normalised list. An empty `actions`, or a whole interaction with none, is refused
        // unless `action` supplies one.
        normalize_interaction(patched);
        if (patched.actions.empty()) return invalid_params(kSet, "an interaction needs an action");
        if (auto ok = settle_interaction(kSet, s, patched); !ok) return fail(ok.error());
        auto writable = document_mut(s);
        if (!writable) return fail(writable.error());
        model::Node* target = model::node_mut(**writable, id);
        if (!target) return fail(NoSuchNode{id});
        // The bound is tested again because this is the writable node, fetched separately from the
        // one checked above. `patched` can be moved, as it is rebuilt for each target.
        if (target->interactions.size() > *index)
            target->interactions.edit(
                [&](std::vector<model::Interaction>& list) { list[*index] = std::move(patched); });
        edited = true;
    }
    if (!edited) return fail(no_interaction_error(kSet, *index));
    return ok_result();
}

// Removes the interaction at one index from each target that has it. Later entries move down, so
// indexes held by a caller go stale: after removing 1 from [a, b, c], c is at 1.
CommandResult remove_interaction(Session& s, const json::Json& params) {
    auto index = interaction_index_param(kRemove, params);
    if (!index) return fail(index.error());
    auto targets = target_ids_param(kRemove, s, params);
    if (!targets) return fail(targets.error());
    bool removed = false;
    for (NodeId id : *targets) {
        const model::Document* doc = active_document(s);
        if (!doc) return fail(NoOpenDocument{});
        const model::Node* node = doc->nodes.find(id);
        if (!node) return fail(NoSuchNode{id});
        // Decided on the read-only node, so a target without this index doesn't cause a request
        // for a writable document.
        if (node->interactions.size() <= *index) continue;
        auto writable = document_mut(s);
        if (!writable) return fail(writable.error());
        model::Node* target = model::node_mut(**writable, id);
        target->interactions.edit([&](std::vector<model::Interaction>& list) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(*index));
        });
        removed = true;
    }
    // At least one target must have had the index; unlike clearing, removing nothing is an error.
    if (!removed) return fail(no_interaction_error(kRemove, *index));
    return ok_result();
}

// Empties the list of each target and succeeds even if all were empty already.
CommandResult clear_interactions(Session& s, const json::Json& params) {
    auto targets = target_ids_param(kClear, s, params);
    if (!targets) return fail(targets.error());
    const model::Document* doc = active_document(s);
    if (!doc) return fail(NoOpenDocument{});
    for (NodeId id : *targets) {
        // Looked up through the current document on each round, since clearing the previous target
        // may have replaced it.
        const model::Node* node = active_document(s)->nodes.find(id);
        if (!node) return fail(NoSuchNode{id});
        if (node->interactions.empty()) continue;  // nothing to clear: the snapshot stays shared
        auto writable = document_mut(s);
        if (!writable) return fail(writable.error());
        model::node_mut(**writable, id)->interactions.clear();
    }
    return ok_result();
}

}  // namespace

// All four records carry true, as each command can change the document. The parameter text spells
// out the forms the parsers take, so a new trigger, action or easing has to be added here as well.
std::vector<CommandRecord> interaction_commands() {
    return {
        {kAdd, "Add interaction",
         "{id?, trigger? {type: "
         "onClick|onHover|onPress|onDrag|mouseEnter|mouseLeave|mouseDown|mouseUp|afterDelay "
         "{ms}|keyPress {key (a key or a combination: Shift+K, Ctrl+Alt+Delete; or a controller button: "
         "Gamepad "
         "A|B|X|Y|LB|RB|LT|RT|View|Menu|LS|RS|Up|Down|Left|Right|Home)}}, action {type: navigate "
         "{preserveScroll?}|back|scrollTo {offset? [x, y] (where the layer ends up from the "
         "top-left)}|openOverlay {position?, offset? [x, y] (position manual: the overlay's top-left from "
         "the "
         "top-left of the layer that opens it; without it, right below that layer), close_on_outside? "
         "(default "
         "true), background?}|swapOverlay|closeOverlay|openUrl {url}|changeTo|setVariable {variable, value | "
         "expression (text, e.g. \"count + 1\")}|setVariableMode {collection, mode}|conditional {blocks "
         "[{condition? | expression? (text, e.g. \"count >= 3\"), actions}]}, dest?}, actions? [..], "
         "transition? {type: instant|dissolve|smartAnimate|moveIn|moveOut|push|slideIn|slideOut, direction?: "
         "left|right|top|bottom}, durationMs?, easing? "
         "linear|easeIn|easeOut|easeInOut|easeInBack|easeOutBack|easeInOutBack|gentle|quick|bouncy|slow|{"
         "customBezier {x1, y1, x2, y2}}|{customSpring {mass, stiffness, damping}}}, delayMs? (mouse enter, "
         "leave, down and up: how long after the gesture the actions run, up to 600000)} — or {id, dest} for "
         "a "
         "click-navigate. Returns {index}",
         add_interaction, true},
        {kClear, "Remove all interactions", "{ids?}", clear_interactions, true},
        {kRemove, "Remove interaction", "{id?, index}", remove_interaction, true},
        {kSet, "Edit interaction",
         "{id?, index, interaction {..}} replaces it; or patch fields: {id?, index, trigger?, action? (first "
         "action), actions?, transition?, durationMs?, easing?, delayMs?}",
         set_interaction, true},
    };
}

}  // namespace brendosta::engine

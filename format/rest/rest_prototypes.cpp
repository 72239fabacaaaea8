// Prototype interactions of the REST form: triggers, the actions they run on layers of the file, and
// the transition of the first navigating action.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "format/import_note_texts.h"
#include "format/rest/json_access.h"
#include "format/rest/rest_layers.h"
#include "model/expr.h"
#include "model/tree.h"

namespace brendosta::format::rest {

using json = brendosta::json::Json;
using model::json::push_import_note;

namespace {

// Bounds the loops over interactions, actions, expression arguments and key codes. Entries past
// the cap are left out without a note.
constexpr std::size_t kMaxItems = 256;

// Limits a duration to 0 through 60000 before the cast, since converting a negative or oversized
// double to an unsigned integer is undefined. The fraction is cut: 250.7 gives 250, -5 gives 0 and
// 90000 gives 60000.
std::uint32_t millis(double v) {
    return static_cast<std::uint32_t>(std::clamp(v, 0.0, 60000.0));
}

// An unknown name gives nullopt rather than a default, which leaves the fallback to the caller.
std::optional<model::OverlayPosition> overlay_position_from_name(std::string_view s) {
    using P = model::OverlayPosition;
    static constexpr std::pair<std::string_view, P> kNames[] = {{"CENTER", P::center},
                                                                {"TOP_LEFT", P::topLeft},
                                                                {"TOP_CENTER", P::topCenter},
                                                                {"TOP_RIGHT", P::topRight},
                                                                {"BOTTOM_LEFT", P::bottomLeft},
                                                                {"BOTTOM_CENTER", P::bottomCenter},
                                                                {"BOTTOM_RIGHT", P::bottomRight},
                                                                {"MANUAL", P::manual}};
    for (const auto& [name, p] : kNames)
        if (name == s) return p;
    return std::nullopt;
}

// Shared by all actions of one interaction, including those nested in conditionals, so that the
// first usable transition wins. It points into the source JSON, which must outlive the reading of
// the interaction.
struct Slot {
    const json* transition = nullptr;
};

// Top-level actions have depth 0 and a conditional is refused when its depth exceeds this, so
// depths 0 through 15 are read and depth 16 is skipped with a note.
constexpr int kMaxConditionalDepth = 15;
constexpr std::size_t kMaxBlocks = 64;
// Unlike the list caps, exceeding this rejects the expression instead of shortening it.
constexpr std::size_t kMaxArgs = 64;

std::optional<model::Expr> map_rest_expression(RestImportState& state, const json& expr, int depth);

// A variable's value in one mode: an alias to a known variable and the id of one of its collection's modes.
std::optional<model::Expr> map_rest_mode_lookup(RestImportState& state,
                                                const std::vector<const json*>& args) {
    // Each failed check below falls through to the single note at the end, so a lookup that can't
    // be mapped is reported once whatever the cause.
    std::optional<model::Expr> out;
    if (args.size() == 2) {
        const json* alias = member(*args[0], "value");
        auto id = alias ? read_rest_alias_id(*alias) : std::nullopt;
        const std::string* mode = text_of(*args[1], "value");
        // The variable must be known to the import state and also be found in the document,
        // because its collection is read from the document's copy.
        if (id && mode && state.variable_types.contains(*id)) {
            const model::Variables& vars = state.doc.variables;
            const model::Variable* variable = model::variable_by_id_or_name(vars, *id);
            const model::Collection* collection =
                variable ? model::collection_by_id_or_name(vars, variable->collection) : nullptr;
            // The mode must belong to this variable's own collection; a mode id from another
            // collection is refused even if it exists there.
            if (collection && std::any_of(collection->modes.begin(), collection->modes.end(),
                                          [&](const model::Mode& m) { return m.id == *mode; }))
                out = model::Expr{model::InModeExpr{variable->id, *mode}};
        }
    }
    if (!out)
        push_import_note(
            state.notes,
            std::string(interface_text(
                "variable mode lookups in prototype expressions that aren't a variable and one of its "
                "modes were skipped")));
    return out;
}

// Reads one of three shapes from the object's "value": a function call, an alias to a variable, or
// a literal. Any part that can't be read makes the whole expression nullopt, so a partly mapped
// formula never reaches the document. Some failures add a note here and others return silently, so
// callers that drop an action add their own note.
std::optional<model::Expr> map_rest_expression(RestImportState& state, const json& expr, int depth) {
    if (depth > model::kExprMaxDepth || !expr.is_object()) return std::nullopt;
    const json* value = member(expr, "value");
    if (!value) return std::nullopt;
    if (const std::string* function = value->is_object() ? text_of(*value, "expressionFunction") : nullptr) {
        // A missing or malformed argument list leaves this empty, which both the mode lookup and
        // the operator path refuse.
        std::vector<const json*> args;
        if (const json* list = member(*value, "expressionArguments"); list && list->is_array())
            for (std::size_t i = 0; i < list->size() && i < kMaxItems; ++i)
                args.push_back(&(*list)[i]);
        using Op = model::ExprOp;
        static constexpr std::pair<std::string_view, Op> kOps[] = {
            {"ADDITION", Op::add},
            {"SUBTRACTION", Op::subtract},
            {"MULTIPLICATION", Op::multiply},
            {"DIVISION", Op::divide},
            {"EQUALS", Op::equals},
            {"NOT_EQUAL", Op::notEqual},
            {"LESS_THAN", Op::less},
            {"LESS_THAN_OR_EQUAL", Op::lessOrEqual},
            {"GREATER_THAN", Op::greater},
            {"GREATER_THAN_OR_EQUAL", Op::greaterOrEqual},
            {"AND", Op::and_},
            {"OR", Op::or_},
            {"NOT", Op::not_},
            {"NEGATE", Op::negate}};
        // Handled before the operator table because its arguments are a variable and a mode id,
        // not operands to be mapped recursively.
        if (*function == "VAR_MODE_LOOKUP") return map_rest_mode_lookup(state, args);
        const auto* found = std::find_if(std::begin(kOps), std::end(kOps),
                                         [&](const auto& row) { return row.first == *function; });
        if (found == std::end(kOps)) {
            push_import_note(
                state.notes,
                std::string(interface_text("prototype expressions with unsupported functions were skipped")));
            return std::nullopt;
        }
        // Args holds up to 256 entries, enough to see that a list is longer than 64. Cutting a
        // longer list down would change the result, so the expression is refused.
        if (args.empty() || args.size() > kMaxArgs) return std::nullopt;
        model::OpExpr op{found->second, {}};
        for (const json* a : args) {
            // Each argument is itself an object with a "value", so nesting uses this same
            // function. In ADDITION of an alias and the literal 2, both operands are read at depth
            // 1, and failure of either discards the sum.
            auto arg = map_rest_expression(state, *a, depth + 1);
            if (!arg) return std::nullopt;
            op.args.push_back(std::move(*arg));
        }
        return model::Expr{std::move(op)};
    }
    // Aliases are tried before literals because an alias can be an object, which the literal path
    // would take for a color when no type is named.
    if (auto id = read_rest_alias_id(*value)) {
        if (state.variable_types.contains(*id)) return model::Expr{model::ValueExpr{model::AliasValue{*id}}};
        push_import_note(
            state.notes,
            std::string(interface_text(
                "prototype expressions on variables that aren't in the variables JSON were skipped")));
        return std::nullopt;
    }
    // The resolved type takes precedence over the plain one. If neither is a recognized name, the
    // type is inferred from the JSON value itself.
    const std::string* named = text_of(expr, "resolvedType");
    if (!named) named = text_of(expr, "type");
    std::optional<model::VariableType> type;
    if (is(named, "BOOLEAN")) type = model::VariableType::boolean;
    if (is(named, "STRING")) type = model::VariableType::string;
    if (is(named, "COLOR")) type = model::VariableType::color;
    if (is(named, "FLOAT")) type = model::VariableType::number;
    // Whatever is not a boolean, number or string is tried as a color; the read below can still
    // refuse it.
    if (!type)
        type = value->is_boolean()  ? model::VariableType::boolean
               : value->is_number() ? model::VariableType::number
               : value->is_string() ? model::VariableType::string
                                    : model::VariableType::color;
    auto literal = read_rest_variable_value(*type, *value);
    if (!literal) return std::nullopt;
    return model::Expr{model::ValueExpr{std::move(*literal)}};
}

// Declared ahead because this function and the conditional mapper call each other.
void map_rest_prototypes(RestImportState& state, const json& action, std::vector<model::Action>& out,
                         Slot& slot, int depth);

// Blocks of a conditional action: each condition must read; after the else block nothing more counts.
void map_rest_conditional(RestImportState& state, const json& blocks, std::vector<model::Action>& out,
                          Slot& slot, int depth) {
    // Built aside and appended at the end, so an unreadable condition can return without leaving a
    // partial conditional in the output.
    model::Conditional conditional;
    bool any = false;
    for (std::size_t i = 0; i < blocks.size() && i < kMaxBlocks; ++i) {
        const json& block = blocks[i];
        model::ConditionalBlock kept;
        const json* condition = member(block, "condition");
        // A missing or null condition marks the else block. A condition that is present but
        // unreadable is a failure, not an else.
        const bool is_else = !condition || condition->is_null();
        if (!is_else) {
            // Expression depth starts again at 0 here; it is counted separately from the nesting
            // of conditionals.
            kept.condition = map_rest_expression(state, *condition, 0);
            if (!kept.condition) {
                push_import_note(
                    state.notes,
                    std::string(interface_text(
                        "conditional prototype actions with conditions that can't be evaluated were "
                        "skipped")));
                // The whole conditional is dropped, not just this block. Without the block, a
                // later branch could run in cases that this condition would have caught.
                return;
            }
        }
        if (const json* actions = member(block, "actions"); actions && actions->is_array())
            for (std::size_t j = 0; j < actions->size() && j < kMaxItems; ++j)
                map_rest_prototypes(state, (*actions)[j], kept.actions, slot, depth + 1);
        // Blocks whose actions were all skipped are still kept, since a matching empty block must
        // stop later blocks from running. The conditional is dropped only when no block has an
        // action.
        any = any || !kept.actions.empty();
        conditional.blocks.push_back(std::move(kept));
        if (is_else) break;
    }
    if (any) out.push_back({std::move(conditional)});
}

// Appends what one action maps to: nothing when it is skipped, one entry for most kinds, or
// several when a lone unconditional block is unwrapped. Skipping an action does not stop its
// siblings, because the callers go on with the next one. The depth counts enclosing conditionals,
// and the slot collects the interaction's transition along the way.
void map_rest_prototypes(RestImportState& state, const json& action, std::vector<model::Action>& out,
                         Slot& slot, int depth) {
    const std::string* type = text_of(action, "type");
    if (is(type, "CONDITIONAL")) {
        // Checked before the blocks are visited, so recursion stays bounded for deeply nested
        // input.
        if (depth > kMaxConditionalDepth) {
            push_import_note(
                state.notes,
                std::string(interface_text("conditional prototype actions nested too deeply were skipped")));
            return;
        }
        const json* blocks = member(action, "conditionalBlocks");
        if (!blocks || !blocks->is_array() || blocks->empty()) return;
        const json& first = (*blocks)[0];
        const json* condition = member(first, "condition");
        // A single block without a condition runs unconditionally, so its actions go straight into
        // the caller's list and no conditional is created. The depth still grows, so chains of
        // such wrappers meet the same limit.
        if (blocks->size() == 1 && (!condition || condition->is_null())) {
            if (const json* actions = member(first, "actions"); actions && actions->is_array())
                for (std::size_t j = 0; j < actions->size() && j < kMaxItems; ++j)
                    map_rest_prototypes(state, (*actions)[j], out, slot, depth + 1);
            return;
        }
        map_rest_conditional(state, *blocks, out, slot, depth);
        return;
    }
    if (is(type, "BACK")) {
        out.push_back({model::Back{}});
    } else if (is(type, "CLOSE")) {
        out.push_back({model::CloseOverlay{}});
    } else if (is(type, "URL")) {
        const std::string* url = text_of(action, "url");
        // A blank address is skipped without a note. Trimming serves just this test: the stored
        // text keeps its surrounding spaces and is cut to 4096 bytes.
        if (url && !trim_whitespace(*url).empty()) out.push_back({model::OpenUrl{url->substr(0, 4096)}});
    } else if (is(type, "SET_VARIABLE")) {
        const std::string* variable = text_of(action, "variableId");
        // A missing variable id yields the end iterator too, so the one check below covers both a
        // missing and an unknown variable.
        auto known = variable ? state.variable_types.find(*variable) : state.variable_types.end();
        if (known == state.variable_types.end()) {
            push_import_note(
                state.notes,
                std::string(interface_text(
                    "set-variable actions on variables that aren't in the variables JSON were skipped")));
            return;
        }
        const json* value_object = member(action, "variableValue");
        if (!value_object || !value_object->is_object()) {
            push_import_note(
                state.notes,
                std::string(interface_text("set-variable actions without a value were skipped")));
            return;
        }
        const json* value = member(*value_object, "value");
        // Aliases and function calls become expressions evaluated later. Plain literals take the
        // path below, where they are checked against the type of the target variable rather than a
        // type named in the action.
        if (value &&
            (read_rest_alias_id(*value) || (value->is_object() && text_of(*value, "expressionFunction")))) {
            // The enclosing object is passed, not its value, because the expression reader looks
            // up "value" and the type name itself.
            auto expr = map_rest_expression(state, *value_object, 0);
            if (!expr) {
                push_import_note(
                    state.notes,
                    std::string(interface_text(
                        "set-variable actions with values that can't be evaluated were skipped")));
                return;
            }
            // The expression carries the value here, so the literal is left empty. The literal
            // path further down does the reverse.
            out.push_back({model::SetVariable{*variable, model::PropValue{}, std::move(expr)}});
            return;
        }
        // Stays empty when the value is missing or its JSON type doesn't match the variable, so
        // both cases end in the same note.
        std::optional<json> stored;
        if (value) switch (known->second) {
                case model::VariableType::color:
                    // All three color channels must be present; alpha is not required. The color
                    // is stored as hex text.
                    if (value->is_object() && member(*value, "r") && member(*value, "g") &&
                        member(*value, "b"))
                        stored = model::color_to_hex(rest_color(*value));
                    break;
                case model::VariableType::number:
                    // Numbers are held within plus or minus 1e9, so 5e9 is stored as 1e9. A
                    // non-finite number is refused instead of clamped.
                    if (value->is_number() && std::isfinite(value->get<double>()))
                        stored = std::clamp(value->get<double>(), -1e9, 1e9);
                    break;
                case model::VariableType::string:
                    if (value->is_string()) stored = *value;
                    break;
                case model::VariableType::boolean:
                    if (value->is_boolean()) stored = *value;
                    break;
            }
        if (!stored) {
            push_import_note(
                state.notes,
                std::string(interface_text(
                    "set-variable actions with values that don't fit the variable were skipped")));
            return;
        }
        out.push_back({model::SetVariable{*variable, model::PropValue(*stored), std::nullopt}});
    } else if (is(type, "SET_VARIABLE_MODE")) {
        const std::string* collection = text_of(action, "variableCollectionId");
        const std::string* mode = text_of(action, "variableModeId");
        // The mode is searched in the list of the named collection, so an id that belongs to a
        // different collection fails like an unknown one.
        auto modes = collection ? state.collection_modes.find(*collection) : state.collection_modes.end();
        if (modes != state.collection_modes.end() && mode &&
            std::find(modes->second.begin(), modes->second.end(), *mode) != modes->second.end())
            out.push_back({model::SetVariableMode{*collection, *mode}});
        else
            push_import_note(
                state.notes,
                std::string(interface_text(
                    "set-variable-mode actions on collections or modes that aren't in the variables "
                    "JSON were skipped")));
    } else if (is(type, "NODE")) {
        const std::string* dest_id = text_of(action, "destinationId");
        // Translates the source file's id into the document's own id. The id map must therefore
        // already hold the destinations, including layers that come later in the file, or their
        // links are skipped.
        const model::NodeId* dest = dest_id ? state.ids.find(*dest_id) : nullptr;
        if (!dest) {
            push_import_note(state.notes,
                             std::string(interface_text(
                                 "prototype actions without a destination in the file were skipped")));
            return;
        }
        const std::string* nav = text_of(action, "navigation");
        const model::NodeId id = *dest;
        // An action without a navigation kind counts as plain navigation.
        if (!nav || *nav == "NAVIGATE") {
            const json* keep = member(action, "preserveScrollPosition");
            // Scroll position is kept only for a JSON true; a missing value or text such as "true"
            // counts as false.
            out.push_back({model::Navigate{id, keep && keep->is_boolean() && keep->get<bool>()}});
        } else if (*nav == "SWAP") {
            out.push_back({model::SwapOverlay{id}});
        } else if (*nav == "SCROLL_TO") {
            out.push_back({model::ScrollTo{id, {}}});
        } else if (*nav == "CHANGE_TO") {
            out.push_back({model::ChangeTo{id}});
        } else if (*nav == "OVERLAY") {
            model::OpenOverlay overlay;
            overlay.dest = id;
            // Overlay settings belong to the destination frame, not to the action, so they are
            // looked up by the destination's source id. A frame without an entry keeps the
            // defaults of the overlay type.
            if (auto n = state.overlay_nodes.find(*dest_id); n != state.overlay_nodes.end()) {
                const json& node = *n->second;
                // An unknown position name becomes center, whereas a missing one leaves the
                // overlay's default.
                if (const std::string* p = text_of(node, "overlayPositionType"))
                    overlay.position =
                        overlay_position_from_name(*p).value_or(model::OverlayPosition::center);
                const std::string* outside = text_of(node, "overlayBackgroundInteraction");
                overlay.close_on_outside =
                    !member(node, "overlayBackgroundInteraction") || is(outside, "CLOSE_ON_CLICK_OUTSIDE");
                // Other background types, or a color that can't be read, leave the default
                // background.
                if (const json* bg = member(node, "overlayBackground");
                    bg && is(text_of(*bg, "type"), "SOLID_COLOR"))
                    if (const json* c = member(*bg, "color"))
                        if (auto color = read_rest_color(*c)) overlay.background = *color;
                // An offset has meaning just for manual placement. Both coordinates are needed,
                // and each is held within plus or minus 1e5.
                if (overlay.position == model::OverlayPosition::manual)
                    if (const json* rel = member(action, "overlayRelativePosition")) {
                        auto x = number_of(*rel, "x"), y = number_of(*rel, "y");
                        if (x && y)
                            overlay.offset = geom::Vec2{std::clamp(*x, -1e5, 1e5), std::clamp(*y, -1e5, 1e5)};
                    }
            }
            out.push_back({std::move(overlay)});
        } else {
            push_import_note(
                state.notes,
                std::string(interface_text("prototype navigations of unknown types were skipped")));
            // Returning here keeps a skipped navigation from claiming the transition slot.
            return;
        }
        // The interaction has one transition, so later navigations can't replace it. A null or
        // non-object transition leaves the slot open for the next navigating action.
        if (!slot.transition)
            if (const json* t = member(action, "transition"); t && t->is_object()) slot.transition = t;
    } else if (is(type, "UPDATE_MEDIA_RUNTIME")) {
        push_import_note(state.notes,
                         std::string(interface_text("video actions are not supported and were skipped")));
    } else {
        push_import_note(state.notes,
                         std::string(interface_text("prototype actions of unknown types were skipped")));
    }
}

// Settles the trigger first, then the delay, the actions and finally the transition, which is
// known only after the actions have been walked. Returns nullopt when the trigger is unusable or
// no action survives, so the caller never stores an interaction that does nothing.
std::optional<model::Interaction> read_rest_interaction(RestImportState& state, const json& element) {
    const json* trigger = member(element, "trigger");
    if (!trigger || !trigger->is_object()) return std::nullopt;
    const std::string* type = text_of(*trigger, "type");
    model::Interaction out;
    // This list and the one below are matched by index and must keep the same order: "MOUSE_ENTER"
    // at index 4 selects MouseEnter.
    static constexpr std::string_view kSimple[] = {"ON_CLICK",    "ON_HOVER",    "ON_PRESS",   "ON_DRAG",
                                                   "MOUSE_ENTER", "MOUSE_LEAVE", "MOUSE_DOWN", "MOUSE_UP"};
    const model::Trigger kTriggers[] = {model::OnClick{},   model::OnHover{},    model::OnPress{},
                                        model::OnDrag{},    model::MouseEnter{}, model::MouseLeave{},
                                        model::MouseDown{}, model::MouseUp{}};
    bool found = false;
    // The test on type guards the dereference when the trigger has no type text; such a trigger
    // ends in the unknown-type note.
    for (std::size_t i = 0; type && i < std::size(kSimple); ++i)
        if (*type == kSimple[i]) {
            out.trigger = kTriggers[i];
            found = true;
        }
    // Video triggers return early, so they get their own note rather than the one for unknown
    // types.
    if (is(type, "ON_MEDIA_HIT") || is(type, "ON_MEDIA_END")) {
        push_import_note(state.notes,
                         std::string(interface_text("video triggers are not supported and were skipped")));
        return std::nullopt;
    }
    if (is(type, "AFTER_TIMEOUT")) {
        out.trigger = model::AfterDelay{millis(number_of(*trigger, "timeout").value_or(0))};
        found = true;
    }
    if (is(type, "ON_KEY_DOWN") || is(type, "ON_KEY_UP")) {
        std::vector<double> codes;
        // Entries that are not numbers are dropped, and the order of the others is kept because
        // the key search below depends on it.
        if (const json* list = member(*trigger, "keyCodes"); list && list->is_array())
            for (std::size_t i = 0; i < list->size() && i < kMaxItems; ++i)
                if ((*list)[i].is_number()) codes.push_back((*list)[i].get<double>());
        const std::string* device = text_of(*trigger, "device");
        std::string key;
        // A trigger that names no device is read as a keyboard one; any other device takes the
        // controller path.
        if (!member(*trigger, "device") || is(device, "KEYBOARD")) {
            auto modifier = [](double c) {
                // Clamping first keeps the conversion to an integer defined for huge values. It
                // would not help with NaN, so callers test for finite codes beforehand.
                const auto n = static_cast<long long>(std::clamp(c, -1.0, 1000.0));
                return n == 16 || n == 17 || n == 18 || n == 91 || n == 92 || n == 93 || n == 224;
            };
            // Searches from the end, so the last code that isn't a modifier is the main key. For
            // 17, 16, 75 that is 75, giving "Ctrl+Shift+K". A non-finite code also stops the
            // search and is then refused by the name lookup, which drops the trigger.
            auto it = std::find_if(codes.rbegin(), codes.rend(),
                                   [&](double c) { return !std::isfinite(c) || !modifier(c); });
            // If all codes are modifiers, or there are none, no main key exists and the trigger is
            // skipped.
            auto name = it == codes.rend() ? std::nullopt : key_name_from_code(*it);
            if (!name) {
                push_import_note(
                    state.notes,
                    std::string(interface_text("key triggers without a supported key were skipped")));
                return std::nullopt;
            }
            bool ctrl = false, alt = false, shift = false, cmd = false;
            // Modifiers are gathered from the full list, wherever they stand. Four codes share the
            // Cmd flag, so holding several of them still adds one prefix.
            for (double c : codes) {
                if (!std::isfinite(c)) continue;
                const auto n = static_cast<long long>(std::clamp(c, -1.0, 1000.0));
                shift = shift || n == 16;
                ctrl = ctrl || n == 17;
                alt = alt || n == 18;
                cmd = cmd || n == 91 || n == 92 || n == 93 || n == 224;
            }
            // The prefixes have a fixed order, so the same combination gives the same text however
            // its codes were listed.
            key = std::string(ctrl ? "Ctrl+" : "") + (alt ? "Alt+" : "") + (shift ? "Shift+" : "") +
                  (cmd ? "Cmd+" : "") + *name;
        } else {
            // The button code is the index into this table, so the order matters: 0 is "Gamepad A"
            // and 12 is "Gamepad Up".
            static constexpr std::string_view kButtons[] = {
                "Gamepad A",  "Gamepad B",    "Gamepad X",    "Gamepad Y",     "Gamepad LB",  "Gamepad RB",
                "Gamepad LT", "Gamepad RT",   "Gamepad View", "Gamepad Menu",  "Gamepad LS",  "Gamepad RS",
                "Gamepad Up", "Gamepad Down", "Gamepad Left", "Gamepad Right", "Gamepad Home"};
            // Writing the range as a negated test also rejects NaN, since comparisons with it are
            // false. The last test refuses fractions such as 1.5, which the cast below would
            // silently turn into another button.
            if (codes.size() != 1 || !(codes[0] >= 0 && codes[0] <= 16) || codes[0] != std::trunc(codes[0])) {
                push_import_note(
                    state.notes,
                    std::string(interface_text(
                        "gamepad triggers without exactly one known controller button were skipped")));
                return std::nullopt;
            }
            key = std::string(kButtons[static_cast<std::size_t>(codes[0])]);
        }
        // The trigger is still imported; the note tells that it fires on press instead of release.
        if (is(type, "ON_KEY_UP"))
            push_import_note(state.notes,
                             std::string(interface_text("key up triggers import as key presses")));
        out.trigger = model::KeyPress{key};
        found = true;
    }
    if (!found) {
        push_import_note(state.notes,
                         std::string(interface_text("prototype triggers of unknown types were skipped")));
        return std::nullopt;
    }
    // The other triggers ignore any delay in the source, so their delay stays at its default.
    const bool delays = std::holds_alternative<model::MouseEnter>(out.trigger) ||
                        std::holds_alternative<model::MouseLeave>(out.trigger) ||
                        std::holds_alternative<model::MouseDown>(out.trigger) ||
                        std::holds_alternative<model::MouseUp>(out.trigger);
    if (delays) {
        // A delay takes precedence over a timeout, and with neither present the trigger fires
        // without waiting.
        auto d = number_of(*trigger, "delay");
        if (!d) d = number_of(*trigger, "timeout");
        out.delay_ms = millis(d.value_or(0));
    }
    // A fresh slot for each interaction keeps one interaction's transition from leaking into the
    // next.
    Slot slot;
    if (const json* actions = member(element, "actions"); actions && actions->is_array())
        for (std::size_t i = 0; i < actions->size() && i < kMaxItems; ++i)
            map_rest_prototypes(state, (*actions)[i], out.actions, slot, 0);
    // Skipped actions may already have left notes of their own; this one tells that the whole
    // interaction went with them.
    if (out.actions.empty()) {
        push_import_note(
            state.notes,
            std::string(interface_text("prototype interactions without supported actions were skipped")));
        return std::nullopt;
    }
    // Without a transition in the source, the type's defaults for transition, duration and easing
    // stand.
    if (!slot.transition) return out;
    const json& t = *slot.transition;
    const std::string* dir_text = text_of(t, "direction");
    // Left covers the explicit name as well as a missing or unknown direction.
    const model::Direction dir = is(dir_text, "RIGHT")    ? model::Direction::right
                                 : is(dir_text, "TOP")    ? model::Direction::top
                                 : is(dir_text, "BOTTOM") ? model::Direction::bottom
                                                          : model::Direction::left;
    const std::string* kind = text_of(t, "type");
    // Scroll animation has no counterpart in this mapping and becomes a smart animation. An
    // unknown type leaves the transition at its default, yet duration and easing are still read
    // below.
    if (is(kind, "DISSOLVE"))
        out.transition = model::Dissolve{};
    else if (is(kind, "SMART_ANIMATE") || is(kind, "SCROLL_ANIMATE"))
        out.transition = model::SmartAnimate{};
    else if (is(kind, "MOVE_IN"))
        out.transition = model::MoveIn{dir};
    else if (is(kind, "MOVE_OUT"))
        out.transition = model::MoveOut{dir};
    else if (is(kind, "PUSH"))
        out.transition = model::Push{dir};
    else if (is(kind, "SLIDE_IN"))
        out.transition = model::SlideIn{dir};
    else if (is(kind, "SLIDE_OUT"))
        out.transition = model::SlideOut{dir};
    else
        push_import_note(
            state.notes,
            std::string(interface_text("prototype transitions of unknown types play instantly")));
    // A missing duration becomes 300, while an explicit 0 stays 0.
    out.duration_ms = millis(number_of(t, "duration").value_or(300));
    if (const json* easing = member(t, "easing"))
        out.easing = read_rest_easing(text_of(*easing, "type"), easing);
    return out;
}

}  // namespace

// Maps a key code to the name used in key triggers, or nullopt for codes without one. The range
// test comes before the cast, which cuts fractions, so 13.0 gives "Enter" and 300 gives nothing.
std::optional<std::string> key_name_from_code(double code) {
    if (!std::isfinite(code) || code < 0 || code > 255) return std::nullopt;
    const int c = static_cast<int>(code);
    switch (c) {
        case 8:
            return "Backspace";
        case 9:
            return "Tab";
        case 13:
            return "Enter";
        case 27:
            return "Escape";
        case 32:
            return "Space";
        case 37:
            return "ArrowLeft";
        case 38:
            return "ArrowUp";
        case 39:
            return "ArrowRight";
        case 40:
            return "ArrowDown";
        case 46:
            return "Delete";
        default:
            break;
    }
    // For digits and letters the code equals the ASCII character, so it converts directly: 75
    // gives "K". Letters come out in upper case.
    if ((c >= 48 && c <= 57) || (c >= 65 && c <= 90)) return std::string(1, static_cast<char>(c));
    // Subtracting 111 makes 112 "F1" and 123 "F12".
    if (c >= 112 && c <= 123) return fmt::format("F{}", c - 111);
    return std::nullopt;
}

// Missing and unknown names both become ease-out, so a result always exists. The JSON object is
// needed just for the custom curves and may be null, in which case they use fixed fallback values.
model::Easing read_rest_easing(const std::string* name, const json* easing) {
    if (!name) return model::EaseOut{};
    static const std::pair<std::string_view, model::Easing> kNames[] = {
        {"LINEAR", model::Linear{}},
        {"EASE_IN", model::EaseIn{}},
        {"EASE_OUT", model::EaseOut{}},
        {"EASE_IN_AND_OUT", model::EaseInOut{}},
        {"EASE_IN_BACK", model::EaseInBack{}},
        {"EASE_OUT_BACK", model::EaseOutBack{}},
        {"EASE_IN_AND_OUT_BACK", model::EaseInOutBack{}},
        {"GENTLE", model::Gentle{}},
        {"GENTLE_SPRING", model::Gentle{}},
        {"QUICK", model::Quick{}},
        {"BOUNCY", model::Bouncy{}},
        {"SLOW", model::Slow{}}};
    for (const auto& [n, e] : kNames)
        if (n == *name) return e;
    // All four control values are needed; one missing value selects the fallback curve as a whole
    // instead of mixing given and default points. The x values stay within 0 to 1 so that the
    // curve has one output per moment in time, while y may overshoot up to 10 either way.
    if (*name == "CUSTOM_CUBIC_BEZIER") {
        const json* f = easing ? member(*easing, "easingFunctionCubicBezier") : nullptr;
        auto x1 = f ? number_of(*f, "x1") : std::nullopt, y1 = f ? number_of(*f, "y1") : std::nullopt;
        auto x2 = f ? number_of(*f, "x2") : std::nullopt, y2 = f ? number_of(*f, "y2") : std::nullopt;
        if (x1 && y1 && x2 && y2)
            return model::CustomBezier{std::clamp(*x1, 0.0, 1.0), std::clamp(*y1, -10.0, 10.0),
                                       std::clamp(*x2, 0.0, 1.0), std::clamp(*y2, -10.0, 10.0)};
        return model::CustomBezier{0.42, 0, 0.58, 1};
    }
    if (*name == "CUSTOM_SPRING") {
        const json* f = easing ? member(*easing, "easingFunctionSpring") : nullptr;
        auto mass = f ? number_of(*f, "mass") : std::nullopt,
             stiffness = f ? number_of(*f, "stiffness") : std::nullopt;
        auto damping = f ? number_of(*f, "damping") : std::nullopt;
        // Mass and stiffness must be positive, but damping may be 0. Values out of range select
        // the fallback spring, whereas large ones are capped: a mass of 20000 becomes 10000.
        if (mass && stiffness && damping && *mass > 0 && *stiffness > 0 && *damping >= 0)
            return model::CustomSpring{std::min(*mass, 10000.0), std::min(*stiffness, 1e6),
                                       std::min(*damping, 1e6)};
        return model::CustomSpring{1, 100, 15};
    }
    return model::EaseOut{};
}

// Reads the interactions list when it has entries; otherwise it builds one interaction from the
// node's single-transition properties. Malformed or unsupported entries are left out, so the
// result can be shorter than the list or empty.
std::vector<model::Interaction> map_rest_interactions(RestImportState& state, const json& node) {
    std::vector<model::Interaction> out;
    const json* list = member(node, "interactions");
    if (list && list->is_array() && !list->empty()) {
        for (std::size_t i = 0; i < list->size() && i < kMaxItems; ++i)
            if (auto interaction = read_rest_interaction(state, (*list)[i]))
                out.push_back(std::move(*interaction));
        // Returns even when no entry survived, so a node whose interactions were all skipped
        // doesn't gain a link from the older properties.
        return out;
    }
    const std::string* dest = text_of(node, "transitionNodeID");
    const model::NodeId* it = dest ? state.ids.find(*dest) : nullptr;
    if (!it) return out;
    model::Interaction interaction;
    // The trigger is left at the interaction's default, since these properties name none.
    interaction.actions.push_back({model::Navigate{*it, false}});
    const std::uint32_t duration = millis(number_of(node, "transitionDuration").value_or(0));
    // A missing or zero duration is stored as 300 but gets no dissolve, so the default transition
    // stays. A duration of 450 is stored as it is, with a dissolve.
    interaction.duration_ms = duration == 0 ? 300 : duration;
    if (duration != 0) interaction.transition = model::Dissolve{};
    // No easing object exists in this form, so a custom curve name yields its fallback values.
    interaction.easing = read_rest_easing(text_of(node, "transitionEasing"), nullptr);
    out.push_back(std::move(interaction));
    return out;
}

}  // namespace brendosta::format::rest

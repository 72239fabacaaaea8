/*
 * Ties layer properties to variables and unties them again. The command handler reads the
 * parameters, checks the variable against each target layer, and only then edits the document
 * layer by layer, so a refusal changes nothing. The check compares the scope a field needs with
 * the scopes the variable's type can have, with separate rules for component properties,
 * visibility and layout grids. A binding is stored in the layer's `bound` map under the field key,
 * and for solid fills and strokes the paint is adjusted along with it.
 */
#include "engine/cmd/variable/variable_binding.h"

#include <fmt/format.h>

#include "engine/dispatcher.h"
#include "engine/layers/paint_slots.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/sync/style_apply.h"
#include "engine/sync/variable_apply.h"
#include "engine/values/variable_edits.h"
#include "model/tree.h"
#include "model/variables.h"

namespace brendosta::engine {

// Tries the fixed table first, by exact name, and then reads the field as a paint slot. The
// document and id matter only for fills, whose scope depends on the kind of layer. The returned
// views point to string literals, so they stay valid after the call.
std::optional<std::string_view> binding_field_scope(const model::Document& doc, NodeId id,
                                                    std::string_view field) {
    static constexpr std::pair<std::string_view, std::string_view> kTable[] = {
        {"width", "WIDTH_HEIGHT"},
        {"height", "WIDTH_HEIGHT"},
        {"minWidth", "WIDTH_HEIGHT"},
        {"maxWidth", "WIDTH_HEIGHT"},
        {"minHeight", "WIDTH_HEIGHT"},
        {"maxHeight", "WIDTH_HEIGHT"},
        {"gap", "GAP"},
        {"rowGap", "GAP"},
        {"columnGap", "GAP"},
        {"crossGap", "GAP"},
        {"padding", "GAP"},
        {"paddingTop", "GAP"},
        {"paddingRight", "GAP"},
        {"paddingBottom", "GAP"},
        {"paddingLeft", "GAP"},
        {"paddingHorizontal", "GAP"},
        {"paddingVertical", "GAP"},
        {"opacity", "OPACITY"},
        {"cornerRadius", "CORNER_RADIUS"},
        {"topLeftRadius", "CORNER_RADIUS"},
        {"topRightRadius", "CORNER_RADIUS"},
        {"bottomLeftRadius", "CORNER_RADIUS"},
        {"bottomRightRadius", "CORNER_RADIUS"},
        {"strokeWeight", "STROKE_FLOAT"},
        {"strokeTopWeight", "STROKE_FLOAT"},
        {"strokeRightWeight", "STROKE_FLOAT"},
        {"strokeBottomWeight", "STROKE_FLOAT"},
        {"strokeLeftWeight", "STROKE_FLOAT"},
        {"fontSize", "FONT_SIZE"},
        {"fontWeight", "FONT_WEIGHT"},
        {"fontStyle", "FONT_STYLE"},
        {"fontFamily", "FONT_FAMILY"},
        {"lineHeight", "LINE_HEIGHT"},
        {"letterSpacing", "LETTER_SPACING"},
        {"paragraphSpacing", "PARAGRAPH_SPACING"},
        {"paragraphIndent", "PARAGRAPH_INDENT"},
        {"characters", "TEXT_CONTENT"},
    };
    for (const auto& [key, scope] : kTable)
        if (key == field) return scope;
    auto slot = parse_paint_slot(field);
    if (!slot) return std::nullopt;
    switch (slot->list) {
        // The same fill key needs a different scope by layer: text, then frames, components,
        // component sets and instances, then the rest. A layer that isn't found also ends up as
        // SHAPE_FILL.
        case PaintList::fills: {
            auto n = model::node_by_id(doc, id);
            if (n && model::is_kind<model::Text>(n->kind)) return "TEXT_FILL";
            if (n &&
                (model::is_kind<model::Frame>(n->kind) || model::is_kind<model::Component>(n->kind) ||
                 model::is_kind<model::ComponentSet>(n->kind) || model::is_kind<model::Instance>(n->kind)))
                return "FRAME_FILL";
            return "SHAPE_FILL";
        }
        case PaintList::strokes:
            return "STROKE_COLOR";
        case PaintList::effects:
            // For example `effects/0/color` needs EFFECT_COLOR, while a number such as
            // `effects/0/radius` needs EFFECT_FLOAT.
            return slot->property == "color" ? "EFFECT_COLOR" : "EFFECT_FLOAT";
        // Layout grids have no scope, so `binding_refusal` checks their type itself.
        case PaintList::layoutGrids:
            return std::nullopt;
    }
    return std::nullopt;
}

namespace {

constexpr std::string_view kComponentPrefix = "componentProperties/";

// Why the variable may not be bound to the key on the layer, or none.
std::optional<std::string> binding_refusal(const model::Document& doc, NodeId id, const std::string& key,
                                           const model::Variable& variable) {
    // The result is the message for the user, and none means the binding may go ahead. The checks
    // use the variable's resolved type; its own `scopes` setting isn't consulted.
    const model::VariableType type = variable.resolved_type;
    const std::string_view type_name = variable_type_name(type);
    // The rest of the key is the property name, so `componentProperties/Label` gives `Label`. This
    // branch returns on all paths and never reaches the scope checks below.
    if (key.size() >= kComponentPrefix.size() && key.starts_with(kComponentPrefix)) {
        const std::string name = key.substr(kComponentPrefix.size());
        auto n = model::node_by_id(doc, id);
        const auto* inst = n ? std::get_if<model::Instance>(&n->kind) : nullptr;
        if (inst == nullptr)
            return fmt::format("{} is not an instance (component properties are bound on instances)", id);
        auto main = model::node_by_id(doc, inst->component);
        // Variant properties belong to the component set, which is reached from the instance
        // through its main component to that component's parent. They are looked for first,
        // because the search below sees only the component's own `props`.
        if (main && main->parent) {
            auto set = model::node_by_id(doc, *main->parent);
            if (set && model::is_kind<model::ComponentSet>(set->kind)) {
                auto names = variant_property_names(doc, *set);
                if (std::find(names.begin(), names.end(), name) != names.end()) {
                    if (type != model::VariableType::string)
                        return fmt::format("`{}` is a variant property: bind a string variable", name);
                    return std::nullopt;
                }
            }
        }
        // If the main component can't be found, `def` stays null and the message is the same as
        // for an unknown property name.
        const auto* component = main ? std::get_if<model::Component>(&main->kind) : nullptr;
        const model::PropDef* def = nullptr;
        if (component != nullptr)
            if (auto it = component->props.find(name); it != component->props.end()) def = &it->second;
        if (def == nullptr) return fmt::format("the instance has no property named `{}`", name);
        if (std::holds_alternative<model::PropBoolean>(*def)) {
            if (type != model::VariableType::boolean)
                return fmt::format("`{}` is a boolean property: bind a boolean variable", name);
        } else if (std::holds_alternative<model::PropText>(*def)) {
            if (type != model::VariableType::string)
                return fmt::format("`{}` is a text property: bind a string variable", name);
        } else {
            return fmt::format("`{}`: only boolean and text properties can be bound to variables", name);
        }
        return std::nullopt;
    }
    const auto refuse = [&] { return fmt::format("`{}` doesn't take a {} variable", key, type_name); };
    // `visible` isn't in the scope table, so its type has to be checked here.
    if (key == "visible")
        return type == model::VariableType::boolean ? std::nullopt : std::optional(refuse());
    // The field fits when its scope is among those the variable's type can have. For `width` that
    // means WIDTH_HEIGHT must be listed by `scopes_for_type`; otherwise the message names the
    // field and the type.
    if (auto scope = binding_field_scope(doc, id, key)) {
        const auto scopes = model::scopes_for_type(type);
        const bool fits = std::any_of(scopes.begin(), scopes.end(),
                                      [&](const model::ScopeInfo& info) { return info.name == *scope; });
        return fits ? std::nullopt : std::optional(refuse());
    }
    auto slot = parse_paint_slot(key);
    // Grid fields get past the scope check because they have none, so this is where non-number
    // variables are turned away.
    if (slot && slot->list == PaintList::layoutGrids && type != model::VariableType::number) return refuse();
    return std::nullopt;
}

// The solid paint a fills or strokes colour key names: its transparency moves between the bound colour
// and the paint's opacity.
void adjust_layer_paint(model::Node& node, const std::string& key, bool binding) {
    // Keys that aren't paint slots, and slots in effects or layout grids, leave the layer as it
    // is, so callers can pass any field key.
    auto slot = parse_paint_slot(key);
    if (!slot || (slot->list != PaintList::fills && slot->list != PaintList::strokes)) return;
    adjust_bound_solid_paint(slot->list == PaintList::fills ? node.fills : node.strokes, key, binding);
}

// Reads and checks everything first, then edits. Layers that already are in the wanted state are
// passed over, so repeating the command changes nothing.
CommandResult variable_bind(Session& s, const json::Json& params) {
    constexpr std::string_view command = "variable.bind";
    auto key = required_text_param(command, params, "field");
    if (!key) return fail(key.error());
    // Without a variable the command unbinds, so the lookup and the type checks below are skipped.
    auto var_ref = text_param(params, "variable");
    // Noted before the ids are resolved, so that an empty target can be told from a bad one. With
    // no ids and no selection, an `Unavailable` error is accepted and the command goes on with no
    // layers, still reporting an unknown variable. Other errors are returned.
    const bool nothing_named = ids_or_selection(s, params).empty();
    auto ids = target_ids_param(command, s, params);
    if (!ids && !(nothing_named && ids.error().is<Unavailable>())) return fail(ids.error());
    std::vector<NodeId> layers = ids ? std::move(*ids) : std::vector<NodeId>{};
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // This is the document before any edit. It serves the checks only, since `document_make_mut`
    // below may put another document in its place.
    const model::Document& seen = *(*tab)->document;
    std::optional<model::Variable> variable;
    if (var_ref) {
        const model::Variable* v = model::variable_by_id_or_name(seen.variables, *var_ref);
        if (v == nullptr) return invalid_params(command, "no such variable");
        // Copied, so that the id used in the loop below doesn't depend on the old document staying
        // alive.
        variable = *v;
        // All layers are checked before the first edit. Checking inside the loop below could leave
        // some layers bound when a later one is refused.
        for (NodeId id : layers)
            if (auto why = binding_refusal(seen, id, *key, *variable)) return invalid_params(command, *why);
    }
    for (NodeId id : layers) {
        // Looked up afresh on each pass, because an edit to the layer before may have replaced the
        // document.
        auto now = model::node_by_id(*(*tab)->document, id);
        if (!now) return fail(NoSuchNode{id});
        auto it = now->bound->find(*key);
        if (!variable) {
            // Leaving before `document_make_mut` keeps the document untouched when there is
            // nothing to unbind.
            if (it == now->bound->end()) continue;
            // From here on `now` and `it` belong to the earlier state of the document and must not
            // be used; the map is read again from `node`.
            model::Node* node = model::node_mut(document_make_mut((*tab)->document), id);
            auto bound = *node->bound;
            bound.erase(*key);
            node->bound = std::move(bound);
            // The `false` marks an unbinding, which moves transparency back from the colour to the
            // paint's opacity.
            adjust_layer_paint(*node, *key, false);
            continue;
        }
        // Already bound to this variable. Going on would adjust the paint a second time for the
        // same binding.
        if (it != now->bound->end() && it->second == variable->id) continue;
        model::Node* node = model::node_mut(document_make_mut((*tab)->document), id);
        // The paint is prepared for the bound colour in the same pass that stores the binding, so
        // the two don't drift apart.
        adjust_layer_paint(*node, *key, true);
        auto bound = *node->bound;
        // Replaces a binding to another variable, as a field holds one variable at a time.
        bound.insert_or_assign(*key, variable->id);
        node->bound = std::move(bound);
    }
    return ok_result();
}

}  // namespace

// The handler has internal linkage, so this record is how the rest of the engine reaches it. The
// text lists the accepted field forms, so keep it in step with `binding_refusal` and the scope
// table when fields are added.
std::vector<CommandRecord> variable_binding_commands() {
    return {
        {"variable.bind", "Bind variable",
         "{ids?, field (fill|stroke (first "
         "paint)|fills/<i>/color|strokes/<i>/color|fills/<i>/stops/<j>/color "
         "(gradient stops)|effects/<i>/<offsetX|offsetY|radius|startRadius|spread|color>|layoutGrids/<i>/"
         "<size|count|gutter|offset>|componentProperties/<name> (instances: boolean/text properties; variant "
         "properties take string variables naming a value)|width|height|opacity "
         "(percent)|cornerRadius|gap|paddingHorizontal|characters|visible|fontSize…; list indices bottom "
         "first), variable (null unbinds)}",
         variable_bind, true},
    };
}

}  // namespace brendosta::engine

/*
 * Handles the commands that add, edit, delete, bind and report component properties. Properties
 * live in two places: variant properties are encoded in the names of a set's variants, while other
 * kinds are definitions in each component's props map. Edit and delete therefore resolve a holder
 * first, try the variant route when it is a set, and only then look through the definitions of its
 * carriers, the components that hold the property. Parameters that need no document are checked
 * before the document is opened for change. The table at the end ties command names to handlers.
 */
#include "engine/cmd/component/property_commands.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/text_search.h"
#include "base/unicode.h"
#include "engine/cmd/component/properties_report.h"
#include "engine/components/component_lookups.h"
#include "engine/components/component_properties.h"
#include "engine/components/component_sets.h"
#include "engine/components/property_edits.h"
#include "engine/components/variant_names.h"
#include "engine/dispatcher.h"
#include "engine/params/command_errors.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Accepts a non-negative integer in either signed or unsigned form; -1, 2.5 and "2" give nothing.
std::optional<std::uint64_t> place_index(const json::Json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer() && v.get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(v.get<std::int64_t>());
    return std::nullopt;
}

CommandResult component_add_property(Session& s, const json::Json& params) {
    return add_component_property("component.addProperty", s, params);
}

// A variant property of a set: values renamed, the property renamed or moved, then the default chosen.
CommandResult edit_variant_property(const json::Json& params, model::Document& doc,
                                    const PropertyHolder& holder, const std::string& name,
                                    const std::optional<std::string>& new_name,
                                    const std::vector<std::string>& values) {
    constexpr std::string_view command = "component.editProperty";
    // The name the property has once the edit is done. The variant names are rewritten with it, so
    // everything after that loop must look the property up by this name.
    const std::string current = new_name.value_or(name);
    std::optional<std::pair<std::string, std::string>> rename;
    auto value = text_param(params, "value");
    auto new_value = text_param(params, "newValue");
    // A value is renamed only when both parameters are given, and the old one must be among the
    // values the set already has.
    if (value && new_value) {
        if (std::find(values.begin(), values.end(), *value) == values.end())
            return invalid_params(command, fmt::format("`{}` has no value `{}`", name, *value));
        // Variant names use ',' and '=' as separators, so a value containing one would be split
        // differently when the name is read back.
        std::string trimmed(base::trim_white_space(*new_value));
        if (trimmed.empty() || base::contains_variant_separator(trimmed))
            return invalid_params(command, "`newValue` must be non-empty, without ',' or '='");
        rename.emplace(*value, std::move(trimmed));
    }
    std::vector<std::string> order = variant_property_order(doc, holder.id);
    // The old name is removed before the place is clamped, so the limit is the count of the other
    // properties. With Size, State, Icon, moving Icon to 0 gives Icon, Size, State, and index 9
    // becomes 2, the end.
    if (const json::Json* index = param_value(params, "index"); index && !index->is_null()) {
        auto place = place_index(*index);
        if (!place) return invalid_params(command, "`index`: a property place (0 = first)");
        std::erase(order, name);
        order.insert(
            order.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(*place, order.size())),
            current);
    } else if (new_name) {
        // A rename without a move keeps the property's place; order has to carry the new name
        // because the values below are stored under it.
        std::replace(order.begin(), order.end(), name, current);
    }
    // Every carrier's name is rewritten, even one without this property, since a changed order
    // affects the whole name.
    for (NodeId c : holder.carriers) {
        model::Node* n = model::node_mut(doc, c);
        if (!n) return fail(NoSuchNode{c});
        VariantNameValues v = variant_values_of_name(n->name);
        if (auto it = v.find(name); it != v.end()) {
            // The text is moved out before the erase invalidates the iterator. With S renamed to
            // Small and Size to Scale, {Size: S, State: On} becomes {Scale: Small, State: On}.
            // Without a property rename the same key is erased and put back.
            std::string text = std::move(it->second);
            if (rename && text == rename->first) text = rename->second;
            v.erase(it);
            v[current] = std::move(text);
        }
        n->name = variant_name_from_values(v, order);
    }
    // Runs after the names are rewritten, so default is compared with the new values: if S was
    // just renamed to Small, the parameter must say Small.
    auto wanted_default = text_param(params, "default");
    if (!wanted_default) return ok_result();
    auto d = default_variant(doc, holder.id);
    std::optional<NodeId> f;
    if (d) {
        // Looks first for the variant that differs from the current default in this property
        // alone. If the default is {Size: S, State: On} and L is wanted, {Size: L, State: On} is
        // preferred; otherwise the first carrier with Size L is taken.
        VariantNameValues wanted = variant_values_of_name(doc.nodes.find(*d)->name);
        wanted[current] = *wanted_default;
        for (NodeId c : holder.carriers)
            if (variant_values_of_name(doc.nodes.find(c)->name) == wanted) {
                f = c;
                break;
            }
        if (!f)
            for (NodeId c : holder.carriers) {
                VariantNameValues v = variant_values_of_name(doc.nodes.find(c)->name);
                if (auto it = v.find(current); it != v.end() && it->second == *wanted_default) {
                    f = c;
                    break;
                }
            }
    }
    if (!d || !f)
        return invalid_params(command, fmt::format("no variant has {}={}", current, *wanted_default));
    // The default is the variant in the top-left place, so choosing another means trading
    // positions. Nothing moves when the chosen variant already is the default.
    if (*f != *d) {
        model::Node* a = model::node_mut(doc, *f);
        // Both positions are copied as numbers before either is written, otherwise the second
        // write would read the first one's result. With the chosen variant at (120, 0) and the
        // default at (0, 0), they end at (0, 0) and (120, 0).
        const double fx = a->transform.e, fy = a->transform.f;
        model::Node* b = model::node_mut(doc, *d);
        const double dx = b->transform.e, dy = b->transform.f;
        b->transform.e = fx;
        b->transform.f = fy;
        a = model::node_mut(doc, *f);
        a->transform.e = dx;
        a->transform.f = dy;
        grow_set_to_fit(doc, holder.id);
    }
    return ok_result();
}

// Edits a copy of the definition, then writes that copy to every carrier that has the property.
// Variant properties of a set branch off to edit_variant_property before any definition is looked
// at.
CommandResult component_edit_property(Session& s, const json::Json& params) {
    constexpr std::string_view command = "component.editProperty";
    auto ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(command, "select a component");
    auto name = text_param(params, "name");
    if (!name) return invalid_params(command, "`name` must be a string");
    std::optional<std::string> new_name;
    if (auto given = text_param(params, "newName")) {
        auto checked = check_property_name(command, *given);
        if (!checked) return fail(checked.error());
        // Set only for a real change, so repeating the current name doesn't collide with itself in
        // the holder_has_property check below.
        if (*checked != *name) new_name = std::move(*checked);
    }
    auto docp = document_mut(s);
    if (!docp) return fail(docp.error());
    model::Document& doc = **docp;
    auto holder = property_holder_of(doc, ids.front());
    if (!holder) return invalid_params(command, "select a component or component set");
    if (new_name && holder_has_property(doc, *holder, *new_name))
        return invalid_params(command, fmt::format("a property named `{}` already exists", *new_name));
    if (holder->is_set)
        for (auto& [prop, values] : variant_properties_of_set(doc, holder->id))
            if (prop == *name) return edit_variant_property(params, doc, *holder, *name, new_name, values);

    // The first carrier holding the name supplies the definition to start from, and the edited
    // result replaces the definition in the others too.
    std::optional<model::PropDef> def;
    for (NodeId c : holder->carriers) {
        const model::Node* n = doc.nodes.find(c);
        const auto* comp = n ? std::get_if<model::Component>(&n->kind) : nullptr;
        if (!comp) continue;
        if (auto it = comp->props.find(*name); it != comp->props.end()) {
            def = it->second;
            break;
        }
    }
    if (!def) return fail(no_property_named_error(command, *name));
    std::optional<std::vector<NodeId>> preferred;
    if (const json::Json* p = param_value(params, "preferred"); p && !p->is_null()) {
        if (!std::holds_alternative<model::PropInstanceSwap>(*def) &&
            !std::holds_alternative<model::PropSlot>(*def))
            return invalid_params(command, "`preferred` is for instance swap and slot properties");
        auto list = preferred_param(command, doc, params);
        if (!list) return fail(list.error());
        preferred = std::move(*list);
    }
    // A null default counts as not given. The type of the value read, together with the kind of
    // definition, picks the field to change; text and instance swap defaults are set in place so
    // the rest of the definition survives.
    if (const json::Json* given = param_value(params, "default"); given && !given->is_null()) {
        auto read = property_value_from_json(command, doc, *name, *def, *given);
        if (!read) return fail(read.error());
        if (read->is_boolean()) {
            def = model::PropBoolean{read->get<bool>()};
        } else if (read->is_string() && std::holds_alternative<model::PropText>(*def)) {
            std::get<model::PropText>(*def).default_ = read->get<std::string>();
        } else if (auto id = value_as_node_id(*read);
                   id && std::holds_alternative<model::PropInstanceSwap>(*def)) {
            std::get<model::PropInstanceSwap>(*def).default_ = *id;
        }
    }
    if (preferred) {
        if (auto* swap = std::get_if<model::PropInstanceSwap>(&*def)) swap->preferred = *preferred;
        if (auto* slot = std::get_if<model::PropSlot>(&*def)) slot->preferred = *preferred;
    }
    for (NodeId c : holder->carriers) {
        const model::Node* n = doc.nodes.find(c);
        if (!n) return fail(NoSuchNode{c});
        const auto* comp = std::get_if<model::Component>(&n->kind);
        if (!comp || !comp->props.contains(*name)) continue;
        // Read from this carrier before its entry is erased, because follow_new_default needs the
        // value being replaced and carriers may have had different defaults.
        const json::Json old_default = property_default_value(comp->props.at(*name));
        auto& props = std::get<model::Component>(model::node_mut(doc, c)->kind).props;
        props.erase(*name);
        // The definition is stored under its final name first; references are renamed next, and
        // the new default is followed under that final name last.
        props[new_name.value_or(*name)] = *def;
        if (new_name)
            if (auto renamed = rename_property_references(doc, c, *name, new_name); !renamed)
                return fail(renamed.error());
        if (auto followed = follow_new_default(doc, c, new_name.value_or(*name), old_default,
                                               property_default_value(*def));
            !followed)
            return fail(followed.error());
    }
    return ok_result();
}

// The layer parameter wins over the ids or selection, of which the first is used. A property that
// is null or empty means unbind, so a missing property isn't an error here.
CommandResult component_bind_property(Session& s, const json::Json& params) {
    constexpr std::string_view command = "component.bindProperty";
    std::optional<NodeId> layer = node_id_param(params, "layer");
    if (!layer) {
        auto ids = ids_or_selection(s, params);
        if (!ids.empty()) layer = ids.front();
    }
    if (!layer) return invalid_params(command, "`layer` required");
    auto property = text_param(params, "property");
    auto field = text_param(params, "field");
    if (field && *field != "visible" && *field != "characters" && *field != "mainComponent" &&
        *field != "slot")
        return invalid_params(command, "field: visible|characters|mainComponent|slot");
    auto docp = document_mut(s);
    if (!docp) return fail(docp.error());
    if (auto bound = bind_layer_to_property(command, **docp, *layer, property, field); !bound)
        return fail(bound.error());
    // Adopting the layer's text applies to a binding, not to an unbinding, and comes after the
    // bind has succeeded.
    if (property && !property->empty())
        if (auto adopted = adopt_layer_text_as_default(**docp, *layer, *property); !adopted)
            return fail(adopted.error());
    return ok_result();
}

CommandResult component_properties(Session& s, const json::Json& params) {
    constexpr std::string_view command = "component.properties";
    auto ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(command, "select a component or instance");
    // Reads through the current tab instead of document_mut, since the report changes nothing.
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    return component_properties_report(*(*tab)->document, ids.front());
}

}  // namespace

// A variant property is deleted by taking it out of the variants' names; any other kind by erasing
// its definition from the carriers. The variant route returns early, so a name found there isn't
// looked for among the definitions.
CommandResult component_delete_property(Session& s, const json::Json& params) {
    constexpr std::string_view command = "component.deleteProperty";
    auto ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(command, "select a component");
    auto name = text_param(params, "name");
    if (!name) return invalid_params(command, "`name` must be a string");
    auto docp = document_mut(s);
    if (!docp) return fail(docp.error());
    model::Document& doc = **docp;
    auto holder = property_holder_of(doc, ids.front());
    if (!holder) return invalid_params(command, "select a component or component set");
    if (holder->is_set) {
        // Taken once, before the loop starts rewriting the names of the variants.
        const std::vector<std::string> order = variant_property_order(doc, holder->id);
        if (std::find(order.begin(), order.end(), *name) != order.end()) {
            for (NodeId c : holder->carriers) {
                model::Node* n = model::node_mut(doc, c);
                if (!n) return fail(NoSuchNode{c});
                VariantNameValues v = variant_values_of_name(n->name);
                v.erase(*name);
                // A variant whose last property goes would be left with no name: {State: On}
                // without State becomes "Default", while {Size: S, State: On} keeps its Size part.
                n->name = v.empty() ? std::string("Default") : variant_name_from_values(v, order);
            }
            return ok_result();
        }
    }
    // Carriers of a set needn't all have the definition, so those without it are skipped and the
    // command fails only when none had it.
    bool held = false;
    for (NodeId c : holder->carriers) {
        const model::Node* n = doc.nodes.find(c);
        const auto* comp = n ? std::get_if<model::Component>(&n->kind) : nullptr;
        if (!comp || !comp->props.contains(*name)) continue;
        held = true;
        std::get<model::Component>(model::node_mut(doc, c)->kind).props.erase(*name);
        // Passes no new name, where an edit passes the replacement, so one function serves both
        // cases.
        if (auto renamed = rename_property_references(doc, c, *name, std::nullopt); !renamed)
            return fail(renamed.error());
    }
    if (!held) return fail(no_property_named_error(command, *name));
    return ok_result();
}

// The last field is false for component.properties, whose handler only reads, and true for the
// commands that change the document.
std::vector<CommandRecord> component_property_commands() {
    return {
        {"component.addProperty", "Add component property",
         "{id? (component, set, or a layer inside a component: it gets bound), name, type: "
         "boolean|text|instanceSwap|variant|slot, default?, layer? (node bound to it; a frame for slots), "
         "preferred? (instance swap and slot properties: component or set ids offered first), ids? (in place "
         "of id)}",
         component_add_property, true},
        {"component.editProperty", "Edit component property",
         "{id? (component or set), name, newName?, default? (variant properties: that variant takes the "
         "top-left "
         "place), value? + newValue? (rename a variant value), index? (variant properties: move to this "
         "place; the "
         "variants' names follow), preferred? (instance swap and slot properties: component or set ids "
         "offered "
         "first), ids? (in place of id)}",
         component_edit_property, true},
        {"component.deleteProperty", "Delete component property",
         "{id? (component or set), name, ids? (in place of id)}", component_delete_property, true},
        {"component.bindProperty", "Bind layer to property",
         "{layer?, property (null/\"\" unbinds), field?: visible|characters|mainComponent|slot, ids? (in "
         "place of layer)}",
         component_bind_property, true},
        {"component.properties", "Component properties",
         "{id? (component, set or instance), ids? (in place of id)}", component_properties, false},
    };
}

}  // namespace brendosta::engine

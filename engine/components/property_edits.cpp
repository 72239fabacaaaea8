/*
 * Adds properties to components, binds layers to them, and carries a new default, a rename or a
 * removal through to the layers and instances concerned. property_holder_of turns a target into
 * its owner and the components that carry the definitions, and adding a property runs over each
 * carrier. Layers and instances refer to a property by its name as a string, in `prop_refs` and
 * `props`, so a rename has to be walked through both. A definition must be stored before a layer
 * is bound to it, since binding looks it up. Nodes are read through find and written through
 * model::node_mut.
 */
#include "engine/components/property_edits.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/text_search.h"
#include "base/unicode.h"
#include "engine/components/component_lookups.h"
#include "engine/components/component_properties.h"
#include "engine/components/component_sets.h"
#include "engine/components/variant_names.h"
#include "engine/instance_rules.h"
#include "engine/layers/layer_queries.h"
#include "engine/params/doc_errors.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "json/print.h"
#include "model/component_index.h"
#include "model/style_runs.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

constexpr std::size_t kMaxPropertyNameChars = 200;
// Entries of `preferred` past this many are ignored without an error, and so are not checked
// either.
constexpr std::size_t kMaxPreferred = 500;

const model::Node* find(const model::Document& doc, NodeId id) {
    return doc.nodes.find(id);
}

template <class K>
bool node_is(const model::Document& doc, NodeId id) {
    const model::Node* n = find(doc, id);
    return n && model::is_kind<K>(n->kind);
}

bool is_component_or_set(const model::Document& doc, NodeId id) {
    return node_is<model::Component>(doc, id) || node_is<model::ComponentSet>(doc, id);
}

// The layer field a property drives, by the position of its type in PropDef: boolean, text,
// instance swap, variant, slot. Variant properties (3) drive none and give an empty string. These
// strings are the keys of `prop_refs`, so reordering the alternatives or renaming a string would
// break existing references.
std::string_view field_of(const model::PropDef& def) {
    switch (def.index()) {
        case 0:
            return "visible";
        case 1:
            return "characters";
        case 2:
            return "mainComponent";
        case 4:
            return "slot";
        default:
            return "";
    }
}

// The layers whose references name this component's properties: those inside it, but not the component
// itself, not what a nested component holds (its layers name its own properties) and not the layers of an
// instance (they carry the references of the main they copy); an instance itself is one of them.
std::vector<NodeId> layers_naming_properties_of(const model::Document& doc, NodeId component) {
    std::vector<NodeId> out;
    const model::Node* root = find(doc, component);
    if (!root) return out;
    // Children are pushed in reverse so that the first is popped first: for children A and B, A
    // with its subtree comes out before B. The component itself is never pushed.
    std::vector<NodeId> stack(root->children.rbegin(), root->children.rend());
    // A sound tree visits each layer once; the bound keeps a damaged one from looping.
    for (std::size_t steps = 0; !stack.empty() && steps < doc.nodes.size(); ++steps) {
        const NodeId id = stack.back();
        stack.pop_back();
        const model::Node* n = find(doc, id);
        if (!n || model::is_kind<model::Component>(n->kind)) continue;
        out.push_back(id);
        if (model::is_kind<model::Instance>(n->kind)) continue;
        stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
    }
    return out;
}

// References to `name` among the component's layers that a property of `def`'s type can't drive (they
// were left by a property of that name that is gone) are dropped, so that the new property does not
// take them over.
void drop_unfit_references(model::Document& doc, NodeId component, std::string_view name,
                           const model::PropDef& def) {
    // For a text property "Label", a layer's `characters` reference to "Label" stays and its
    // `visible` reference to "Label" goes; references to other names are left alone.
    const std::string_view fits = field_of(def);
    for (NodeId id : layers_naming_properties_of(doc, component)) {
        const model::Node* n = find(doc, id);
        if (!n || n->prop_refs->empty()) continue;
        bool unfit = false;
        for (const auto& [field, prop] : *n->prop_refs)
            unfit = unfit || (prop == name && field != fits);
        if (!unfit) continue;
        auto& refs = *model::node_mut(doc, id)->prop_refs;
        for (auto it = refs.begin(); it != refs.end();)
            it = it->second == name && it->first != fits ? refs.erase(it) : std::next(it);
    }
}

// Every instance showing the component, ascending, from the document's component index (brought up to
// date first).
std::vector<NodeId> instances_of_component(model::Document& doc, NodeId component) {
    model::refresh_component_index(doc);
    return instances_of(doc, component);
}

}  // namespace

// None when the target has no property owner. Otherwise `carriers` are the components in whose
// `props` the definitions are kept, and an added definition must reach each of them or the
// variants of a set would disagree.
std::optional<PropertyHolder> property_holder_of(const model::Document& doc, NodeId target) {
    const PropertyOwner owner = property_owner(doc, target);
    if (owner.kind == PropertyOwnerKind::none) return std::nullopt;
    return PropertyHolder{owner.id, owner.kind == PropertyOwnerKind::set,
                          property_targets(owner.kind, owner.id, doc)};
}

bool holder_has_property(const model::Document& doc, const PropertyHolder& holder, std::string_view name) {
    for (NodeId c : holder.carriers) {
        const model::Node* n = find(doc, c);
        const auto* comp = n ? std::get_if<model::Component>(&n->kind) : nullptr;
        if (comp && comp->props.contains(std::string(name))) return true;
    }
    // A set's variant properties are looked up through the set, not in the `props` of its
    // carriers, so they need a check of their own; without it a text property could take the name
    // of a variant property.
    if (holder.is_set)
        for (const std::string& p : variant_property_order(doc, holder.id))
            if (p == name) return true;
    return false;
}

EngineResult<std::string> check_property_name(std::string_view command, std::string_view text) {
    // Trimmed before the checks, so that a name of spaces alone counts as empty. The trimmed form
    // is what comes back: callers must store the result, not the text they passed in.
    std::string name(base::trim_white_space(text));
    // Each refusal says which rule the name breaks.
    if (name.empty()) return invalid_params(command, "property names must be non-empty");
    if (base::char_count(name) > kMaxPropertyNameChars)
        return invalid_params(command,
                              fmt::format("property names are at most {} characters", kMaxPropertyNameChars));
    // Variants spell their properties in the layer name as "Size=Large, State=Hover", so either
    // sign inside a property name would make that text ambiguous.
    if (base::contains_variant_separator(name))
        return invalid_params(command, "property names must be without ',' or '='");
    return name;
}

EngineResult<std::vector<NodeId>> preferred_param(std::string_view command, const model::Document& doc,
                                                  const json::Json& params) {
    std::vector<NodeId> out;
    const json::Json* v = param_value(params, "preferred");
    if (v == nullptr || v->is_null()) return out;
    if (!v->is_array()) return invalid_params(command, "`preferred`: an array of component ids");
    std::set<NodeId> seen;
    std::size_t read = 0;
    for (const json::Json& e : *v) {
        // `read` counts entries, repeats included, and the loop stops at the 501st before looking
        // at it.
        if (read++ == kMaxPreferred) break;
        auto id = value_as_node_id(e);
        if (!id || !is_component_or_set(doc, *id))
            return invalid_params(command, fmt::format("`preferred`: {} is not a component or component set",
                                                       json::json_to_compact_text(e)));
        if (seen.insert(*id).second) out.push_back(*id);
    }
    return out;
}

// Turns a given value into the form the property stores, choosing by the position of its type in
// PropDef, the same order field_of relies on. Callers should keep the returned value, which can
// differ in type from the one passed in.
EngineResult<json::Json> property_value_from_json(std::string_view command, const model::Document& doc,
                                                  std::string_view name, const model::PropDef& def,
                                                  const json::Json& value) {
    switch (def.index()) {
        case 0:
            if (value.is_boolean()) return value;
            if (value.is_string() && value.get<std::string>() == "true") return json::Json(true);
            if (value.is_string() && value.get<std::string>() == "false") return json::Json(false);
            return invalid_params(command, fmt::format("`{}` is a boolean property", name));
        case 1:
            if (value.is_string()) return value;
            // A number is taken as its compact JSON text, so 12 becomes "12".
            if (value.is_number()) return json::Json(json::json_to_compact_text(value));
            return invalid_params(command, fmt::format("`{}` is a text property", name));
        case 2: {
            auto id = value_as_node_id(value);
            // The value kept is the component that component_of_layer finds for the id, which need
            // not be the id given.
            std::optional<NodeId> main = id ? component_of_layer(doc, *id) : std::nullopt;
            if (!main) return invalid_params(command, fmt::format("`{}` takes a component id", name));
            return json::json_uint(*main);
        }
        case 3: {
            const auto& options = std::get<model::PropVariant>(def).options;
            // Values that aren't strings are compared by their JSON text, so the number 2 picks an
            // option "2".
            std::string text =
                value.is_string() ? value.get<std::string>() : json::json_to_compact_text(value);
            if (std::find(options.begin(), options.end(), text) == options.end())
                return invalid_params(
                    command, fmt::format("`{}` must be one of {}", name, bracketed_options(options)));
            return json::Json(text);
        }
        default:
            return invalid_params(
                command,
                fmt::format("`{}` is a slot: fill it with instance.slotInsert or by adding layers to it",
                            name));
    }
}

// Binds one field of the layer to a property of the component around it, or unbinds when the
// property is missing or empty: the given field alone, or all fields if none is given. The checks
// run before the write, so a refused binding leaves the layer as it was. A field already bound to
// another property is rebound, while the layer's other fields keep their references.
EngineResult<void> bind_layer_to_property(std::string_view command, model::Document& doc, NodeId layer,
                                          const std::optional<std::string>& property,
                                          const std::optional<std::string>& field) {
    const model::Node* l = find(doc, layer);
    if (!l) return fail(NoSuchNode{layer});
    if (enclosing_instance(doc, layer))
        return invalid_params(
            command,
            "layers inside an instance can't be bound (bind the nested instance itself, or edit its main)");
    auto component = enclosing_component_or_self(doc, layer);
    if (!component) return invalid_params(command, "the layer isn't inside a component");
    if (!property || property->empty()) {
        model::Node* m = model::node_mut(doc, layer);
        if (field)
            m->prop_refs->erase(*field);
        else
            m->prop_refs->clear();
        return {};
    }
    const model::Node* c = find(doc, *component);
    const auto& defs = std::get<model::Component>(c->kind).props;
    auto it = defs.find(*property);
    if (it == defs.end())
        return invalid_params(command, fmt::format("the component has no property `{}`", *property));
    // Refused here because field_of gives an empty string for a variant, which would otherwise be
    // stored as a field name.
    if (std::holds_alternative<model::PropVariant>(it->second))
        return invalid_params(command, "variant properties pick a variant; they can't be bound to a layer");
    const std::string wanted(field_of(it->second));
    if (field && *field != wanted)
        return invalid_params(command, fmt::format("`{}` can only control `{}`", *property, wanted));
    // enclosing_component_or_self can return the layer itself, so the component has to be ruled
    // out explicitly.
    if (wanted == "visible" && layer == *component)
        return invalid_params(command, "the component itself can't be hidden by its own property");
    if (wanted == "characters" && !model::is_kind<model::Text>(l->kind))
        return invalid_params(command, "text properties bind to text layers");
    if (wanted == "mainComponent" && !model::is_kind<model::Instance>(l->kind))
        return invalid_params(command, "instance swap properties bind to instances");
    if (wanted == "slot") {
        if (!model::is_kind<model::Frame>(l->kind))
            return invalid_params(command, "slot properties bind to frames inside the component");
        // A slot property belongs to at most one frame of the component. The layer itself is
        // skipped, so binding it again to the same slot succeeds.
        for (NodeId other : layers_naming_properties_of(doc, *component)) {
            if (other == layer) continue;
            const model::Node* o = find(doc, other);
            if (!o) continue;
            auto ref = o->prop_refs->find("slot");
            if (ref != o->prop_refs->end() && ref->second == *property)
                return invalid_params(
                    command,
                    fmt::format("another frame of the component is already the slot `{}`", *property));
        }
    }
    (*model::node_mut(doc, layer)->prop_refs)[wanted] = *property;
    return {};
}

// Makes the text of a layer the default of a text property, provided no other layer of the
// carriers shows that property yet. A layer that isn't text or has no property owner is no error:
// nothing changes and the call succeeds.
EngineResult<void> adopt_layer_text_as_default(model::Document& doc, NodeId layer,
                                               std::string_view property) {
    const model::Node* l = find(doc, layer);
    const auto* text = l ? std::get_if<model::Text>(&l->kind) : nullptr;
    if (!text) return {};
    auto holder = property_holder_of(doc, layer);
    if (!holder) return {};
    // Another layer already showing the property keeps what it shows.
    for (NodeId c : holder->carriers)
        for (NodeId id : layers_naming_properties_of(doc, c)) {
            // Skipping the layer itself lets the call work whether or not it is already bound to
            // the property.
            if (id == layer) continue;
            const model::Node* o = find(doc, id);
            if (!o) continue;
            auto ref = o->prop_refs->find("characters");
            if (ref != o->prop_refs->end() && ref->second == property) return {};
        }
    const std::string wanted = (*text)->characters;
    const std::string name(property);
    for (NodeId c : holder->carriers) {
        const model::Node* n = find(doc, c);
        const auto* comp = n ? std::get_if<model::Component>(&n->kind) : nullptr;
        if (!comp) continue;
        auto it = comp->props.find(name);
        if (it == comp->props.end() || !std::holds_alternative<model::PropText>(it->second)) continue;
        // A copy, because the stored default is overwritten next and the instances still have to
        // be compared with the old one.
        const std::string old = std::get<model::PropText>(it->second).default_;
        if (old == wanted) continue;
        std::get<model::PropText>(std::get<model::Component>(model::node_mut(doc, c)->kind).props[name])
            .default_ = wanted;
        // Instances still showing the old default show the new one.
        for (NodeId inst : instances_of_component(doc, c)) {
            const model::Node* i = find(doc, inst);
            if (!i) return fail(NoSuchNode{inst});
            const auto& values = std::get<model::Instance>(i->kind).props;
            auto v = values.find(name);
            // With "Button" giving way to "Buy", an instance storing "Button" now stores "Buy" and
            // one storing "Send" keeps it. An instance whose text was set to "Button" on purpose
            // can't be told apart and follows too.
            if (v == values.end() || !v->second.get().is_string() ||
                v->second.get().get<std::string>() != old)
                continue;
            std::get<model::Instance>(model::node_mut(doc, inst)->kind).props[name] =
                model::PropValue(json::Json(wanted));
        }
    }
    return {};
}

// Carries a changed default into the instances and the component's own layers; the definition
// itself isn't written here. `old_value` must be the default from before the change, as it singles
// out the instances that still show it. If both values are equal nothing is touched.
EngineResult<void> follow_new_default(model::Document& doc, NodeId component, std::string_view property,
                                      const json::Json& old_value, const json::Json& new_value) {
    if (old_value == new_value) return {};
    const std::string name(property);
    for (NodeId inst : instances_of_component(doc, component)) {
        const model::Node* i = find(doc, inst);
        if (!i) return fail(NoSuchNode{inst});
        const auto& values = std::get<model::Instance>(i->kind).props;
        auto v = values.find(name);
        if (v == values.end() || !(v->second.get() == old_value)) continue;
        std::get<model::Instance>(model::node_mut(doc, inst)->kind).props[name] = model::PropValue(new_value);
    }
    // The main shows its defaults: its own layers bound to the property follow.
    for (NodeId id : layers_naming_properties_of(doc, component)) {
        const model::Node* n = find(doc, id);
        if (!n || n->prop_refs->empty()) continue;
        auto text = n->prop_refs->find("characters");
        if (text != n->prop_refs->end() && text->second == name && new_value.is_string()) {
            const auto* t = std::get_if<model::Text>(&n->kind);
            const std::string& wanted = new_value.get_ref<const std::string&>();
            if (t && (*t)->characters != wanted) {
                model::TextData& data = *std::get<model::Text>(model::node_mut(doc, id)->kind);
                // Runs and paragraphs are stored beside the characters, so the text is replaced as
                // a range, from 0 to its full length, instead of assigning `characters` and
                // leaving them as they were.
                model::replace_text_range(data, 0, model::text_char_count(data), wanted);
            }
        }
        // Looked up afresh because the text edit above may have gone through node_mut; the pointer
        // from before the write isn't used again.
        n = find(doc, id);
        auto shown = n->prop_refs->find("visible");
        if (shown != n->prop_refs->end() && shown->second == name && new_value.is_boolean() &&
            n->visible != new_value.get<bool>())
            model::node_mut(doc, id)->visible = new_value.get<bool>();
    }
    return {};
}

// Checks the parameters, finds the component or set that owns the properties, builds a definition
// from `type`, and writes it to each carrier. Then instances get the default value and the layer,
// if there is one, is bound. Variant properties return early, as they are written into the
// variants' names and not as a definition.
CommandResult add_component_property(std::string_view command, Session& s, const json::Json& params) {
    auto ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params(command, "select a component");
    const NodeId target = ids.front();
    auto raw_name = text_param(params, "name");
    if (!raw_name) return invalid_params(command, "`name` must be a string");
    auto name = check_property_name(command, *raw_name);
    if (!name) return fail(name.error());
    auto type = text_param(params, "type");
    if (!type) return invalid_params(command, "`type` must be a string");
    auto docp = document_mut(s);
    if (!docp) return fail(docp.error());
    model::Document& doc = **docp;
    if (enclosing_instance(doc, target))
        return invalid_params(command, "select a component, not a layer of an instance");
    auto holder = property_holder_of(doc, target);
    if (!holder)
        return invalid_params(command, "select a component, a component set or a layer inside a component");

    std::optional<NodeId> layer = node_id_param(params, "layer");
    // Without `layer`, a target inside the component is the one to bind. A selected variant isn't:
    // it differs from the holder, which is the set, but is itself a component, so the property is
    // added with no binding.
    if (!layer && target != holder->id && !node_is<model::Component>(doc, target)) layer = target;
    const model::Node* layer_node = layer ? find(doc, *layer) : nullptr;

    if (holder_has_property(doc, *holder, *name))
        return invalid_params(command, fmt::format("a property named `{}` already exists", *name));

    const std::string kind = base::ascii_lowered(*type);
    model::PropDef def;
    if (kind == "bool" || kind == "boolean") {
        def = model::PropBoolean{bool_param(params, "default").value_or(true)};
    } else if (kind == "text") {
        // The default is the one given, else the characters of the text layer to be bound, so that
        // the property starts with what the layer shows, else the property's own name.
        auto given = text_param(params, "default");
        if (given)
            def = model::PropText{*given};
        else if (layer_node && model::is_kind<model::Text>(layer_node->kind))
            def = model::PropText{std::get<model::Text>(layer_node->kind)->characters};
        else
            def = model::PropText{*name};
    } else if (kind == "instance" || kind == "instanceswap" || kind == "instance_swap") {
        // The layer's current component stands in for a missing default; with neither the command
        // fails, since a swap property has to point at a component.
        std::optional<NodeId> given = node_id_param(params, "default");
        if (!given && layer_node && model::is_kind<model::Instance>(layer_node->kind))
            given = std::get<model::Instance>(layer_node->kind).component;
        if (!given) return invalid_params(command, "default: a component id");
        auto main = component_of_layer(doc, *given);
        if (!main) return invalid_params(command, "default: a component id");
        auto preferred = preferred_param(command, doc, params);
        if (!preferred) return fail(preferred.error());
        def = model::PropInstanceSwap{*main, std::move(*preferred)};
    } else if (kind == "slot") {
        if (!layer_node || !model::is_kind<model::Frame>(layer_node->kind))
            return invalid_params(command,
                                  "a slot is a frame inside the component: select one (or pass `layer`)");
        auto preferred = preferred_param(command, doc, params);
        if (!preferred) return fail(preferred.error());
        def = model::PropSlot{std::move(*preferred)};
    } else if (kind == "variant") {
        // A default that is blank or holds ',' or '=' falls back to "Default" without an error,
        // since the value is about to become part of a layer name.
        std::string value = "Default";
        if (auto given = text_param(params, "default")) {
            std::string trimmed(base::trim_white_space(*given));
            if (!trimmed.empty() && !base::contains_variant_separator(trimmed)) value = std::move(trimmed);
        }
        NodeId set = holder->id;
        std::vector<NodeId> carriers = holder->carriers;
        // Variant properties need a set, so a lone component is first wrapped in one. The holder
        // was found before that, so the set's id and carriers are taken anew.
        if (!holder->is_set) {
            const NodeId single[] = {holder->id};
            auto built = build_component_set(doc, single);
            if (!built) return fail(built.error());
            set = *built;
            carriers = property_targets(PropertyOwnerKind::set, set, doc);
        }
        for (NodeId c : carriers) {
            model::Node* n = model::node_mut(doc, c);
            if (!n) return fail(NoSuchNode{c});
            const std::string pair = *name + "=" + value;
            // For a property "State", a name already made of pairs is extended, so "Size=Large"
            // becomes "Size=Large, State=Default"; a plain name such as "Button" is replaced and
            // becomes "State=Default".
            n->name = base::contains_equals_sign(n->name) ? n->name + ", " + pair : pair;
        }
        set_selection(s, {set});
        return json::Json{{"id", set}};
    } else {
        return invalid_params(command, "type: boolean|text|instanceSwap|variant|slot");
    }

    for (NodeId c : holder->carriers) {
        model::Node* n = model::node_mut(doc, c);
        if (!n) return fail(NoSuchNode{c});
        std::get<model::Component>(n->kind).props[*name] = def;
        drop_unfit_references(doc, c, *name, def);
    }
    // Slots have no value to hand out: their definition is built from preferred components and no
    // default.
    if (!std::holds_alternative<model::PropSlot>(def)) {
        const json::Json value = property_default_value(def);
        for (NodeId c : holder->carriers)
            for (NodeId inst : instances_of_component(doc, c)) {
                const model::Node* i = find(doc, inst);
                if (!i) return fail(NoSuchNode{inst});
                // A value already stored under this name is kept and not reset to the default.
                if (std::get<model::Instance>(i->kind).props.contains(*name)) continue;
                std::get<model::Instance>(model::node_mut(doc, inst)->kind).props[*name] =
                    model::PropValue(value);
            }
    }
    // Comes last because bind_layer_to_property looks the property up in the component's `props`,
    // where the loop above has just put it.
    if (layer)
        if (auto bound = bind_layer_to_property(command, doc, *layer, *name, std::nullopt); !bound)
            return fail(bound.error());
    return json::Json{{"id", holder->id}, {"name", *name}};
}

// Moves the layers' references and the instances' values and bindings from the old name to the new
// one, or removes them when `new_name` is none. The component's own `props` map is read and not
// changed here, so the definition is the caller's to move or erase.
EngineResult<void> rename_property_references(model::Document& doc, NodeId component,
                                              std::string_view old_name,
                                              const std::optional<std::string>& new_name) {
    const model::Node* c = find(doc, component);
    const auto* comp = c ? std::get_if<model::Component>(&c->kind) : nullptr;
    // Takes effect if the definition is already stored under the new name, and clears leftover
    // references to that name before the renamed ones join them. The definition is passed as a
    // copy, because dropping references writes to the document it lives in.
    if (comp && new_name)
        if (auto def = comp->props.find(*new_name); def != comp->props.end())
            drop_unfit_references(doc, component, *new_name, model::PropDef(def->second));
    for (NodeId id : layers_naming_properties_of(doc, component)) {
        const model::Node* n = find(doc, id);
        if (!n) continue;
        bool uses = false;
        for (const auto& [field, prop] : *n->prop_refs)
            uses = uses || prop == old_name;
        if (!uses) continue;
        auto& refs = *model::node_mut(doc, id)->prop_refs;
        for (auto it = refs.begin(); it != refs.end();) {
            if (it->second != old_name) {
                ++it;
            } else if (new_name) {
                it->second = *new_name;
                ++it;
            } else {
                it = refs.erase(it);
            }
        }
    }
    // An instance can bind a property to a variable as well as store a value for it, and the
    // binding is keyed by prefix plus name, so a rename has to move both.
    const std::string old_key = std::string(kComponentPropertyPrefix) + std::string(old_name);
    for (NodeId inst : instances_of_component(doc, component)) {
        const model::Node* i = find(doc, inst);
        if (!i) return fail(NoSuchNode{inst});
        const auto& props = std::get<model::Instance>(i->kind).props;
        const bool has_value = props.contains(std::string(old_name));
        const bool has_binding = i->bound->contains(old_key);
        if (!has_value && !has_binding) continue;
        model::Node* m = model::node_mut(doc, inst);
        auto& values = std::get<model::Instance>(m->kind).props;
        if (auto it = values.find(std::string(old_name)); it != values.end()) {
            // Taken out before the erase, which destroys the entry. A value already stored under
            // the new name is overwritten.
            model::PropValue v = std::move(it->second);
            values.erase(it);
            if (new_name) values[*new_name] = std::move(v);
        }
        if (auto it = m->bound->find(old_key); it != m->bound->end()) {
            std::string variable = std::move(it->second);
            m->bound->erase(it);
            if (new_name)
                (*m->bound)[std::string(kComponentPropertyPrefix) + *new_name] = std::move(variable);
        }
    }
    return {};
}

}  // namespace brendosta::engine

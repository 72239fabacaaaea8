/*
 * Builds the JSON answer to which properties a layer has. The layer is first resolved to one main
 * component, then to the set containing that component, if there is one. Variant properties are
 * read out of the variants' names across the set, while the other definitions come from the main's
 * own props map. For an instance each property also carries its current value; for a main or a
 * set, slot properties list their layers instead. The groups of conflicting variants are added
 * last.
 */
#include "engine/cmd/component/properties_report.h"

#include "base/gcc_warnings.h"
#include "engine/components/component_lookups.h"
#include "engine/components/component_properties.h"
#include "engine/components/variant_names.h"
#include "engine/layers/layer_queries.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Starts from an explicit array, so an empty list is reported as [] and not as null.
json::Json id_list(const std::vector<NodeId>& ids) {
    json::Json out = json::Json::array();
    for (NodeId id : ids)
        out.push_back(id);
    return out;
}

json::Json text_list(const std::vector<std::string>& texts) {
    json::Json out = json::Json::array();
    for (const std::string& t : texts)
        out.push_back(t);
    return out;
}

// A slot gets no default key, and preferred or options appear only for the kinds that carry them.
// The type name is looked up by the alternative's position in PropDef, so kPropDefNames must keep
// the order of the alternatives.
json::Json definition_object(const std::string& name, const model::PropDef& def) {
    json::Json p = json::Json::object();
    p["name"] = name;
    p["type"] = std::string(model::kPropDefNames[def.index()]);
    if (!std::holds_alternative<model::PropSlot>(def)) p["default"] = property_default_value(def);
    if (const auto* swap = std::get_if<model::PropInstanceSwap>(&def))
        p["preferred"] = id_list(swap->preferred);
    if (const auto* slot = std::get_if<model::PropSlot>(&def)) p["preferred"] = id_list(slot->preferred);
    if (const auto* variant = std::get_if<model::PropVariant>(&def))
        p["options"] = text_list(variant->options);
    return p;
}

}  // namespace

// g++ 12: members of an engaged optional taken for unset where it is inlined.
PELTO_GCC12_QUIET_UNSET
json::Json component_properties_report(const model::Document& doc, NodeId id) {
    const model::Node* node = doc.nodes.find(id);
    if (!node) return nullptr;
    // An instance leads to its component, a component to itself, a set to its default variant. A
    // set without a default variant falls through to the enclosing component test.
    NodeId main = id;
    const model::Instance* instance = std::get_if<model::Instance>(&node->kind);
    if (instance) {
        main = instance->component;
    } else if (model::is_kind<model::Component>(node->kind)) {
        main = id;
    } else if (auto d = model::is_kind<model::ComponentSet>(node->kind) ? default_variant(doc, id)
                                                                        : std::nullopt) {
        main = *d;
    } else if (auto c = enclosing_component_or_self(doc, id)) {
        main = *c;
    } else {
        return json::Json{{"properties", json::Json::array()}};
    }

    // When the instance's component isn't in the document, m is null and the report keeps the
    // component id with a null set and no properties.
    const model::Node* m = doc.nodes.find(main);
    std::optional<NodeId> set = m ? containing_component_set(doc, main) : std::nullopt;
    json::Json properties = json::Json::array();
    if (set) {
        const VariantNameValues own = variant_values_of_name(m->name);
        VariantNameValues defaults;
        if (auto d = default_variant(doc, *set)) defaults = variant_values_of_name(doc.nodes.find(*d)->name);
        for (auto& [name, options] : variant_properties_of_set(doc, *set)) {
            json::Json p = json::Json::object();
            p["name"] = name;
            p["type"] = "variant";
            p["options"] = text_list(options);
            // The default variant's own value wins, then the first option, then null.
            if (auto it = defaults.find(name); it != defaults.end())
                p["default"] = it->second;
            else if (!options.empty())
                p["default"] = options.front();
            else
                p["default"] = nullptr;
            if (instance) {
                auto it = own.find(name);
                p["value"] = it != own.end() ? json::Json(it->second) : json::Json();
            }
            properties.push_back(std::move(p));
        }
    }

    const auto* component = m ? std::get_if<model::Component>(&m->kind) : nullptr;
    if (component) {
        // For a set the search covers the whole set, so a slot's layers can include frames of
        // other variants, although the definitions come from the one main.
        const auto slots = slot_frames_in(doc, instance ? id : set.value_or(main));
        for (const auto& [name, def] : component->props) {
            json::Json p = definition_object(name, def);
            const bool is_slot = std::holds_alternative<model::PropSlot>(def);
            if (!instance) {
                if (is_slot) {
                    std::vector<NodeId> layers;
                    for (const auto& [layer, prop] : slots)
                        if (prop == name) layers.push_back(layer);
                    p["layers"] = id_list(layers);
                }
            } else if (is_slot) {
                p["value"] = nullptr;
                // Takes the first frame of that name that the document still holds; the value
                // stays null when there is none.
                for (const auto& [layer, prop] : slots) {
                    if (prop != name) continue;
                    const model::Node* l = doc.nodes.find(layer);
                    if (!l) continue;
                    // The "slot" mark in overrides is what instance.resetSlot erases, so edited
                    // turns false after a reset.
                    p["value"] = json::Json{{"layer", layer},
                                            {"edited", l->overrides->contains("slot")},
                                            {"layers", static_cast<std::uint64_t>(l->children.size())}};
                    break;
                }
            } else {
                // A property the instance hasn't set shows the definition's default.
                auto it = instance->props.find(name);
                p["value"] = it != instance->props.end() ? it->second.get() : property_default_value(def);
            }
            properties.push_back(std::move(p));
        }
    }

    json::Json conflicts = json::Json::array();
    if (set)
        for (const auto& group : conflicting_variants(doc, *set))
            conflicts.push_back(id_list(group));
    return json::Json{{"component", main},
                      {"set", set ? json::Json(*set) : json::Json()},
                      {"properties", std::move(properties)},
                      {"conflicts", std::move(conflicts)}};
}
PELTO_GCC12_END

}  // namespace brendosta::engine

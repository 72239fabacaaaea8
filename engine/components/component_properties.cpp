/*
 * Answers where a layer's component properties live, which components carry them, and what name,
 * value or layer a new property should get. Each function reads the document without changing it
 * and gives back ids, strings or an empty result. A set's variant properties are read out of its
 * variants' node names, while other properties are looked up in a component's props map, so a free
 * name has to be checked against both. property_owner finds the owner of a layer, and its kind and
 * id can be handed to property_targets to list the components concerned.
 */
#include "engine/components/component_properties.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "base/ascii.h"
#include "base/unicode.h"
#include "engine/file_access.h"
#include "engine/layers/layer_queries.h"
#include "engine/layers/variant_values.h"
#include "geom/path_ops.h"
#include "json/value.h"
#include "model/text_format.h"
#include "model/tree.h"
#include "pathops/boolean.h"

namespace brendosta::engine {

namespace {

// Answers false for a null node, so slot_property_name can pass on the result of a failed lookup
// without checking it.
bool defines_property(const model::Node* n, const std::string& name) {
    const auto* c = n ? std::get_if<model::Component>(&n->kind) : nullptr;
    return c && c->props.contains(name);
}

bool is_component(const model::Document& doc, NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    return n != nullptr && model::is_kind<model::Component>(n->kind);
}
}  // namespace

std::string variant_property_name(std::string_view part) {
    // With neither character present the end is npos and the whole text stays. "Size=Large" gives
    // "Size", "Button/Primary" gives "Button" and "Card" gives "Card".
    const std::size_t end = part.find_first_of("=/");
    return std::string(base::trim_white_space(part.substr(0, end)));
}

std::vector<std::string> variant_name_properties(std::string_view variant_name) {
    std::vector<std::string> out;
    std::size_t from = 0;
    // The start may equal the length after a trailing comma, as in "A=1,". substr accepts that
    // position and gives an empty part, which adds no name.
    while (from <= variant_name.size()) {
        const std::size_t comma = variant_name.find(',', from);
        std::string_view part = variant_name.substr(
            from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
        // A part needs both an '=' and some text before it, so "A=1, =2, C" gives only "A".
        // Repeated names are listed as often as they occur.
        if (part.find('=') != std::string_view::npos) {
            std::string name(base::trim_white_space(part.substr(0, part.find('='))));
            if (!name.empty()) out.push_back(std::move(name));
        }
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    return out;
}

std::optional<NodeId> default_variant(const model::Document& doc, NodeId set) {
    const model::Node* s = doc.nodes.find(set);
    if (!s || !model::is_kind<model::ComponentSet>(s->kind)) return std::nullopt;
    // The top-left variant: the smallest x + y, then the smaller y, then the smaller x; ties and
    // comparisons with NaN keep the earlier child.
    std::optional<NodeId> best;
    double best_sum = 0, best_y = 0, best_x = 0;
    for (NodeId child : s->children) {
        const model::Node* c = doc.nodes.find(child);
        if (!c || !model::is_kind<model::Component>(c->kind)) continue;
        const double x = c->transform.e, y = c->transform.f, sum = x + y;
        // The first component is taken whatever its position. Later ones at (10, 0) and (0, 10)
        // both sum to 10, and the one with y 0 wins.
        bool better =
            !best || best_sum > sum || (best_sum == sum && (best_y > y || (best_y == y && best_x > x)));
        if (better) {
            best = child;
            best_sum = sum;
            best_y = y;
            best_x = x;
        }
    }
    return best;
}

std::optional<NodeId> component_of_layer(const model::Document& doc, NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    if (!n) return std::nullopt;
    // A set without any component child gives no variant, so this can be empty even for an
    // existing set.
    if (model::is_kind<model::ComponentSet>(n->kind)) return default_variant(doc, id);
    if (model::is_kind<model::Component>(n->kind)) return id;
    return std::nullopt;
}

std::string trimmed_property_name(std::string_view name) {
    return std::string(base::trim_white_space(name));
}

std::string slot_property_name(const model::Document& doc, std::string_view layer_name, NodeId component) {
    std::string cleaned;
    for (char c : layer_name)
        if (c != ',' && c != '=') cleaned += c;
    // Commas and equals signs are already gone, since they separate the pairs in a variant's name.
    // The cut to 100 comes before the trim, so a space left at the cut is removed too.
    std::string base(base::trim_white_space(base::char_substr(cleaned, 0, 100)));
    if (base.empty()) base = "Slot";

    const model::Node* comp = doc.nodes.find(component);
    const model::Node* set = nullptr;
    // For a variant the name has to be free in the whole set, because property_targets lists every
    // variant of the set as a carrier.
    if (comp && comp->parent) {
        const model::Node* p = doc.nodes.find(*comp->parent);
        if (p && model::is_kind<model::ComponentSet>(p->kind)) set = p;
    }
    std::vector<const model::Node*> holders;
    std::vector<std::string> variant_props;
    if (set) {
        for (NodeId child : set->children) {
            const model::Node* v = doc.nodes.find(child);
            if (!v || !model::is_kind<model::Component>(v->kind)) continue;
            holders.push_back(v);
            for (std::string& name : variant_name_properties(v->name))
                variant_props.push_back(std::move(name));
        }
    } else {
        holders.push_back(comp);
    }
    // A name counts as taken when one holder defines it or when a variant's name uses it as a
    // property. The comparison is exact, so case matters.
    auto taken = [&](const std::string& name) {
        for (const model::Node* h : holders)
            if (defines_property(h, name)) return true;
        return std::find(variant_props.begin(), variant_props.end(), name) != variant_props.end();
    };
    if (!taken(base)) return base;
    // Numbering starts at 2 because the plain name counts as the first: with "Icon" and "Icon 2"
    // taken, the result is "Icon 3". The number is added after the cut to 100.
    for (int n = 2; n <= 9999; ++n) {
        std::string candidate = base + " " + std::to_string(n);
        if (!taken(candidate)) return candidate;
    }
    return base;
}

PropertyOwner property_owner(const model::Document& doc, NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    if (!n) return {};
    if (model::is_kind<model::ComponentSet>(n->kind)) return {PropertyOwnerKind::set, id};
    auto component = enclosing_component_or_self(doc, id);
    if (!component) return {};
    const model::Node* c = doc.nodes.find(*component);
    // A component directly inside a set is a variant, and its properties belong to the set. A
    // label inside a variant therefore goes up to the variant and then one step further.
    if (c && c->parent) {
        const model::Node* parent = doc.nodes.find(*c->parent);
        if (parent && model::is_kind<model::ComponentSet>(parent->kind))
            return {PropertyOwnerKind::set, parent->id};
    }
    return {PropertyOwnerKind::component, *component};
}

std::vector<NodeId> property_targets(PropertyOwnerKind kind, NodeId id, const model::Document& doc) {
    switch (kind) {
        case PropertyOwnerKind::none:
            return {};
        case PropertyOwnerKind::component:
            return {id};
        // Only a set needs the document, to list its children. A component's id is returned as
        // given, without looking it up.
        case PropertyOwnerKind::set:
            break;
    }
    std::vector<NodeId> out;
    const model::Node* set = doc.nodes.find(id);
    if (!set) return out;
    for (NodeId child : set->children) {
        const model::Node* c = doc.nodes.find(child);
        if (c && model::is_kind<model::Component>(c->kind)) out.push_back(child);
    }
    return out;
}

std::vector<std::string> driven_property_names(const model::Node& node) {
    std::vector<std::string> out;
    // Each reference gives exactly one entry, so positions in the result match those in prop_refs;
    // an unknown key keeps its place with an empty string.
    for (const auto& [key, value] : *node.prop_refs) {
        if (key == "mainComponent") {
            out.emplace_back("component");
        } else if (key == "characters" || key == "visible") {
            out.push_back(key);
        } else {
            out.emplace_back();
        }
    }
    return out;
}

std::optional<NodeId> property_layer_choice(const model::Document& doc, std::optional<NodeId> given,
                                            std::optional<NodeId> selected, NodeId component) {
    // A given layer is returned unchecked; only the selection has to pass the test below.
    if (given) return given;
    if (!selected || *selected == component || is_component(doc, *selected)) return std::nullopt;
    return selected;
}

std::optional<NodeId> find_variant_with_value(const model::Document& doc, std::span<const NodeId> variants,
                                              std::string_view property, std::string_view value) {
    for (NodeId id : variants) {
        const model::Node* n = doc.nodes.find(id);
        if (n == nullptr) continue;
        const VariantValues values = variant_name_assignments(n->name);
        // A variant whose name lacks the property is passed over, so a missing property never
        // matches, not even an empty value.
        if (auto it = values.find(property); it != values.end() && it->second == value) return id;
    }
    return std::nullopt;
}

std::optional<std::string> variant_value_filter(std::optional<std::string> value) {
    // Either character would change how the variant's name is read: "Size=Large, B=2" holds two
    // properties, not one with the value "Large, B=2".
    if (!value || value->empty() || value->find_first_of(",=") != std::string::npos) return std::nullopt;
    return value;
}

std::optional<std::string> text_property_default(const model::Document& doc, std::optional<std::string> given,
                                                 std::optional<NodeId> layer) {
    // An empty string still counts as given and wins over the layer's characters.
    if (given) return given;
    if (!layer) return std::nullopt;
    const model::Node* n = doc.nodes.find(*layer);
    if (n == nullptr) return std::nullopt;
    if (const auto* text = std::get_if<model::Text>(&n->kind)) return (*text)->characters;
    return std::nullopt;
}

}  // namespace brendosta::engine

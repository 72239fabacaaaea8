#pragma once
// Component properties: where a layer's properties live (its component or set), the
// components that carry them, names for new slot and variant properties, a set's
// default variant, and the names that property references drive.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "model/node.h"

namespace brendosta::engine {

using model::NodeId;

// A free property name for a slot made from a layer, on the component (or, for a variant, on its set).
std::string slot_property_name(const model::Document& doc, std::string_view layer_name, NodeId component);

inline constexpr std::string_view kNewVariantPropertyName = "Property 1";

inline constexpr std::string_view kNewVariantPropertyValue = "Default";

// The text before the first '=' or '/', trimmed.
std::string variant_property_name(std::string_view part);

// The property names of a variant's name "A=1, B=2".
std::vector<std::string> variant_name_properties(std::string_view variant_name);

// A component set's default variant: the child component with the smallest sum of its two position
// coordinates, then the smaller y, then the smaller x; ties keep the earlier child.
std::optional<NodeId> default_variant(const model::Document& doc, NodeId set);

// A set stands for its default variant, a component for itself, anything else for none.
std::optional<NodeId> component_of_layer(const model::Document& doc, NodeId id);

// White space trimmed at both ends.
std::string trimmed_property_name(std::string_view name);

// Where a component property of a layer lives: its component set, its component, or nowhere.
enum class PropertyOwnerKind : std::uint8_t { none, component, set };

struct PropertyOwner {
    PropertyOwnerKind kind = PropertyOwnerKind::none;
    NodeId id = 0;
    bool operator==(const PropertyOwner&) const = default;
};

PropertyOwner property_owner(const model::Document& doc, NodeId id);

// The components that carry the owner's properties: the component itself, or the set's variants.
std::vector<NodeId> property_targets(PropertyOwnerKind kind, NodeId id, const model::Document& doc);

// One name per key of the layer's property references, in key order; unknown keys give "".
std::vector<std::string> driven_property_names(const model::Node& node);

// The layer a new component property refers to: the given one, else the selected layer unless it is
// the receiving component or any component.
std::optional<NodeId> property_layer_choice(const model::Document& doc, std::optional<NodeId> given,
                                            std::optional<NodeId> selected, NodeId component);
// The first existing variant whose name gives the property exactly this value.
std::optional<NodeId> find_variant_with_value(const model::Document& doc, std::span<const NodeId> variants,
                                              std::string_view property, std::string_view value);
// A variant value survives only when it is not empty and holds neither ',' nor '='.
std::optional<std::string> variant_value_filter(std::optional<std::string> value);
// The given default, else the characters of the property's layer when that is a text layer.
std::optional<std::string> text_property_default(const model::Document& doc, std::optional<std::string> given,
                                                 std::optional<NodeId> layer);

}  // namespace brendosta::engine

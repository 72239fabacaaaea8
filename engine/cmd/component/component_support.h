#pragma once
// What the component commands share: variant names read and written, the two set-building steps, the
// holder of a component property and its carriers, property names, values and bindings, the body of
// adding a property, and the follow-up of a renamed or deleted property.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

struct Session;
using model::NodeId;

// ---- Variant names

using VariantValues = std::map<std::string, std::string>;
// "A=1, B=2" as property -> value, both sides trimmed, pieces without "=" dropped, the last of a repeated
// property kept.
VariantValues variant_values_of_name(std::string_view name);
// The set's variant property names in the order their names give.
std::vector<std::string> variant_property_order(const model::Document& doc, NodeId set);
// The listed properties first, in their order, then the others by name.
std::string variant_name_from_values(const VariantValues& values, std::span<const std::string> order);
// ["S", "L"]: each option quoted, a quote or backslash inside escaped.
std::string bracketed_options(std::span<const std::string> options);

// ---- Sets

// A new component set around the components (in layer order), placed after the last of them.
EngineResult<NodeId> build_component_set(model::Document& doc, std::span<const NodeId> ids);
// Grows the set to hold every child with a margin of 20; never shrinks it.
void grow_set_to_fit(model::Document& doc, NodeId set);

// ---- Mains and instances

// Every instance showing the component, ascending, from the document's component index (brought up to
// date first).
std::vector<NodeId> instances_of_component(model::Document& doc, NodeId component);
// A component is its own main, a set stands for its default variant.
std::optional<NodeId> main_for_component_param(const model::Document& doc, NodeId id);

// ---- Property holders

struct PropertyHolder {
    NodeId id = 0;
    bool is_set = false;
    std::vector<NodeId> carriers;  // the components storing the definitions, in child order for a set
};
// The target when it is a set; else the nearest component among it and its ancestors, or that
// component's set.
std::optional<PropertyHolder> property_holder_of(const model::Document& doc, NodeId target);
// Whether a carrier defines the name or, for a set, a variant property has it.
bool holder_has_property(const model::Document& doc, const PropertyHolder& holder, std::string_view name);

// ---- Property names, values and bindings

EngineResult<std::string> check_property_name(std::string_view command, std::string_view text);
EngineResult<std::vector<NodeId>> preferred_param(std::string_view command, const model::Document& doc,
                                                  const json::Json& params);
EngineResult<json::Json> property_value_from_json(std::string_view command, const model::Document& doc,
                                                  std::string_view name, const model::PropDef& def,
                                                  const json::Json& value);
EngineResult<void> bind_layer_to_property(std::string_view command, model::Document& doc, NodeId layer,
                                          const std::optional<std::string>& property,
                                          const std::optional<std::string>& field);
CommandResult add_component_property(std::string_view command, Session& s, const json::Json& params);
// Layers of the component bound to the old name and the component's instances follow the rename, or
// lose the binding and value when there is no new name.
EngineResult<void> rename_property_references(model::Document& doc, NodeId component,
                                              std::string_view old_name,
                                              const std::optional<std::string>& new_name);

inline constexpr std::string_view kComponentPropertyPrefix = "componentProperties/";

}  // namespace brendosta::engine

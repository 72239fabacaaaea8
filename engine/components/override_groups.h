#pragma once
// Override groups: the named sets of a layer's fields in which a layer inside an instance may differ from
// the main layer it copies. Which groups two versions of a layer differ in, which group a property or
// binding key belongs to, and copying one group's fields (with its variable bindings) between layers.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/node.h"

namespace brendosta::engine {

// The groups instance synchronisation can copy one at a time (every group but "resizing", "component",
// "props" and "slot").
inline constexpr std::string_view kPropagatableGroups[] = {
    "gap",      "name",      "size",      "fills",      "grids",       "strokes",
    "effects",  "opacity",   "visible",   "corners",    "padding",     "exports",
    "position", "textStyle", "alignment", "characters", "interactions"};

bool is_propagatable_group(std::string_view group);

// The group of a property key or a binding key; none for component-property bindings, layout-grid slots
// and keys of no group.
std::optional<std::string_view> override_group_of(std::string_view key);

// The groups in which the two layers differ, in the fixed order fills, strokes, effects, opacity, visible,
// name, corners, size, resizing, position, characters, textStyle, padding, gap, alignment, grids, exports,
// interactions, component, props.
std::vector<std::string> changed_override_groups(const model::Node& a, const model::Node& b);

// Makes the target's fields of the group (and its variable bindings) those of the source.
void copy_override_group(const model::Node& source, model::Node& target, std::string_view group);

// The groups in which A has a variable binding that B has too, bound to the same variable; in order of
// first appearance.
std::vector<std::string> shared_binding_groups(const model::Node& a, const model::Node& b);

// Replaces the target's component-property bindings by the source's.
void copy_property_bindings(const model::Node& source, model::Node& target);

// The candidates (in their order, repeats kept) that the layer overrides, leaving out "position",
// "size" and the excluded names.
std::vector<std::string_view> overridden_names(std::span<const std::string_view> candidates,
                                               std::span<const std::string_view> excluded,
                                               const model::Node& layer);

// The first category synchronisation cannot copy one at a time, or none.
std::optional<std::string_view> first_unhandled_override(std::span<const std::string> categories);

// Binding keys of at least 20 characters under "componentProperties/".
bool is_component_property_binding(std::string_view key);

}  // namespace brendosta::engine

#pragma once
// Read-only questions about components and instances that synchronisation, the component commands and
// the tools share: copies of a main layer (from the document's component index), the outermost instance
// around a layer, an instance's own layers, variants and property defaults, and whether a layer may
// move where it moved.

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "json/value.h"
#include "model/document.h"
#include "model/tree.h"

namespace brendosta::engine {

using model::NodeId;

inline constexpr std::size_t kMaxInstanceSubtree = 1'000'000;

bool is_instance(const model::Document& doc, NodeId id);
bool has_slot_override(const model::Document& doc, NodeId id);
// The parent, when it is a component set.
std::optional<NodeId> containing_component_set(const model::Document& doc, NodeId id);

// The ids below the layer, not below slot boundaries (which are listed themselves), ascending.
std::vector<NodeId> instance_subtree_ids(const model::Document& doc, NodeId id);
// The outermost instance holding the layer (the layer included) within its slot boundary.
std::optional<NodeId> outermost_instance(const model::Document& doc, NodeId id);

// The layers copying the layer: those whose `source` names it, and, for a main component, its instances
// whose source is an instance of another main; ascending. Reads the component index, which the caller
// keeps up to date (model::refresh_component_index).
std::vector<NodeId> copies_of(const model::Document& doc, NodeId id);
// Every instance whose `component` is the main, ascending (from the component index).
std::vector<NodeId> instances_of(const model::Document& doc, NodeId main);

// Whether the layer's change of place between the two documents is allowed: outside instances, or within
// slot frames of them.
bool layer_move_allowed(const model::Document& before, const model::Document& after, NodeId id);

// Whether a main's change of size may reach the layer: no parent on its scope chain overrides its size
// and no instance on it was resized away from its main.
bool size_follows_main(const model::Document& doc, NodeId id);

// (property, value) pairs of a variant name "A=1, B=2": trimmed, sorted, without repeats.
std::set<std::pair<std::string, std::string>> variant_name_pairs(std::string_view name);
// The variant properties the names of a set's children give, each with its values in order of appearance.
std::vector<std::pair<std::string, std::vector<std::string>>> variant_properties_of_set(
    const model::Document& doc, NodeId set);
// Groups of variants of the set whose names give the same pairs.
std::vector<std::vector<NodeId>> conflicting_variants(const model::Document& doc, NodeId set);
// The variant holding every wanted value, else the one holding most (the later on ties); none for a
// missing or empty set.
std::optional<NodeId> best_variant_match(const model::Document& doc, NodeId set,
                                         const std::map<std::string, std::string>& wanted);
// "A=1, B=2": the listed properties first, in their order, then the others sorted.
std::string variant_name_text(const std::map<std::string, std::string>& values,
                              std::span<const std::string> order);

// The value an instance starts with for a property.
json::Json property_default_value(const model::PropDef& def);
// The defaults of a main component's properties, slots left out; empty for other layers.
std::map<std::string, model::PropValue> default_property_values(const model::Node& main);

// The nested instances an instance shows as exposed, in document order.
std::vector<NodeId> exposed_instances(const model::Document& doc, NodeId instance);
bool is_instance_or_slot_frame(const model::Document& doc, NodeId id, bool slots_allowed);
// The slot frames below the root (not inside nested instances or filled slots), in document order.
std::vector<std::pair<NodeId, std::string>> slot_frames_in(const model::Document& doc, NodeId root);

// Puts a saved record back under its parent (appended), with its own children list; a repeated id in
// the parent's children keeps its first place.
model::DocResult<void> reinsert_node_record(model::Document& doc, model::Node record);

// The name an instance of the component gets: its set's name for a variant, else its own, else
// "Instance".
std::string default_instance_name(const model::Document& doc, NodeId component);
// An instance whose name differs from the default name of its main.
bool has_custom_instance_name(const model::Document& doc, const model::Node& layer);

// Whether the instance-side layer's tree still mirrors the main-side one: equal child counts and every
// child's source the main child at its place, recursively; nested instances swapped to another main are
// compared with their own main. Filled slots and depths past 16 are not compared.
bool instance_mirrors_main(const model::Document& doc, const model::Node& instance, const model::Node& main,
                           int depth);

// Some listed layer has a parent with an auto layout.
bool has_parent_with_auto_layout(std::span<const NodeId> ids, const model::Document& doc);
// The point lies within the painted bounds of some listed layer grown by four hit radii on every side
// (lower edges inclusive, upper exclusive).
bool pointer_over_any_layer(std::span<const NodeId> ids, double x, double y, double hit_radius,
                            const model::Document& doc);

}  // namespace brendosta::engine

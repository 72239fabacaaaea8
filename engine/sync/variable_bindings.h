#pragma once
// Bindings around direct edits: a command that sets a bound scalar property by hand ends that binding,
// while bindings of untouched properties and those the command wrote itself stay. Whether a property
// changed is decided on a text form of its value.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

// The property's value as text (equal texts: equal values), or none when the layer has no such property.
std::optional<std::string> node_property_text(const model::Node& node, std::string_view key);
bool field_text_differs(const model::Node& before, const model::Node& after, std::string_view key);

// The shared records of the listed layers that have bindings, in the order given.
std::vector<model::NodeRecord> bound_layer_snapshots(const model::Document& doc, std::span<const NodeId> ids);
// Drops from each layer the scalar bindings (not paint, effect, grid or component property ones) that
// the snapshot already had and whose property text the edit changed.
void unbind_edited_properties(model::Document& doc, std::span<const model::NodeRecord> before);

// After the paint at `index` of the layer's fills (or strokes) was replaced by hand: the colour bindings
// of that slot whose colour the new paint no longer shows end (a solid colour binding stays only on a
// solid paint of the same colour, a stop binding only on a gradient stop of the same colour), as do the
// slot's other bindings; bindings of other slots stay. A missing layer changes nothing.
void sync_paint_slot_bindings(model::Document& doc, NodeId id, bool fills, std::uint64_t index,
                              const model::Paint& replaced);

}  // namespace brendosta::engine

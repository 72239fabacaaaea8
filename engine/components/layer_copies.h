#pragma once
// Copies of layers as duplicate, Alt-drag and paste make them: a main component comes back as an instance
// of itself, so that copying a component never makes a second main of it by accident.

#include <optional>

#include "engine/errors.h"
#include "geom/affine.h"
#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

// Whether a copy of the layer under `parent` is an instance of it: the layer is a main component and
// `parent` is not a component set (a variant copied within its set stays a variant).
bool copies_as_instance(const model::Document& doc, NodeId layer, NodeId parent);

// A copy of the layer under `parent` at `index` (appended without one): an instance of it with the
// component's transform when `copies_as_instance`, else its whole subtree with new ids.
EngineResult<NodeId> duplicate_layer(model::Document& doc, NodeId layer, NodeId parent,
                                     std::optional<std::size_t> index = {});

// A new instance of the main component under `parent` with the given transform (in the parent's space).
EngineResult<NodeId> instance_with_transform(model::Document& doc, NodeId main, NodeId parent,
                                             const geom::Affine& transform,
                                             std::optional<std::size_t> index = {});

// A variant just copied into its set becomes one of its own: its set's first variant property takes the
// first value "Variant{n}" no other variant has, and it moves below the set's lowest child, 20 apart; the
// set grows to hold it.
void settle_copied_variant(model::Document& doc, NodeId set, NodeId copy);

}  // namespace brendosta::engine

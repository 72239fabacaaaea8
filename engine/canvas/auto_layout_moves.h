#pragma once
// Arrow keys on children of auto-layout frames: instead of moving by a distance that the next layout
// would undo, the layers move one place in the flow, to the neighbouring grid cell, to the next line of a
// wrapping stack, or into the neighbouring auto-layout container of their parent.

#include <span>
#include <vector>

#include "engine/errors.h"
#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

// Writes `order` into the slots of the parent's children that hold its ids; other children stay put.
EngineResult<void> reorder_flow_children(model::Document& doc, NodeId parent,
                                         const std::vector<NodeId>& order);

// One arrow step for the selected layers of one parent; whether anything moved.
EngineResult<bool> auto_layout_arrow_move(model::Document& doc, NodeId parent, std::span<const NodeId> ids,
                                          bool horizontal, bool forward);

}  // namespace brendosta::engine

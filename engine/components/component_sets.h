#pragma once
// Component sets built around components, and grown to hold their variants.

#include <span>

#include "engine/errors.h"
#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

// A new component set around the components (in layer order), placed after the last of them.
EngineResult<NodeId> build_component_set(model::Document& doc, std::span<const NodeId> ids);
// Grows the set to hold every child with a margin of 20; never shrinks it.
void grow_set_to_fit(model::Document& doc, NodeId set);

}  // namespace brendosta::engine

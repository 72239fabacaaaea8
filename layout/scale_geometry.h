#pragma once
// Setting a layer's size together with the geometry it stores in its own space.

#include "model/document.h"
#include "model/node.h"

namespace brendosta::layout {

// Sets the size (a non-finite target keeps that side, a negative one gives 0) and scales a vector's
// network and a text's path by new / old size per axis (1 for an old side of no length). The layer is
// taken for change even when the size stays; nullptr for a missing id.
model::Node* scale_node_geometry(model::Document& doc, model::NodeId id, double width, double height);
// Whether scale_node_geometry with this size would leave the layer as it is.
bool same_size_after_scaling(const model::Node& n, double width, double height);

}  // namespace brendosta::layout

#pragma once
// The small steps every synthetic builder takes on the document model: a layer appended under its
// parent at a position, an instance of a main component with a copy of its content, a solid fill.
// Errors are display texts: the benchmark prints them as they are.

#include <cstdint>
#include <string>

#include <tl/expected.hpp>

#include "model/document.h"

namespace brendosta::synthetic_ds {

using model::NodeId;

template <class T>
using BuildResult = tl::expected<T, std::string>;

// Size past which an instance's copy of its main stops going deeper (damaged or cyclic mains).
inline constexpr std::size_t kMaxInstanceDepth = 64;

// A new layer with the next id, translated to (x, y), appended as the last child of `parent`.
BuildResult<NodeId> add_layer(model::Document& doc, NodeId parent, model::NodeKind kind, std::string name,
                              double x, double y, double width, double height);

// An instance of the main at (x, y), appended under `parent`, holding a copy of the main's layers that
// mirror them (each copy's `source` is the layer it copies). The instance and its copies take ids in
// pre-order.
BuildResult<NodeId> add_instance(model::Document& doc, NodeId parent, NodeId component, double x, double y);

// The node's fills replaced by one solid paint of (r, g, b) at alpha 1, the paint's opacity `a`; an id
// that is not in the document is passed over.
void set_solid_fill(model::Document& doc, NodeId id, float r, float g, float b, float a);

}  // namespace brendosta::synthetic_ds

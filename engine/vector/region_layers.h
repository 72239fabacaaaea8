#pragma once
// The layers the shape builder makes from merged regions: a region's page-space outline as a vector
// network in a layer's space, and the vector layer that takes the place above the region's source layer.

#include <optional>

#include "engine/errors.h"
#include "geom/geom.h"
#include "model/document.h"

namespace brendosta::engine {

// The outline mapped by `transform` and turned into a network whose regions fill even-odd; none when a
// mapped coordinate is not finite or reaches 1e9.
std::optional<model::VectorNetwork> region_path_network(const geom::Path& outline,
                                                        const geom::Affine& transform);

// A vector layer holding the page-space outline, with the source's name, paints and effects (a stroke
// source gives its stroke paints as fills and no stroke), placed right above the source in its parent;
// absolutely positioned in an auto-layout parent. The new layer's id.
EngineResult<model::NodeId> create_region_layer(model::Document& doc, model::NodeId source,
                                                bool source_is_stroke, const geom::Path& outline);

}  // namespace brendosta::engine

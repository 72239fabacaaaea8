#pragma once
// Moving, flipping, rotating, scaling and resizing layers, and the point a selection turns about. The
// canvas tools call the single-layer operations while a pointer drags.

#include <optional>
#include <span>
#include <vector>

#include "engine/registry.h"
#include "geom/geom.h"
#include "model/document.h"

namespace brendosta::engine {

// The layer's page transform turned about (px, py) by `degrees` (positive counter-clockwise on screen).
EngineResult<void> rotate_layer_about(model::Document& doc, model::NodeId id, double px, double py,
                                      double degrees);
// Scales the layer's content and subtree about its own origin: sizes, strokes, corners, effects, layout
// spacing, text sizes and vector points. A factor that is not positive and finite does nothing.
EngineResult<void> scale_layer(model::Document& doc, model::NodeId id, double factor);
// The moved rotation origin when the ids are exactly the selection it was set for, else the centre of
// the layers' page bounds; none when no layer has bounds.
EngineResult<std::optional<geom::Point>> rotation_pivot(Session& s, std::span<const model::NodeId> ids);

std::vector<CommandRecord> transform_commands();

}  // namespace brendosta::engine

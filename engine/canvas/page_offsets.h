#pragma once
// Moving a layer by an offset given in page coordinates, whatever its parent's rotation and scale.

#include "engine/errors.h"
#include "model/document.h"

namespace brendosta::engine {

// The offset through the inverse of the linear part of the parent chain's page transform, added to the
// layer's translation.
EngineResult<void> move_by_page_offset(model::Document& doc, model::NodeId id, double dx, double dy);

}  // namespace brendosta::engine

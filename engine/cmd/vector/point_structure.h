#pragma once
// Adding, deleting, connecting and cutting points, and the operations on whole edited layers behind them.

#include <vector>

#include "engine/registry.h"
#include "engine/session.h"
#include "geom/geom.h"

namespace brendosta::engine {

std::vector<CommandRecord> point_structure_commands();

// Removes the listed segments, then the listed vertices (bridged with `heal`), layer by layer; clears the
// selection of every edited layer and the pen's open end.
EngineResult<void> delete_points_in_layers(Session& s, const std::vector<LayerSelection>& groups, bool heal);
// Cuts the active layer along the page line; pieces that come apart become layers of their own, after it.
EngineResult<std::vector<NodeId>> cut_along_line(Session& s, geom::Point from, geom::Point to);
// Fills or empties the closed areas under the local points, the first deciding which; whether filled.
EngineResult<bool> paint_bucket(model::Document& doc, NodeId layer, const std::vector<geom::Point>& points);

}  // namespace brendosta::engine

#pragma once
// The anchor points measurement and snapping find on a vector layer: its vertices and the midpoints of
// its segments, on the page.

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/tool_state.h"
#include "geom/geom.h"
#include "model/document.h"

namespace brendosta::engine {

// Appends each point once to every list (as the line x = p.x from p.y to p.y, the line y = p.y, and the
// point), vertices before midpoints, leaving out excluded vertices and the segments that touch them and
// points that are not finite; at most `budget` points, which it lowers. Anything but a vector layer
// gives nothing.
void vector_anchor_points(const model::Document& doc, model::NodeId id,
                          const std::set<std::uint64_t>& excluded, std::vector<SnapCandidate>& xs,
                          std::vector<SnapCandidate>& ys, std::vector<geom::Point>& points,
                          std::size_t& budget);

}  // namespace brendosta::engine

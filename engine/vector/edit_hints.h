#pragma once
// What vector edit mode shows over the edited networks besides their points: the outlines of the regions
// it hatches and the hint lines of its tools, ready for the canvas to draw.

#include <vector>

#include "engine/session.h"
#include "geom/geom.h"

namespace brendosta::engine {

// The outlines of the active layer's selected regions and of the hovered one, in page space: closed
// polylines flattened to `tolerance` page units, a region with holes giving one per loop. Empty outside
// vector edit mode.
std::vector<std::vector<geom::Point>> vector_region_outlines(const Session& s, double tolerance);

// The hint lines of vector edit mode in screen space, cut to `clip`: the cut tool's line from its press
// to the pointer. Empty outside vector edit mode.
std::vector<geom::Line> vector_hint_segments(const Session& s, const geom::Affine& page_to_screen,
                                             const geom::Rect& clip);

}  // namespace brendosta::engine

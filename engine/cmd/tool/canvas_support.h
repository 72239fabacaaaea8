#pragma once
// Small canvas helpers around vector edit mode and the view: the transform box drawn around the selected
// points, clearing the hovered region, and zooming about a page point.

#include <array>
#include <optional>

#include "engine/session.h"
#include "geom/geom.h"

namespace brendosta::engine {

// The four page corners of the box around the selected points (top-left, top-right, bottom-right,
// bottom-left in the layer's axes); none while the pen has an open end, with another tool than move, or
// while another edited layer has points selected.
std::optional<std::array<geom::Point, 4>> transform_box_corners(const Session& s);

void clear_region_hover(Session& s);

// A finite zoom is clamped to 0.02 … 256 and the page point (x, y) stays where it is on the screen; a
// zoom that is not finite leaves the view as it is.
void zoom_view_about(ViewState& view, double zoom, double x, double y);

}  // namespace brendosta::engine

#pragma once
// The view arithmetic the zoom and navigation commands share.

#include "engine/session.h"
#include "geom/geom.h"

namespace brendosta::engine {

inline constexpr double kMaxFitZoom = 256;

// The next fixed zoom step above (below) the zoom; 256 (0.02) past the last step.
double zoom_step_up(double zoom);
double zoom_step_down(double zoom);
// Keeps the page point where it is on screen while the zoom changes to `zoom`.
void zoom_keeping_point(ViewState& view, geom::Point p, double zoom);
// A finite zoom clamped to 0.02..256, the centre kept; NaN or infinity changes nothing.
void set_view_zoom(ViewState& view, double zoom);

}  // namespace brendosta::engine

/*
 * Picks zoom steps and changes a view's zoom; the step functions only compute a number, and
 * set_view_zoom writes through zoom_keeping_point with the centre as the fixed point.
 */
#include "engine/cmd/view/view_steps.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/reports/view_report.h"

namespace brendosta::engine {
namespace {

// Must stay ascending: stepping up takes the first larger entry, stepping down the first smaller
// one from the back.
constexpr std::array<double, 15> kZoomSteps = {0.02, 0.03, 0.06, 0.13, 0.25, 0.5, 1,  2,
                                               4,    8,    16,   32,   64,   128, 256};

}  // namespace

double zoom_step_up(double zoom) {
    // Just above the zoom, so a zoom on a step moves to the next one.
    const double h = zoom * 1.001;
    for (double step : kZoomSteps)
        if (step > h) return step;
    return kMaxViewZoom;
}

double zoom_step_down(double zoom) {
    const double j = zoom * 0.999;
    if (j > kMaxViewZoom) return kMaxViewZoom;
    for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
        if (*it < j) return *it;
    return kMinViewZoom;
}

void zoom_keeping_point(ViewState& view, geom::Point p, double zoom) {
    // For zoom 1 to 2 the scale is 0.5: a centre 100 from the point moves to 50, still 100 on
    // screen. `zoom` must not be zero.
    const double scale = std::max(view.zoom, 1e-9) / zoom;
    view.center_x = p.x + (view.center_x - p.x) * scale;
    view.center_y = p.y + (view.center_y - p.y) * scale;
    view.zoom = zoom;
}

void set_view_zoom(ViewState& view, double zoom) {
    if (!std::isfinite(zoom)) return;
    zoom_keeping_point(view, {view.center_x, view.center_y}, std::clamp(zoom, kMinViewZoom, kMaxViewZoom));
}

}  // namespace brendosta::engine

/*
 * Lowers the requested zoom to what the window can hold, then clamps it to the range 0.1 to 10.
 */
#include "ui/style/interface_zoom.h"

#include <algorithm>
#include <cmath>

namespace brendosta::ui {

namespace {

constexpr double kFitWidth = 800, kFitHeight = 500;

double positive_or_one(double v) {
    return std::isfinite(v) && v > 0 ? v : 1;
}

}  // namespace

InterfaceZoom interface_zoom(double ui_scale, double native_ppp, double width_px, double height_px) {
    const double requested = positive_or_one(ui_scale);
    const double native = positive_or_one(native_ppp);
    double zoom = requested;
    if (std::isfinite(width_px) && std::isfinite(height_px) && width_px > 0 && height_px > 0) {
        const double fit = std::min(width_px / kFitWidth, height_px / kFitHeight) / native;
        // At 600 × 400 pixels and native 1 the fit is 0.75: a request of 2 becomes 1, while a
        // request of 0.8 stays 0.8.
        if (fit < requested) zoom = std::max(fit, std::min(requested, 1.0));
    }
    zoom = std::clamp(zoom, 0.1, 10.0);
    return {zoom, native * zoom, zoom < requested - 0.005};
}

}  // namespace brendosta::ui

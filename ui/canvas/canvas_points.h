#pragma once
// The point conversions the canvas overlays share: page points to screen points for the active tab's
// view, one at a time or with the view's edges worked out once.

#include <algorithm>
#include <vector>

#include "engine/session.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

struct ScreenPoint {
    float x = 0, y = 0;
    bool operator==(const ScreenPoint&) const = default;
};
struct PagePoint {
    double x = 0, y = 0;
};
using ScreenPolyline = std::vector<ScreenPoint>;
using PagePolyline = std::vector<PagePoint>;

// origin + zoom · (p − top-left page point of the view), the product in double, then single precision;
// the zoom is kept from zero only where it divides. `origin` is the canvas's top-left on the screen.
ScreenPoint doc_to_screen(const engine::ViewState& view, ScreenPoint origin, PagePoint p);
// The same for the active tab; every point maps to (0, 0) without one.
ScreenPoint doc_to_screen(const AppState& app, ScreenPoint origin, PagePoint p);
// `doc_to_screen` of one view and origin with the view's edges worked out once, for loops over many
// points; the same sums, so the same points.
struct ScreenMapping {
    double zoom = 1, left = 0, top = 0;
    ScreenPoint origin;
    ScreenMapping(const engine::ViewState& view, ScreenPoint at)
        : zoom(view.zoom),
          left(view.center_x - view.width / (2 * std::max(view.zoom, 1e-9))),
          top(view.center_y - view.height / (2 * std::max(view.zoom, 1e-9))),
          origin(at) {}
    ScreenPoint operator()(PagePoint p) const {
        return {origin.x + static_cast<float>(zoom * (p.x - left)),
                origin.y + static_cast<float>(zoom * (p.y - top))};
    }
};

struct ScreenRect {
    float left = 0, top = 0, right = 0, bottom = 0;
};

}  // namespace brendosta::ui

#pragma once
// Small pieces the canvas overlays draw with: a layer's outline path as screen polylines, the screen box
// of two layer points, and one width point handle of a variable-width stroke under the width tool.

#include <optional>
#include <vector>

#include "engine/reports/report_json.h"
#include "geom/geom.h"
#include "ui-support/painter.h"
#include "ui/canvas/canvas_points.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// Consumes one path element (curves arrive flattened): a move starts a new polyline, keeping the current
// one when it has two points or more; a line appends; a close repeats the first point.
void outline_to_screen(ScreenPolyline& current, std::vector<ScreenPolyline>& finished,
                       const geom::Affine& transform, const AppState& app, ScreenPoint origin,
                       const geom::PathEl& element);
// The screen box spanned by two layer points; a component that is not a number takes the other point's.
ScreenRect screen_rect_of_points(const geom::Affine& transform, const AppState& app, ScreenPoint origin,
                                 geom::Point a, geom::Point b);

// One width point: the line across the stroke, its two end knobs and the centre knob on the path,
// enlarged where the width tool hovers this point, the centre filled when it is the selected one. Dimmed:
// the accent at half strength, every knob at its resting size and white.
void draw_width_point(const AppState& app, ui_support::Painter& painter, ScreenPoint origin,
                      ui_support::Colour accent, const engine::WidthPointHit& hover,
                      std::optional<std::size_t> selected, const engine::WidthPointHandle& handle,
                      bool dimmed);

}  // namespace brendosta::ui

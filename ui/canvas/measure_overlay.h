#pragma once
// Distances on the canvas: the measured layer's box, the distance lines the engine's tools left (and
// those of an Alt guide drag) and their value chips, placed clear of each other and of the selection's
// size label; and the hatching of shape-builder regions.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui-support/painter.h"
#include "ui-support/widget_memory.h"
#include "ui/canvas/canvas_overlay.h"
#include "ui/canvas/canvas_points.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

struct MeasureLabel {
    ScreenPoint a, b;             // the line's ends on the screen
    float width = 0, height = 0;  // the chip
};
// One rectangle per label, in order: on the line when it fits, else beside it, clear of the obstacles
// and of the labels placed before it.
std::vector<ui_support::Rect> place_measure_labels(std::span<const MeasureLabel> labels,
                                                   std::span<const ui_support::Rect> obstacles);

// The target box, the lines (a cross where both ends meet) and the chips, in token 25.
void draw_measure_overlay(OverlayContext& ctx, const AppState& app, const ui_support::WidgetMemory& memory,
                          std::optional<ui_support::Rect> obstacle);

// 45° stripes 6 points apart inside the polygons (even-odd), each on a white halo, then the outlines.
void draw_hatched_regions(ui_support::Painter& painter, std::span<const std::vector<ScreenPoint>> polygons,
                          ui_support::Colour colour);

}  // namespace brendosta::ui

#pragma once
// The widths of the window's side panels: fitted to the window so the canvas keeps room, and changed by
// dragging a panel's edge (a double click puts it back to the default).

#include <utility>

#include "ui/state/ui_requests.h"

namespace brendosta::ui {

inline constexpr float kLeftRailWidth = 56;
inline constexpr float kCanvasKeep = 160;

// (left, right); left is 0 when the left panel does not show.
std::pair<float, float> fit_panel_widths(float available, bool show_left, float left, float right);

// Both stored widths within their limits, a width that is not finite becoming the default.
std::pair<float, float> clamp_panel_widths(float left, float right);

enum class EdgeSide { left, right };

struct PanelEdge {
    EdgeSide side = EdgeSide::left;
    float x = 0;      // points
    float width = 0;  // the panel's width this frame
    float direction() const { return side == EdgeSide::left ? 1.0f : -1.0f; }
};

// The edge's candidate width while it is dragged: the grab offset is where the press began minus the
// edge's x at that time.
float dragged_panel_width(const PanelEdge& edge, float pointer_x, float grab_offset);

// The widths after the edge's panel took `candidate` (the other keeps its stored width).
std::pair<float, float> widths_after_edge(EdgeSide side, float candidate, float stored_left,
                                          float stored_right);

}  // namespace brendosta::ui

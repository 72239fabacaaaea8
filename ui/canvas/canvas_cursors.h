#pragma once
// The canvas's own pointer cursors, dark strokes on a white halo so they show on any artwork: the
// crosshair with its badge, the eyedropper and comment icons, and the rotation arrow.

#include <span>
#include <variant>

#include "ui-support/painter.h"
#include "ui/icons/icons.h"

namespace brendosta::ui {

inline constexpr ui_support::Colour kCursorInk{0x1E, 0x1E, 0x1E, 255};

struct CrosshairCursor {
    int badge = 0;  // 0 none, 2 plus, 3 quarter arc, else a small circle
};
struct IconCursor {
    Icon icon = Icon::Eyedropper;
};
struct RotateCursor {
    double degrees = 0;
};
using CanvasCursor = std::variant<CrosshairCursor, IconCursor, RotateCursor>;

// Each line twice: 3.5 points in white, then 1.5 in #1E1E1E.
void draw_halo_polyline(ui_support::Painter& painter, std::span<const ui_support::Point> points);
// The icon four times in white a point off each side, then in #1E1E1E, in a 16 × 16 box.
void draw_halo_icon(ui_support::Painter& painter, ui_support::Point top_left, Icon icon, float ppp);
void draw_canvas_cursor(ui_support::Painter& painter, ui_support::Point at, const CanvasCursor& cursor,
                        float ppp = 1);

}  // namespace brendosta::ui

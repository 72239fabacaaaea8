#pragma once
// The three pointer cursors the editor draws itself — crosshair, text beam and vertical text beam — as a
// light outline under a dark line, visible on any background and crisp on the pixel grid.

#include <optional>
#include <vector>

#include "ui-support/painter.h"
#include "ui-support/ui.h"
#include "ui-support/widget_memory.h"

namespace brendosta::ui_support {

enum class DrawnCursor { crosshair, text, vertical_text };

struct CursorShape {
    enum class Kind { line, disc };
    Kind kind = Kind::line;
    Point a, b;      // a line's ends; a disc's centre in `a`
    float size = 0;  // line width or disc radius
    Colour colour;
    bool operator==(const CursorShape&) const = default;
};

std::vector<CursorShape> cursor_shapes(DrawnCursor kind, float x, float y, std::optional<Colour> pen);

// The centre of the physical pixel under the point.
Point cursor_snap(Point p, float ppp);

void cursor_state_init(WidgetMemory& memory);
// A pen colour shown in the crosshair for this frame only.
void cursor_set_pen(WidgetMemory& memory, Colour pen);

// The frame's last step: when the widgets asked for a drawn kind and the pointer is in the window, the
// cursor is painted and true is returned (the system cursor is then hidden). The pen is taken either way.
bool cursor_state_frame(WidgetMemory& memory, CursorKind chosen, std::optional<Point> pointer, float ppp,
                        Painter& painter);

}  // namespace brendosta::ui_support

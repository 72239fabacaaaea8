/*
 * Turns a cursor kind and a pointer position into a short list of lines and discs and paints them.
 * The state lives in WidgetMemory: an on flag, without which nothing is painted, and a pen colour
 * that painting takes out again, so the pen has to be set earlier in the same frame. The position
 * is snapped to a pixel centre first and the shapes are laid out around it.
 */
#include "ui-support/drawn_cursors.h"

#include <cmath>

namespace brendosta::ui_support {
namespace {

const WidgetId kOn = key_id("vantrel-ui.cursor.on");
const WidgetId kPen = key_id("vantrel-ui.cursor.pen");

constexpr Colour kWhite{255, 255, 255, 255};
constexpr Colour kInk{16, 16, 16, 255};

}  // namespace

std::vector<CursorShape> cursor_shapes(DrawnCursor kind, float x, float y, std::optional<Colour> pen) {
    std::vector<std::pair<Point, Point>> segments;
    switch (kind) {
        case DrawnCursor::crosshair:
            segments = {{{x - 9, y}, {x + 9, y}}, {{x, y - 9}, {x, y + 9}}};
            break;
        case DrawnCursor::text:
            segments = {{{x, y - 8.5f}, {x, y + 8.5f}},
                        {{x - 3, y - 8.5f}, {x + 3, y - 8.5f}},
                        {{x - 3, y + 8.5f}, {x + 3, y + 8.5f}}};
            break;
        case DrawnCursor::vertical_text:
            segments = {{{x - 8.5f, y}, {x + 8.5f, y}},
                        {{x - 8.5f, y - 3}, {x - 8.5f, y + 3}},
                        {{x + 8.5f, y - 3}, {x + 8.5f, y + 3}}};
            break;
    }
    std::vector<CursorShape> out;
    out.reserve(segments.size() * 2 + (pen ? 3 : 0));
    // The wide light lines all go in before the first dark one; paired line by line, a later
    // outline would cut through a dark line it crosses.
    for (const auto& [a, b] : segments)
        out.push_back({CursorShape::Kind::line, a, b, 3, kWhite});
    for (const auto& [a, b] : segments)
        out.push_back({CursorShape::Kind::line, a, b, 1, kInk});
    if (kind == DrawnCursor::crosshair && pen) {
        // A translucent pen would mix with the white disc under it.
        Colour opaque = *pen;
        opaque.a = 255;
        out.push_back({CursorShape::Kind::disc, {x, y}, {x, y}, 3.5f, kInk});
        out.push_back({CursorShape::Kind::disc, {x, y}, {x, y}, 2.5f, kWhite});
        out.push_back({CursorShape::Kind::disc, {x, y}, {x, y}, 1.8f, opaque});
    }
    return out;
}

Point cursor_snap(Point p, float ppp) {
    // A scale that is zero, negative, infinite or NaN counts as 1. At scale 2 an x of 10.3 is 20.6
    // pixels, so pixel 20, whose centre 20.5 comes back as 10.25.
    const double s = ppp > 0 && std::isfinite(ppp) ? ppp : 1;
    return {static_cast<float>((std::floor(p.x * s) + 0.5) / s),
            static_cast<float>((std::floor(p.y * s) + 0.5) / s)};
}

void cursor_state_init(WidgetMemory& memory) {
    memory.set(kOn, true);
}
void cursor_set_pen(WidgetMemory& memory, Colour pen) {
    memory.set(kPen, pen);
}

bool cursor_state_frame(WidgetMemory& memory, CursorKind chosen, std::optional<Point> pointer, float ppp,
                        Painter& painter) {
    // Taken ahead of the early returns, so a pen set in a frame that paints no cursor does not
    // turn up in a later one.
    const std::optional<Colour> pen = memory.take<Colour>(kPen);
    if (!memory.get<bool>(kOn).value_or(false)) return false;
    DrawnCursor kind;
    if (chosen == CursorKind::text)
        kind = DrawnCursor::text;
    else if (chosen == CursorKind::crosshair)
        kind = DrawnCursor::crosshair;
    else if (chosen == CursorKind::vertical_text)
        kind = DrawnCursor::vertical_text;
    else
        return false;
    if (!pointer) return false;
    const Point at = cursor_snap(*pointer, ppp);
    for (const CursorShape& s : cursor_shapes(kind, at.x, at.y, pen)) {
        if (s.kind == CursorShape::Kind::line)
            painter.line(s.a, s.b, s.colour, s.size);
        else
            painter.circle(s.a, s.size, s.colour, 0);
    }
    return true;
}

}  // namespace brendosta::ui_support

/*
 * Draws the canvas's pointer cursors with painter calls around the point at. draw_canvas_cursor
 * picks the shape by the variant's alternative and builds it from short polylines, arcs being
 * approximated by straight pieces, or from an icon. Every shape goes through draw_halo_polyline or
 * draw_halo_icon, which paint the white halo before the ink.
 */
#include "ui/canvas/canvas_cursors.h"

#include <array>
#include <cmath>
#include <vector>

namespace brendosta::ui {
namespace {

using ui_support::Point;

constexpr double kPi = 3.14159265358979323846;

// 13 points from a0 to a1 (radians), both included.
std::vector<Point> arc(Point c, float r, double a0, double a1) {
    std::vector<Point> out;
    for (int i = 0; i <= 12; ++i) {
        const double a = a0 + (a1 - a0) * i / 12;
        out.push_back({static_cast<float>(c.x + r * std::cos(a)), static_cast<float>(c.y + r * std::sin(a))});
    }
    return out;
}

void halo_line(ui_support::Painter& p, Point a, Point b) {
    const std::array<Point, 2> pts{a, b};
    draw_halo_polyline(p, pts);
}

}  // namespace

void draw_halo_polyline(ui_support::Painter& painter, std::span<const Point> points) {
    // White must come first so that the ink lands on top of it; one point of white then shows on
    // each side, (3.5 - 1.5) / 2.
    painter.polyline(points, {255, 255, 255, 255}, 3.5f, false);
    painter.polyline(points, kCursorInk, 1.5f, false);
}

void draw_halo_icon(ui_support::Painter& painter, Point tl, Icon icon, float ppp) {
    for (const Point d : {Point{-1, 0}, Point{1, 0}, Point{0, -1}, Point{0, 1}})
        paint_icon(painter, {tl.x + d.x, tl.y + d.y, tl.x + d.x + 16, tl.y + d.y + 16}, icon,
                   {255, 255, 255, 255}, ppp);
    paint_icon(painter, {tl.x, tl.y, tl.x + 16, tl.y + 16}, icon, kCursorInk, ppp);
}

void draw_canvas_cursor(ui_support::Painter& painter, Point at, const CanvasCursor& cursor, float ppp) {
    const float x = at.x, y = at.y;
    if (const auto* c = std::get_if<CrosshairCursor>(&cursor)) {
        // Each arm runs from 8 to 2.5 points off the centre, leaving a gap of 5 so the artwork
        // under the hot spot stays visible.
        halo_line(painter, {x - 8, y}, {x - 2.5f, y});
        halo_line(painter, {x + 2.5f, y}, {x + 8, y});
        halo_line(painter, {x, y - 8}, {x, y - 2.5f});
        halo_line(painter, {x, y + 2.5f}, {x, y + 8});
        const Point d{x + 10, y + 10};
        if (c->badge == 0) return;
        if (c->badge == 2) {
            halo_line(painter, {d.x - 3.5f, d.y}, {d.x + 3.5f, d.y});
            halo_line(painter, {d.x, d.y - 3.5f}, {d.x, d.y + 3.5f});
        } else if (c->badge == 3) {
            // The arc's centre is the lower left corner of a 7 point box around d. With y pointing
            // down, the sweep from -90 degrees to 0 runs from the box's top left to its bottom
            // right.
            const std::vector<Point> a = arc({d.x - 3.5f, d.y + 3.5f}, 7, -kPi / 2, 0);
            draw_halo_polyline(painter, a);
        } else {
            std::vector<Point> a = arc(d, 3, 0, 2 * kPi);
            // The last point of a full turn meets the first only up to rounding, so the first is
            // added again to close the ring exactly.
            a.push_back(a.front());
            draw_halo_polyline(painter, a);
        }
        return;
    }
    if (const auto* i = std::get_if<IconCursor>(&cursor)) {
        // Shifts the 16 point box so that the pointer is 2.5 from its left edge and 13.5 from its
        // top, near the lower left corner.
        draw_halo_icon(painter, {x - 2.5f, y - 13.5f}, i->icon, ppp);
        return;
    }
    // std::get cannot throw here: the other two alternatives have returned above.
    const double a = std::get<RotateCursor>(cursor).degrees * 0.017453292;
    // The centre lies 11 points behind the pointer along the angle, so the middle of the arc falls
    // on the pointer itself: at 0 degrees the centre is (x - 11, y) and the arc spans 0.8 radians
    // to either side.
    const Point c{static_cast<float>(x - 11 * std::cos(a)), static_cast<float>(y - 11 * std::sin(a))};
    const std::vector<Point> curve = arc(c, 11, a - 0.8, a + 0.8);
    draw_halo_polyline(painter, curve);
    // An open arrowhead at each end: wings 3.5 to either side across the arc, 4.5 back along it.
    for (const double end : {a - 0.8, a + 0.8}) {
        const Point tip{static_cast<float>(c.x + 11 * std::cos(end)),
                        static_cast<float>(c.y + 11 * std::sin(end))};
        const double radial_x = std::cos(end), radial_y = std::sin(end);
        // Back along the arc: towards the other end.
        const double sign = end < a ? 1 : -1;
        // (-sin, cos) is the tangent towards growing angles. The lower end takes it as it is and
        // the upper end reversed, so both point back into the arc.
        const double back_x = -radial_y * sign, back_y = radial_x * sign;
        const std::array<Point, 3> head{Point{static_cast<float>(tip.x + back_x * 4.5 + radial_x * 3.5),
                                              static_cast<float>(tip.y + back_y * 4.5 + radial_y * 3.5)},
                                        tip,
                                        Point{static_cast<float>(tip.x + back_x * 4.5 - radial_x * 3.5),
                                              static_cast<float>(tip.y + back_y * 4.5 - radial_y * 3.5)}};
        draw_halo_polyline(painter, head);
    }
}

}  // namespace brendosta::ui

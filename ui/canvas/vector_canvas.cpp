/*
 * Turns geometry into screen shapes for the canvas overlays. Points go through a transform to page
 * coordinates and then through the view to the screen, where they become polylines, an ordered box
 * or the painted handle of a width point. Polylines grow by one path element per call, so the
 * caller keeps both lists between calls and takes the last line from current itself, as only a
 * later move files it under finished.
 */
#include "ui/canvas/vector_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ui/canvas/canvas_overlay.h"

namespace brendosta::ui {
namespace {

using ui_support::Colour;
using ui_support::Point;

constexpr Colour kKnobWhite{255, 255, 255, 255};

ScreenPoint mapped(const geom::Affine& transform, const AppState& app, ScreenPoint origin, geom::Point p) {
    const geom::Point d = transform.apply(p);
    return doc_to_screen(app, origin, PagePoint{d.x, d.y});
}

Point pt(ScreenPoint p) {
    return {p.x, p.y};
}

// Keeps NaN out of the min and max when the other point has a number: x values of NaN and 40 give
// 40 for both edges, a box of no width. Two NaNs stay NaN.
float pick(float a, float b) {
    return std::isnan(a) ? b : a;
}

}  // namespace

void outline_to_screen(ScreenPolyline& current, std::vector<ScreenPolyline>& finished,
                       const geom::Affine& transform, const AppState& app, ScreenPoint origin,
                       const geom::PathEl& element) {
    if (const auto* m = std::get_if<geom::MoveTo>(&element)) {
        if (current.size() > 1) finished.push_back(std::move(current));
        // Empties the vector for certain after it was moved from, and drops a lone start point
        // that no line followed.
        current.clear();
        current.push_back(mapped(transform, app, origin, m->p));
    } else if (const auto* l = std::get_if<geom::LineTo>(&element)) {
        current.push_back(mapped(transform, app, origin, l->p));
    } else if (std::holds_alternative<geom::ClosePath>(element)) {
        // The polyline stays current after a close, so a line that follows goes on from the
        // repeated first point.
        if (!current.empty()) current.push_back(current.front());
    }
}

ScreenRect screen_rect_of_points(const geom::Affine& transform, const AppState& app, ScreenPoint origin,
                                 geom::Point a, geom::Point b) {
    const ScreenPoint p = mapped(transform, app, origin, a), q = mapped(transform, app, origin, b);
    const float px = pick(p.x, q.x), py = pick(p.y, q.y), qx = pick(q.x, p.x), qy = pick(q.y, p.y);
    return {std::min(px, qx), std::min(py, qy), std::max(px, qx), std::max(py, qy)};
}

void draw_width_point(const AppState& app, ui_support::Painter& painter, ScreenPoint origin, Colour accent,
                      const engine::WidthPointHit& hover, std::optional<std::size_t> selected,
                      const engine::WidthPointHandle& handle, bool dimmed) {
    const geom::Affine page{};
    const Point at = pt(mapped(page, app, origin, handle.at));
    const std::array<Point, 2> ends = {pt(mapped(page, app, origin, handle.sides[0])),
                                       pt(mapped(page, app, origin, handle.sides[1]))};
    if (dimmed) accent = scaled_colour(accent, 0.5);
    // The wider translucent white line has to go first: it shows one unit on either side of the
    // accent line and keeps it visible on dark strokes.
    painter.line(ends[0], ends[1], Colour{255, 255, 255, 160}, 3);
    painter.line(ends[0], ends[1], accent, 1);
    const auto* edge = std::get_if<engine::WidthEdgeHit>(&hover);
    const auto* centre = std::get_if<engine::WidthCentreHit>(&hover);
    for (std::size_t k = 0; k < 2; ++k) {
        // The first end is the one a positive offset widens: the right side.
        const model::StrokeSide side = k == 0 ? model::StrokeSide::right : model::StrokeSide::left;
        const bool hovered = !dimmed && edge && edge->index == handle.index && edge->side == side;
        const float r = hovered ? 4.5f : 3.5f;
        painter.circle(ends[k], r, kKnobWhite, 0);
        painter.circle(ends[k], r, accent, 1);
    }
    const bool centre_hovered = !dimmed && centre && centre->index == handle.index;
    // An empty selection compares unequal to any index, so no centre is filled then.
    const bool is_selected = !dimmed && selected == handle.index;
    const float r = centre_hovered ? 5.0f : 4.0f;
    painter.circle(at, r, is_selected ? accent : kKnobWhite, 0);
    painter.circle(at, r, accent, 1);
}

}  // namespace brendosta::ui

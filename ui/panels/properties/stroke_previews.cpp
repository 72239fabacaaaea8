/*
 * Draws the small pictures of the stroke controls: line ends, width profiles and brushes. Each
 * function is handed a painter, a rectangle and a colour, and keeps nothing between calls. The
 * line ends are fixed shapes placed from the rectangle's right edge, whereas the profile and the
 * brush are computed by the model and path code and scaled to the rectangle.
 */
#include "ui/panels/properties/stroke_previews.h"

#include <algorithm>
#include <array>
#include <vector>

#include "geom/path_ops.h"
#include "geom/subpaths.h"
#include "pathops/brush.h"

namespace brendosta::ui {

using ui_support::Point;

void stroke_end_glyph(ui_support::Painter& painter, ui_support::Rect r, ui_support::Colour colour,
                      model::StrokeCap cap, bool is_start) {
    const float cy = (r.y0 + r.y1) / 2;
    const float a = r.x1 - 58, b = r.x1 - 14;
    // The line runs from `tail` to `tip`, and `d` is the direction of travel, so `tip - k * d`
    // lies k units back along the line for either end. With `r.x1` at 100 the line spans 42 to 86:
    // an end glyph has its tip at 86, a start glyph at 42 with `d` = -1. One set of offsets
    // therefore draws both mirrored forms.
    const float tail = is_start ? b : a, tip = is_start ? a : b, d = is_start ? -1.0f : 1.0f;
    const auto segment = [&](float to, float width) { painter.line({tail, cy}, {to, cy}, colour, width); };
    switch (cap) {
        case model::StrokeCap::none:
            segment(tip, 4);
            break;
        case model::StrokeCap::round:
            // The line stops 2 short and the circle of radius 2 fills the rest, so the round end
            // reaches exactly `tip`.
            segment(tip - 2 * d, 4);
            painter.circle({tip - 2 * d, cy}, 2, colour, 0);
            break;
        case model::StrokeCap::square:
            // Runs past `tip` by half the line's width of 4, which sets it apart from the plain
            // end.
            segment(tip + 2 * d, 4);
            break;
        case model::StrokeCap::lineArrow: {
            segment(tip, 1.5f);
            const std::array<Point, 3> chevron = {
                {{tip - 5.5f * d, cy - 5.5f}, {tip, cy}, {tip - 5.5f * d, cy + 5.5f}}};
            painter.polyline(chevron, colour, 1.5f, false);
            break;
        }
        case model::StrokeCap::triangleArrow: {
            // The shaft ends 1 unit inside the triangle, whose base is 8 back, so no gap shows at
            // the joint.
            segment(tip - 7 * d, 1.5f);
            const std::array<Point, 3> tri = {
                {{tip, cy}, {tip - 8 * d, cy - 4.5f}, {tip - 8 * d, cy + 4.5f}}};
            painter.fill_convex(tri, colour);
            break;
        }
        case model::StrokeCap::reversedTriangle: {
            // Here the point of the triangle faces the shaft, which ends right on it.
            segment(tip - 8 * d, 1.5f);
            const std::array<Point, 3> tri = {{{tip - 8 * d, cy}, {tip, cy - 4.5f}, {tip, cy + 4.5f}}};
            painter.fill_convex(tri, colour);
            break;
        }
        case model::StrokeCap::circleFilled:
            // The shaft ends at the circle's centre, and the radius of 4 brings the edge out to
            // `tip`.
            segment(tip - 4 * d, 1.5f);
            painter.circle({tip - 4 * d, cy}, 4, colour, 0);
            break;
        case model::StrokeCap::diamondFilled: {
            segment(tip - 5 * d, 1.5f);
            const std::array<Point, 4> diamond = {
                {{tip, cy}, {tip - 5 * d, cy - 5}, {tip - 10 * d, cy}, {tip - 5 * d, cy + 5}}};
            painter.fill_convex(diamond, colour);
            break;
        }
    }
}

void width_profile_preview(ui_support::Painter& painter, ui_support::Rect r,
                           const std::optional<model::WidthProfile>& profile, ui_support::Colour colour) {
    constexpr int kSamples = 40;
    double widest = 0;
    // Both sides of each point are measured, so one scale serves the two and a lopsided profile
    // keeps its shape. A point with scale 1 and bias 0.5 has sides 0.5 and 1.5, which makes
    // `widest` 1.5.
    if (profile)
        for (const model::WidthPoint& p : profile->points)
            widest = std::max({widest, (1 - p.bias) * p.scale, (1 + p.bias) * p.scale});
    // Keeps the divisions below from dividing by 0 when there is no point or all widths are 0.
    widest = std::max(widest, 0.000001);
    const float h = (r.y1 - r.y0) / 2, cy = (r.y0 + r.y1) / 2;
    std::vector<Point> upper, lower;
    upper.reserve(kSamples + 1);
    lower.reserve(kSamples + 1);
    for (int i = 0; i <= kSamples; ++i) {
        const double t = static_cast<double>(i) / kSamples;
        // Without a profile these halves stay, giving an even band half as tall as the rectangle.
        float left = 0.5f, right = 0.5f;
        if (profile) {
            const model::SideWidths w = model::width_profile_at(*profile, t);
            left = static_cast<float>(w.left / widest);
            right = static_cast<float>(w.right / widest);
        }
        const float x = r.x0 + static_cast<float>(t) * (r.x1 - r.x0);
        // At least 0.5 on each side keeps the band visible where the profile narrows to 0.
        upper.push_back({x, cy - std::max(h * left, 0.5f)});
        lower.push_back({x, cy + std::max(h * right, 0.5f)});
    }
    // The band as triangles between neighbouring samples, then its edges stroked to smooth them.
    for (int i = 0; i < kSamples; ++i) {
        // The whole band can be concave, which `fill_convex` can't take, so each step between
        // samples is filled as two triangles.
        const std::array<Point, 3> t1 = {{upper[i], lower[i], upper[i + 1]}};
        const std::array<Point, 3> t2 = {{lower[i], lower[i + 1], upper[i + 1]}};
        painter.fill_convex(t1, colour);
        painter.fill_convex(t2, colour);
    }
    painter.polyline(upper, colour, 0.75f, false);
    painter.polyline(lower, colour, 0.75f, false);
}

void brush_preview(ui_support::Painter& painter, ui_support::Rect r, std::string_view preset,
                   ui_support::Colour colour) {
    geom::Path path;
    // The path is laid along y = 0 from x = 0; the rectangle's left edge and middle are added only
    // when the points are collected.
    path.move_to({0, 0});
    path.line_to({r.x1 - r.x0, 0});
    model::Brush brush;
    brush.preset = std::string(preset);
    brush.spacing = 1.5;
    model::StrokeProps stroke;
    stroke.weight = r.y1 - r.y0;
    stroke.align = model::StrokeAlign::center;
    stroke.join = model::StrokeJoin::miter;
    stroke.miter_limit = 4;
    stroke.brush = brush;
    const auto outline = pathops::brush_stroke_outline(path, stroke.weight, stroke, brush);
    if (!outline) return;
    const float cy = (r.y0 + r.y1) / 2;
    // Each subpath gets its own polyline, otherwise a line would join separate pieces of the
    // outline.
    for (const geom::Path& sub : geom::split_subpaths(*outline)) {
        std::vector<Point> points;
        // Flattening leaves only straight pieces, so moves and lines supply all the points. Close
        // elements are passed over because the polyline is drawn closed.
        for (const geom::PathEl& el : geom::flatten(sub, 0.25).els) {
            if (const auto* m = std::get_if<geom::MoveTo>(&el))
                points.push_back({static_cast<float>(m->p.x) + r.x0, static_cast<float>(m->p.y) + cy});
            else if (const auto* l = std::get_if<geom::LineTo>(&el))
                points.push_back({static_cast<float>(l->p.x) + r.x0, static_cast<float>(l->p.y) + cy});
        }
        if (points.size() >= 2) painter.polyline(points, colour, 1, true);
    }
}

}  // namespace brendosta::ui

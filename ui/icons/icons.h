#pragma once
// The interface's icons: vector shapes on a 16-unit grid drawn when painted, pixel-snapped so that
// 1-pixel strokes stay crisp at any scale. No icon images.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "ui-support/painter.h"
#include "ui-support/ui.h"

namespace brendosta::ui {

enum class Icon : std::uint8_t {
#define ICON(name) name,
#include "ui/icons/icon_names.inc"
#undef ICON
};
inline constexpr std::size_t kIconCount = 146;
std::string_view icon_name(Icon icon);

// How an icon's grid lands on screen: origin of grid point (0, 0) on a whole pixel, the grid unit and
// a physical pixel in points, the stroke shared by every stroked primitive.
struct IconPainter {
    ui_support::Painter* painter = nullptr;
    ui_support::Point origin;
    float stroke_width = 1;
    ui_support::Colour colour;
    float unit = 1;
    float pixel = 1;

    // Primitives in grid units.
    void line(float x1, float y1, float x2, float y2) const;
    void stroke_rect(float x1, float y1, float x2, float y2, float radius) const;
    void fill_rect(float x1, float y1, float x2, float y2, float radius) const;
    void circle(float cx, float cy, float r) const;
    void fill_circle(float cx, float cy, float r) const;
    void path(std::span<const ui_support::Point> points, bool closed) const;
    void snapped_path(std::span<const ui_support::Point> points, bool closed) const;
    void fill_polygon(std::span<const ui_support::Point> points) const;
    void arc(float cx, float cy, float r, float a0, float a1) const;
    void arrowhead(float x, float y, float angle, float length) const;
    void arc_arrow(float a0, float a1) const;
    void capsule(float x1, float y1, float x2, float y2, float r) const;

    ui_support::Point at(float x, float y) const { return {origin.x + unit * x, origin.y + unit * y}; }
    float snap(float v, bool x) const;  // a grid coordinate onto the stroke's pixel grid
};

// The segments of an arc of `sweep` radians at radius `r` (icon units): ceil(|sweep| × r × 1.5) within
// 6 … 48 (6 when that is not a number).
int arc_segment_count(float sweep, float r);
// Icon primitives on the pixel grid: an arc as a polyline of arc_segment_count + 1 points in the icon
// stroke, a filled dot, and the dashed square of a 16-unit icon (sides at 2.5 and 12.5, three dashes a
// side at 2–4.2, 6.4–8.6 and 10.8–13, every end on the physical pixel grid).
void paint_arc(const IconPainter& p, ui_support::Point centre, float radius, float start, float end);
void paint_dot(const IconPainter& p, ui_support::Point centre, float radius);
void paint_dashed_square(const IconPainter& p);

// The layout of an icon centred in `rect` at `ppp` pixels per point.
IconPainter icon_layout(ui_support::Painter& painter, ui_support::Rect rect, ui_support::Colour colour,
                        float ppp);
void icon_painter(const IconPainter& p, Icon icon);
void paint_icon(ui_support::Painter& painter, ui_support::Rect rect, Icon icon, ui_support::Colour colour,
                float ppp);

// Every icon at 12, 16, 24 and 32 points with its name, in cells of 118 × 70 points.
void paint_icon_gallery(ui_support::Ui& ui, float screen_width, float screen_height);

}  // namespace brendosta::ui

/*
 * Draws the interface's icons from coordinates on a 16-unit design grid, keeping straight edges
 * sharp on physical pixels. icon_layout turns a rectangle and a pixel scale into an IconPainter,
 * which holds the origin, unit size, pixel size, stroke width and colour that the drawing methods
 * read. paint_icon builds that layout and then either draws at once or hands the painter a
 * callback, keyed by what shapes the picture. Both routes end in icon_painter, whose switch
 * describes the icons through short helpers over IconPainter's methods. Those methods map grid
 * coordinates to painter coordinates, and some round them to pixels. The layout has to come first,
 * because the rounding relies on its whole-pixel origin and stroke width.
 */
#include "ui/icons/icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "ui-support/item_keys.h"

namespace brendosta::ui {
namespace {

using ui_support::Point;
// Angles here are float radians. Since y grows downward, a positive angle turns clockwise on
// screen, and -kPi / 2 points up.
constexpr float kPi = std::numbers::pi_v<float>;

// Built from the .inc list, so a name's index is its position there. icon_name and the gallery
// pair index and Icon value directly, so the list must keep the order of the enum.
constexpr std::array<std::string_view, kIconCount> kNames = {
#define ICON(name) #name,
#include "ui/icons/icon_names.inc"
#undef ICON
};

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3. The pixel snapping depends on this,
// as many grid coordinates end in .5.
float round_away(float v) {
    return std::round(v);
}

// Shoelace sum over the closed outline; the modulo joins the last point to the first. The sign
// gives the winding: (0,0), (1,0), (1,1), (0,1) yields +1, which is clockwise on screen because y
// grows downward.
float signed_area(std::span<const Point> p) {
    float a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Point& u = p[i];
        const Point& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2;
}

// Compares the turn at successive corners through the cross product of the two edges meeting
// there. One turn against the others means a dent, and fill_polygon then has to triangulate.
bool convex(std::span<const Point> p) {
    // Three points can't form a dent, so triangles and shorter lists skip the test.
    if (p.size() < 4) return true;
    int sign = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % p.size()];
        const Point& c = p[(i + 2) % p.size()];
        const float z = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        // A straight-through or repeated point has no turn and says nothing about direction, so it
        // must not set or contradict the sign.
        if (z == 0) continue;
        const int s = z > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

// Tests which side of each edge p lies on. It works for either winding, because only a mix of
// positive and negative sides puts p outside.
bool inside_triangle(Point p, Point a, Point b, Point c) {
    auto cr = [](Point o, Point u, Point v) { return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x); };
    const float d1 = cr(a, b, p), d2 = cr(b, c, p), d3 = cr(c, a, p);
    // A zero counts for neither side, so a point on an edge or corner is inside. Ear clipping
    // needs that, or it could cut along a diagonal that touches another vertex.
    return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

}  // namespace

std::string_view icon_name(Icon icon) {
    const auto i = static_cast<std::size_t>(icon);
    // A value beyond the name table gives an empty view instead of reading past the array.
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

// Moves one grid coordinate to where a stroke's centre line must lie for both stroke edges to fall
// on pixel borders. x picks the axis, and with it the origin component. The result is in painter
// units, not grid units.
float IconPainter::snap(float v, bool x) const {
    const float screen = (x ? origin.x : origin.y) + unit * v;
    // Stroke width in physical pixels. An odd stroke must be centred in the middle of a pixel and
    // an even one on a border between two, hence the half-pixel offset below.
    const long whole = std::lround(stroke_width / pixel);
    const float o = (whole % 2 == 1) ? 0.5f : 0.0f;
    // The offset is taken off before rounding and put back after. With origin 0, unit 1.25, pixel
    // 1 and a 1-pixel stroke, v = 2.5 gives 3.125, then 2.625, rounds to 3 and ends at 3.5. With a
    // 2-pixel stroke it would end at 3.
    return (round_away(screen / pixel - o) + o) * pixel;
}

// Horizontal and vertical lines are aligned to pixels; slanted ones keep their exact placement, as
// rounding their ends would change the slope.
void IconPainter::line(float x1, float y1, float x2, float y2) const {
    Point a = at(x1, y1), b = at(x2, y2);
    // The test is exact equality on the grid coordinates, so a line counts as horizontal only when
    // its caller passes the same y twice. A line of zero length also takes this branch.
    if (y1 == y2) {
        // Across its length the line needs stroke centring, but its ends only need a pixel border,
        // so the two axes are rounded differently. At unit 1 and origin 0, x from 2 to 13 stays as
        // it is, while y = 7.5 with a 1-pixel stroke fills the pixel row from 7 to 8.
        a.y = b.y = snap(y1, false);
        a.x = round_away(a.x / pixel) * pixel;
        b.x = round_away(b.x / pixel) * pixel;
    } else if (x1 == x2) {
        a.x = b.x = snap(x1, true);
        a.y = round_away(a.y / pixel) * pixel;
        b.y = round_away(b.y / pixel) * pixel;
    }
    painter->line(a, b, colour, stroke_width);
}

// The coordinates name the centre line of the border, as they do for line(), so a rectangle and a
// line given the same coordinate meet exactly.
void IconPainter::stroke_rect(float x1, float y1, float x2, float y2, float radius) const {
    // The radius is scaled, rounded to a whole number and limited to 0 to 255. At unit 1 a radius
    // of 0.5 becomes 1; at unit 0.5 it scales to 0.25 and the corner turns square.
    const float r = std::clamp(round_away(unit * radius), 0.0f, 255.0f);
    // The painter strokes inside its rectangle: grow by half the stroke so the stroke is centred on the
    // edges.
    const float h = stroke_width / 2;
    // At unit 1, origin 0 and a 1-pixel stroke, edges at 2.5 and 13.5 stay there after snapping
    // and are pushed out to 2 and 14, so the border covers whole pixels.
    painter->stroke_rect({snap(x1, true) - h, snap(y1, false) - h, snap(x2, true) + h, snap(y2, false) + h},
                         colour, r, stroke_width);
}

// A fill has no stroke to centre, so its edges go to plain pixel borders through round_away and
// don't use snap. At unit 1 and origin 0, edges at 4 and 12 stay put, and 2.5 moves to 3.
void IconPainter::fill_rect(float x1, float y1, float x2, float y2, float radius) const {
    const float r = std::clamp(round_away(unit * radius), 0.0f, 255.0f);
    const Point a = at(x1, y1), b = at(x2, y2);
    painter->fill_rect({round_away(a.x / pixel) * pixel, round_away(a.y / pixel) * pixel,
                        round_away(b.x / pixel) * pixel, round_away(b.y / pixel) * pixel},
                       colour, r);
}

// Centre and radius are scaled but not rounded, so a circle keeps its exact place relative to the
// grid.
void IconPainter::circle(float cx, float cy, float r) const {
    painter->circle(at(cx, cy), r * unit, colour, stroke_width);
}
// Goes through paint_dot, which makes the same painter call as circle() but with a stroke width of
// 0.
void IconPainter::fill_circle(float cx, float cy, float r) const {
    paint_dot(*this, {cx, cy}, r);
}

namespace {

// Room for the placed points of an icon's path: on the stack for the short lists icons draw.
struct PlacedPoints {
    // Covers up to 32 points. Longer lists do occur: a long arc can have 49 points and a capsule
    // as many as 98.
    std::array<Point, 32> local;
    std::vector<Point> heap;
    // The returned span points into this object, so it is valid only while the object lives and
    // until the next take(). Its contents are not prepared for use: callers write all n entries
    // before passing it on.
    std::span<Point> take(std::size_t n) {
        if (n <= local.size()) return {local.data(), n};
        heap.resize(n);
        return heap;
    }
};

}  // namespace

// Places the points without snapping, which suits curves and slanted outlines, where rounding
// single vertices would make the shape uneven.
void IconPainter::path(std::span<const Point> points, bool closed) const {
    PlacedPoints room;
    const std::span<Point> s = room.take(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        s[i] = at(points[i].x, points[i].y);
    painter->polyline(s, colour, stroke_width, closed);
}

// Snaps both coordinates of each point as a stroke centre, so axis-aligned segments come out sharp
// and the corners meet lines and rectangles at the same grid coordinates. Slanted segments may
// change slope slightly.
void IconPainter::snapped_path(std::span<const Point> points, bool closed) const {
    PlacedPoints room;
    const std::span<Point> s = room.take(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        s[i] = {snap(points[i].x, true), snap(points[i].y, false)};
    painter->polyline(s, colour, stroke_width, closed);
}

// Fills a simple outline of either winding. Convex shapes go to the painter whole; dented ones are
// cut into triangles, since the only fill used here takes convex shapes.
void IconPainter::fill_polygon(std::span<const Point> points) const {
    PlacedPoints room;
    const std::span<Point> s = room.take(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        s[i] = at(points[i].x, points[i].y);
    // Fewer than three points enclose no area, so nothing is drawn.
    if (s.size() < 3) return;
    if (convex(s)) {
        painter->fill_convex(s, colour);
        return;
    }
    // Ear clipping; the orientation comes from the signed area.
    const bool ccw = signed_area(s) > 0;
    // A working copy that loses one vertex per cut. An outline of n vertices becomes n - 2
    // triangles, so the 7-point pointer of Icon::Move takes 5 fills.
    std::vector<Point> v(s.begin(), s.end());
    int guard = 0;
    // The last three vertices need no test and are drawn after the loop. The pass limit bounds the
    // work for very long outlines.
    while (v.size() > 3 && guard++ < 1000) {
        bool cut = false;
        for (std::size_t i = 0; i < v.size(); ++i) {
            // a and c are the neighbours of candidate b. Adding v.size() before subtracting 1
            // keeps the unsigned index from wrapping below zero when i is 0.
            const Point a = v[(i + v.size() - 1) % v.size()], b = v[i], c = v[(i + 1) % v.size()];
            const float z = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
            // Only a corner that turns the same way as the whole outline can be an ear. At a
            // corner turning the other way the triangle lies outside the shape, and at a straight
            // one it has no area.
            if ((z > 0) != ccw || z == 0) continue;
            bool ear = true;
            // Another vertex inside the triangle means the cut from a to c would cross the
            // outline. Vertices are compared by value, so one that shares a position with a corner
            // does not block the ear.
            for (const Point& q : v)
                if (!(q == a || q == b || q == c) && inside_triangle(q, a, b, c)) ear = false;
            if (!ear) continue;
            const Point tri[3] = {a, b, c};
            painter->fill_convex(tri, colour);
            // Dropping b leaves the edge from a to c as part of the remaining outline. The erase
            // shifts the indices, so the scan stops here and starts again from the first vertex.
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
            cut = true;
            break;
        }
        // If a full scan finds no ear, another would find none either. The loop ends, and a
        // remainder of more than three vertices is not filled.
        if (!cut) break;
    }
    if (v.size() == 3) painter->fill_convex(v, colour);
}

void IconPainter::arc(float cx, float cy, float r, float a0, float a1) const {
    paint_arc(*this, {cx, cy}, r, a0, a1);
}

// (x, y) is the tip and angle the direction it points to. The two barbs run back from the tip, 45
// degrees either side of the reverse direction. For tip (11.5, 12.5), angle 0 and length 2.4 they
// end near (9.8, 10.8) and (9.8, 14.2).
void IconPainter::arrowhead(float x, float y, float angle, float length) const {
    const float b = angle + kPi;
    const Point pts[3] = {{x + length * std::cos(b + kPi / 4), y + length * std::sin(b + kPi / 4)},
                          {x, y},
                          {x + length * std::cos(b - kPi / 4), y + length * std::sin(b - kPi / 4)}};
    path(pts, false);
}

// Draws on a fixed circle about (8, 8.5) with radius 5 and puts an arrowhead at the a1 end. The
// order of the angles sets the direction: a1 > a0 runs clockwise on screen.
void IconPainter::arc_arrow(float a0, float a1) const {
    arc(8, 8.5f, 5, a0, a1);
    // The tangent at a1 lies a quarter turn ahead of the radius when the angle grows and a quarter
    // turn behind when it falls, so the head follows the sweep.
    const float dir = a1 > a0 ? a1 + kPi / 2 : a1 - kPi / 2;
    arrowhead(8 + 5 * std::cos(a1), 8.5f + 5 * std::sin(a1), dir, 2.6f);
}

// Outlines a rounded bar of radius r around the segment between the two points. If both points
// coincide, atan2 gives 0 and the two half circles form a full circle.
void IconPainter::capsule(float x1, float y1, float x2, float y2, float r) const {
    const float a = std::atan2(y2 - y1, x2 - x1);
    // Segments per half circle, about 1.5 for each grid unit of arc. r = 1.5 gives 7.07, so 8
    // segments; both caps together then have 18 points.
    const int n = std::clamp(static_cast<int>(std::ceil(kPi * r * 1.5f)), 6, 48);
    std::vector<Point> pts;
    // The first cap runs from a + 90 to a + 270 degrees about the first end. It finishes on the
    // side where the second cap starts, so the joining segments form parallel sides and don't
    // cross.
    for (int i = 0; i <= n; ++i) {
        const float t = a + kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(n);
        pts.push_back({x1 + r * std::cos(t), y1 + r * std::sin(t)});
    }
    for (int i = 0; i <= n; ++i) {
        const float t = a - kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(n);
        pts.push_back({x2 + r * std::cos(t), y2 + r * std::sin(t)});
    }
    path(pts, true);
}

// Centres the square grid in rect, whatever the rectangle's proportions, and picks sizes that fit
// the pixel grid. ppp is physical pixels per painter unit. The result keeps a plain pointer to
// painter, which must outlive it.
IconPainter icon_layout(ui_support::Painter& painter, ui_support::Rect rect, ui_support::Colour colour,
                        float ppp) {
    // Zero, negative, infinite and NaN scales fall back to 1, so the divisions by p below stay
    // finite.
    const float p = ppp > 0 && std::isfinite(ppp) ? ppp : 1;
    // Physical pixels per grid unit, taken from the shorter side so that the 16 units fit both
    // ways.
    float u = std::min(rect.width(), rect.height()) * p / 16;
    // Rounds down to quarter pixels, so nearby sizes share one look and the icon never outgrows
    // its rectangle: 22 pixels give 1.375, which becomes 1.25, and the icon spans 20. Below 1 the
    // exact value stays, as a quarter step would shrink a small icon too much.
    if (u >= 1) u = std::floor(u * 4) * 0.25f;
    IconPainter ip;
    ip.painter = &painter;
    ip.unit = u / p;
    ip.pixel = 1 / p;
    // The grid's middle is at 8 units, so this is the rectangle's centre less half the icon,
    // rounded to a whole physical pixel. For a 22-pixel square at 0 with scale 1 that is 11 - 10 =
    // 1.
    ip.origin = {round_away(((rect.x0 + rect.x1) * 0.5f - ip.unit * 8) * p) * ip.pixel,
                 round_away(((rect.y0 + rect.y1) * 0.5f - ip.unit * 8) * p) * ip.pixel};
    // A whole number of physical pixels and at least one, which the odd or even test in snap
    // relies on. 1.5 pixels per unit gives 1.35 and a 1-pixel stroke; 2 gives 1.8 and a 2-pixel
    // stroke.
    ip.stroke_width = std::max(round_away(u * 0.9f), 1.0f) * ip.pixel;
    ip.colour = colour;
    return ip;
}

// The key passed to kept_shape holds the icon, alpha, unit, pixel and stroke width. Position and
// colour are passed beside it. Anything new that changes an icon's shape has to join the key, or
// two different pictures would share one.
void paint_icon(ui_support::Painter& painter, ui_support::Rect rect, Icon icon, ui_support::Colour colour,
                float ppp) {
    const IconPainter ip = icon_layout(painter, rect, colour, ppp);
    // The gradient icons weigh their colour per vertex: not one tint, so never kept.
    if (icon == Icon::GradientLinear || icon == Icon::GradientDiamond) return icon_painter(ip, icon);
    // Its look hangs on the grid's scale on the pixel grid and the colour's alpha; the origin is a
    // whole physical pixel.
    const std::uint64_t key = ui_support::shape_key(
        0x1C051ull,
        {static_cast<float>(icon), static_cast<float>(colour.a), ip.unit, ip.pixel, ip.stroke_width});
    // The callback draws with the painter and position it is given, not those of the original
    // layout. It holds ip by reference, so it may run only while this call is active.
    painter.kept_shape(key, ip.origin, colour, [&ip, icon](ui_support::Painter& p, Point at) {
        IconPainter placed = ip;
        placed.painter = &p;
        placed.origin = at;
        icon_painter(placed, icon);
    });
}

// Draws one icon with a layout that is already prepared. The one-letter helpers keep the shape
// data readable as plain grid coordinates. Coordinates ending in .5 are common because, at unit 1,
// they put a 1-pixel stroke exactly in one pixel row or column.
void icon_painter(const IconPainter& ip, Icon icon) {
    using PL = std::initializer_list<Point>;
    auto L = [&](float a, float b, float c, float d) { ip.line(a, b, c, d); };
    auto R = [&](float a, float b, float c, float d, float r = 0) { ip.stroke_rect(a, b, c, d, r); };
    auto F = [&](float a, float b, float c, float d, float r = 0) { ip.fill_rect(a, b, c, d, r); };
    auto C = [&](float x, float y, float r) { ip.circle(x, y, r); };
    auto D = [&](float x, float y, float r) { ip.fill_circle(x, y, r); };
    // The points straight from the list: an icon drawn every frame allocates nothing for them.
    auto P = [&](PL pts, bool closed = false) { ip.path(std::span(pts.begin(), pts.size()), closed); };
    // For shapes whose corners should land on the same pixels as lines and rectangles: chevrons,
    // brackets and right-angled corners.
    auto S = [&](PL pts, bool closed = false) {
        ip.snapped_path(std::span(pts.begin(), pts.size()), closed);
    };
    auto G = [&](PL pts) { ip.fill_polygon(std::span(pts.begin(), pts.size())); };
    auto A = [&](float x, float y, float r, float a0, float a1) { ip.arc(x, y, r, a0, a1); };
    auto H = [&](float x, float y, float ang, float len) { ip.arrowhead(x, y, ang, len); };
    auto K = [&](float a, float b, float c, float d, float r) { ip.capsule(a, b, c, d, r); };
    // The frame shared by the padding icons, which then fill the strips along the sides they stand
    // for.
    auto padding = [&] { R(3.5f, 3.5f, 12.5f, 12.5f, 1); };
    // Three rows at fixed heights, each with its own left and right end, so the text alignment
    // icons differ only in where the rows begin and end.
    auto text_lines = [&](float l0, float r0, float l1, float r1, float l2, float r2) {
        L(l0, 4.5f, r0, 4.5f);
        L(l1, 8.5f, r1, 8.5f);
        L(l2, 12.5f, r2, 12.5f);
    };
    // There is no default branch: a value without a case draws nothing.
    switch (icon) {
        case Icon::Move:
            // A dented outline, so this goes through ear clipping and not through a single convex
            // fill.
            G({{4, 2}, {4, 13.6f}, {6.9f, 10.9f}, {8.8f, 14.8f}, {10.6f, 14}, {8.7f, 10.2f}, {12.6f, 10.2f}});
            break;
        case Icon::Scale:
            R(2.5f, 7.5f, 8.5f, 13.5f);
            L(6, 10, 13, 3);
            S({{9.5f, 2.5f}, {13.5f, 2.5f}, {13.5f, 6.5f}});
            break;
        case Icon::Hand:
            P({{5, 9},
               {5, 4},
               {6.5f, 3},
               {8, 4},
               {8, 8},
               {8, 3},
               {9.5f, 2},
               {11, 3},
               {11, 8},
               {11, 5},
               {12.5f, 4.5f},
               {13, 6},
               {13, 10},
               {11, 14},
               {6.5f, 14},
               {3.5f, 10},
               {3.5f, 8.5f},
               {5, 9}},
              true);
            break;
        case Icon::Frame:
            L(5.5f, 3, 5.5f, 13);
            L(10.5f, 3, 10.5f, 13);
            L(3, 5.5f, 13, 5.5f);
            L(3, 10.5f, 13, 10.5f);
            break;
        case Icon::Section:
            R(2.5f, 4.5f, 13.5f, 13.5f, 1);
            F(2.5f, 2, 8, 4.5f, 1);
            break;
        case Icon::Slice:
            K(4, 12, 12, 4, 1.5f);
            L(2.5f, 13.5f, 5, 11);
            break;
        case Icon::Rectangle:
            R(2.5f, 2.5f, 13.5f, 13.5f, 1);
            break;
        case Icon::Line:
            L(2.5f, 13.5f, 13.5f, 2.5f);
            break;
        case Icon::Arrow:
            L(3, 13, 13, 3);
            S({{7.5f, 2.5f}, {13.5f, 2.5f}, {13.5f, 8.5f}});
            break;
        case Icon::Ellipse:
            C(8, 8, 5.5f);
            break;
        case Icon::Polygon:
            P({{8, 2.5f}, {13.5f, 13}, {2.5f, 13}}, true);
            break;
        case Icon::Star: {
            // Ten points, 36 degrees apart, alternate between radius 6 and 2.6, starting straight
            // up. The centre is at y = 8.5 because a five-pointed star reaches less far down than
            // up: it spans 2.5 to about 13.4.
            std::vector<Point> pts;
            for (int i = 0; i < 10; ++i) {
                const float a = -kPi / 2 + static_cast<float>(i) * kPi / 5;
                const float r = i % 2 == 0 ? 6 : 2.6f;
                pts.push_back({8 + r * std::cos(a), 8.5f + r * std::sin(a)});
            }
            ip.path(pts, true);
            break;
        }
        case Icon::Image:
            R(2.5f, 3.5f, 13.5f, 12.5f, 1);
            P({{2.5f, 11}, {6, 7.5f}, {9, 10.5f}, {10.5f, 9}, {13.5f, 12}});
            D(10.5f, 6, 1.2f);
            break;
        case Icon::Pen:
            P({{8, 2}, {12, 9}, {8, 14}, {4, 9}}, true);
            L(8, 2, 8, 8);
            D(8, 9, 1);
            break;
        case Icon::Pencil:
            P({{3, 13}, {3.5f, 10}, {11, 2.5f}, {13.5f, 5}, {6, 12.5f}}, true);
            L(9.5f, 4, 12, 6.5f);
            break;
        case Icon::Text:
            S({{3.5f, 4.5f}, {3.5f, 2.5f}, {12.5f, 2.5f}, {12.5f, 4.5f}});
            L(8, 2.5f, 8, 13.5f);
            L(6, 13.5f, 10, 13.5f);
            break;
        case Icon::Comment:
            P({{8, 2.5f},
               {12, 3.5f},
               {13.5f, 7},
               {12, 10.5f},
               {8, 11.5f},
               {5.5f, 11},
               {2.5f, 13.5f},
               {3.5f, 10},
               {2.5f, 7},
               {4, 3.5f}},
              true);
            break;
        case Icon::Actions:
            C(5, 5, 2);
            C(11, 5, 2);
            C(5, 11, 2);
            C(11, 11, 2);
            break;
        case Icon::Chevron:
            S({{4.5f, 6}, {8, 9.5f}, {11.5f, 6}});
            break;
        case Icon::ChevronRight:
            S({{6, 4.5f}, {9.5f, 8}, {6, 11.5f}});
            break;
        case Icon::ChevronLeft:
            S({{10, 4.5f}, {6.5f, 8}, {10, 11.5f}});
            break;
        case Icon::ChevronUp:
            S({{4.5f, 10}, {8, 6.5f}, {11.5f, 10}});
            break;
        case Icon::Plus:
            // Crosses at 7.5 and runs from 2 to 13. At unit 1 with a 1-pixel stroke the bar fills
            // pixel 7, which leaves exactly 5 pixels on each side; a centre at 8 could not be
            // symmetric.
            L(7.5f, 2, 7.5f, 13);
            L(2, 7.5f, 13, 7.5f);
            break;
        case Icon::Minus:
            // The same bar as in Plus, so switching between the two icons moves nothing.
            L(2, 7.5f, 13, 7.5f);
            break;
        case Icon::Eye:
            P({{1.5f, 8},
               {4.5f, 4.5f},
               {8, 3.5f},
               {11.5f, 4.5f},
               {14.5f, 8},
               {11.5f, 11.5f},
               {8, 12.5f},
               {4.5f, 11.5f}},
              true);
            C(8, 8, 2.2f);
            break;
        case Icon::EyeOff:
            P({{1.5f, 8},
               {4.5f, 4.5f},
               {8, 3.5f},
               {11.5f, 4.5f},
               {14.5f, 8},
               {11.5f, 11.5f},
               {8, 12.5f},
               {4.5f, 11.5f}},
              true);
            L(3, 13, 13, 3);
            break;
        case Icon::Lock:
            R(3.5f, 7.5f, 12.5f, 13.5f, 1);
            // Angles from kPi to 2 * kPi trace the upper half circle. Its ends, (5, 7.5) and (11,
            // 7.5), sit on the top edge of the body.
            A(8, 7.5f, 3, kPi, 2 * kPi);
            break;
        case Icon::Unlock:
            R(3.5f, 7.5f, 12.5f, 13.5f, 1);
            // The shackle is shifted right and raised: only its right end is carried down to the
            // body, while the left one ends free at (7.5, 5).
            A(10, 5, 2.5f, kPi, 2 * kPi);
            L(12.5f, 5, 12.5f, 7.5f);
            break;
        case Icon::Component:
            P({{8, 1.5f}, {10.5f, 4}, {8, 6.5f}, {5.5f, 4}}, true);
            P({{8, 9.5f}, {10.5f, 12}, {8, 14.5f}, {5.5f, 12}}, true);
            P({{4, 5.5f}, {6.5f, 8}, {4, 10.5f}, {1.5f, 8}}, true);
            P({{12, 5.5f}, {14.5f, 8}, {12, 10.5f}, {9.5f, 8}}, true);
            break;
        case Icon::Instance:
            P({{8, 2}, {14, 8}, {8, 14}, {2, 8}}, true);
            break;
        case Icon::ComponentSet:
            P({{8, 2}, {14, 8}, {8, 14}, {2, 8}}, true);
            P({{8, 5.5f}, {10.5f, 8}, {8, 10.5f}, {5.5f, 8}}, true);
            break;
        case Icon::Group:
            // The sides run from 4 to 12 but lie at 2.5 and 13.5, so the corners stay open.
            for (float x : {2.5f, 13.5f})
                L(x, 4, x, 12);
            for (float y : {2.5f, 13.5f})
                L(4, y, 12, y);
            break;
        case Icon::Vector:
            P({{3, 12}, {6, 4}, {13, 3}});
            // The small squares are centred on the two ends of the curve, (3, 12) and (13, 3).
            R(2, 11, 4, 13);
            R(12, 2, 14, 4);
            break;
        case Icon::Bend:
            P({{3, 13}, {4, 7}, {8, 4}, {13, 3}});
            D(3, 13, 1.2f);
            D(13, 3, 1.2f);
            break;
        case Icon::PaintBucket:
            P({{7, 2.5f}, {13, 8.5f}, {8, 13.5f}, {2.5f, 8}}, true);
            L(2.5f, 8, 13, 8.5f);
            D(13.5f, 12.5f, 1.3f);
            break;
        case Icon::Lasso:
            P({{8, 3},
               {12.5f, 4.5f},
               {13.5f, 7.5f},
               {11, 10},
               {7, 10.5f},
               {3.5f, 9},
               {2.5f, 6},
               {4.5f, 3.8f}},
              true);
            P({{5, 10}, {4.5f, 12.5f}, {6, 14}});
            break;
        case Icon::Cut:
            C(5, 11.5f, 2);
            C(11, 11.5f, 2);
            L(6.5f, 10, 12, 2.5f);
            L(9.5f, 10, 4, 2.5f);
            break;
        case Icon::Boolean:
            R(2.5f, 2.5f, 9.5f, 9.5f);
            R(6.5f, 6.5f, 13.5f, 13.5f);
            break;
        case Icon::Page:
            P({{3.5f, 2.5f}, {9.5f, 2.5f}, {12.5f, 5.5f}, {12.5f, 13.5f}, {3.5f, 13.5f}}, true);
            S({{9.5f, 2.5f}, {9.5f, 5.5f}, {12.5f, 5.5f}});
            break;
        case Icon::Check:
            S({{3, 8.5f}, {6.5f, 12}, {13, 4.5f}});
            break;
        case Icon::Close:
            L(4, 4, 12, 12);
            L(12, 4, 4, 12);
            break;
        case Icon::WinMinimize:
            L(3, 8.5f, 13, 8.5f);
            break;
        case Icon::WinMaximize:
            R(3.5f, 3.5f, 12.5f, 12.5f);
            break;
        case Icon::WinRestore:
            R(3.5f, 5.5f, 10.5f, 12.5f);
            // Traces only the part of the rear window that shows. It starts on the front window's
            // top edge and ends on its right edge; both shapes snap the same way, so they meet
            // without a gap.
            S({{5.5f, 5.5f}, {5.5f, 3.5f}, {12.5f, 3.5f}, {12.5f, 10.5f}, {10.5f, 10.5f}});
            break;
        case Icon::Search:
            C(7, 7, 4.5f);
            L(10.5f, 10.5f, 14, 14);
            break;
        case Icon::Grid:
            R(2.5f, 2.5f, 13.5f, 13.5f);
            L(6.5f, 2.5f, 6.5f, 13.5f);
            L(9.5f, 2.5f, 9.5f, 13.5f);
            L(2.5f, 6.5f, 13.5f, 6.5f);
            L(2.5f, 9.5f, 13.5f, 9.5f);
            break;
        case Icon::AlignLeft:
            L(2.5f, 2, 2.5f, 14);
            F(4, 4, 13, 7, 0.5f);
            F(4, 9, 9, 12, 0.5f);
            break;
        case Icon::AlignHCenter:
            // Both bars are centred on the guide line: 3 to 12 and 5 to 10 each have their middle
            // at 7.5. Move the line and the bars together.
            L(7.5f, 2, 7.5f, 14);
            F(3, 4, 12, 7, 0.5f);
            F(5, 9, 10, 12, 0.5f);
            break;
        case Icon::AlignRight:
            L(13.5f, 2, 13.5f, 14);
            F(3, 4, 12, 7, 0.5f);
            F(7, 9, 12, 12, 0.5f);
            break;
        case Icon::AlignTop:
            L(2, 2.5f, 14, 2.5f);
            F(4, 4, 7, 13, 0.5f);
            F(9, 4, 12, 9, 0.5f);
            break;
        case Icon::AlignVCenter:
            L(2, 7.5f, 14, 7.5f);
            F(4, 3, 7, 12, 0.5f);
            F(9, 5, 12, 10, 0.5f);
            break;
        case Icon::AlignBottom:
            L(2, 13.5f, 14, 13.5f);
            F(4, 3, 7, 12, 0.5f);
            F(9, 7, 12, 12, 0.5f);
            break;
        case Icon::DistributeH:
            L(2.5f, 2, 2.5f, 14);
            L(13.5f, 2, 13.5f, 14);
            F(6, 4, 10, 12, 0.5f);
            break;
        case Icon::DistributeV:
            L(2, 2.5f, 14, 2.5f);
            L(2, 13.5f, 14, 13.5f);
            F(4, 6, 12, 10, 0.5f);
            break;
        case Icon::Rotate:
            // Runs from -99 to 225 degrees, a clockwise sweep of 324 that ends at the upper left
            // and leaves a gap at the top.
            ip.arc_arrow(-1.7278761f, 3.926991f);
            break;
        case Icon::FlipH:
            L(7.5f, 2, 7.5f, 14);
            // The outlined and the filled triangle mirror each other about the axis at 7.5: 5.5
            // pairs with 9.5, and 2 with 13.
            P({{5.5f, 4}, {5.5f, 12}, {2, 12}}, true);
            G({{9.5f, 4}, {9.5f, 12}, {13, 12}});
            break;
        case Icon::FlipV:
            L(2, 7.5f, 14, 7.5f);
            P({{4, 5.5f}, {12, 5.5f}, {12, 2}}, true);
            G({{4, 9.5f}, {12, 9.5f}, {12, 13}});
            break;
        case Icon::CornerRadius:
            P({{3, 13}, {3, 8}});
            // The arc starts at (3, 8) and ends at (8, 3), just where the two straight legs stop,
            // so the three pieces read as one rounded corner.
            A(8, 8, 5, kPi, 1.5f * kPi);
            P({{8, 3}, {13, 3}});
            break;
        case Icon::Angle:
            P({{13, 3}, {3, 13}, {13.5f, 13}});
            // The arc is centred on the vertex (3, 13). It begins at -45 degrees, the direction of
            // the ray to (13, 3), and ends on the horizontal ray.
            A(3, 13, 5, -kPi / 4, 0);
            break;
        case Icon::IndependentCorners:
            A(6, 6, 3, kPi, 1.5f * kPi);
            A(10, 6, 3, 1.5f * kPi, 2 * kPi);
            A(6, 10, 3, kPi / 2, kPi);
            A(10, 10, 3, 0, kPi / 2);
            break;
        case Icon::IndependentPadding:
            L(3.5f, 5, 3.5f, 11);
            L(12.5f, 5, 12.5f, 11);
            L(5, 3.5f, 11, 3.5f);
            L(5, 12.5f, 11, 12.5f);
            break;
        case Icon::LinkOn:
            K(4, 12, 7, 9, 2);
            K(9, 7, 12, 4, 2);
            // This bar across the gap is the only difference from Icon::Link.
            L(6, 10, 10, 6);
            break;
        case Icon::LinkOff:
            K(3.5f, 12.5f, 5.5f, 10.5f, 2);
            K(10.5f, 5.5f, 12.5f, 3.5f, 2);
            break;
        case Icon::LayoutH:
            F(2.5f, 4, 6.5f, 12, 1);
            F(9.5f, 4, 13.5f, 12, 1);
            break;
        case Icon::LayoutV:
            F(4, 2.5f, 12, 6.5f, 1);
            F(4, 9.5f, 12, 13.5f, 1);
            break;
        case Icon::LayoutWrap:
            P({{2.5f, 4.5f}, {11, 4.5f}, {13, 6.5f}, {11, 8.5f}, {3, 8.5f}, {3, 12.5f}, {11, 12.5f}});
            H(11.5f, 12.5f, 0, 2.4f);
            break;
        case Icon::LayoutGrid:
            F(3, 3, 7, 7, 1);
            F(9, 3, 13, 7, 1);
            F(3, 9, 7, 13, 1);
            F(9, 9, 13, 13, 1);
            break;
        case Icon::AutoLayout:
            R(2.5f, 2.5f, 13.5f, 13.5f, 2);
            L(5.5f, 6.5f, 10.5f, 6.5f);
            L(5.5f, 9.5f, 10.5f, 9.5f);
            break;
        case Icon::ClipContent:
            R(4.5f, 4.5f, 11.5f, 11.5f);
            L(2, 4.5f, 4.5f, 4.5f);
            L(4.5f, 2, 4.5f, 4.5f);
            L(11.5f, 11.5f, 14, 11.5f);
            L(11.5f, 11.5f, 11.5f, 14);
            break;
        case Icon::Effects:
            C(8, 8, 2.5f);
            // Eight rays, 45 degrees apart, run from radius 4.5 to 6, clear of the central circle
            // of radius 2.5.
            for (int i = 0; i < 8; ++i) {
                const float a = static_cast<float>(i) * kPi / 4;
                L(8 + 4.5f * std::cos(a), 8 + 4.5f * std::sin(a), 8 + 6 * std::cos(a), 8 + 6 * std::sin(a));
            }
            break;
        case Icon::Styles:
            for (float x : {4.5f, 11.5f})
                for (float y : {4.5f, 11.5f})
                    C(x, y, 2);
            break;
        case Icon::Menu:
            L(2.5f, 4.5f, 13.5f, 4.5f);
            L(2.5f, 8.5f, 13.5f, 8.5f);
            L(2.5f, 12.5f, 13.5f, 12.5f);
            break;
        case Icon::Play:
            G({{4.5f, 2.5f}, {13.5f, 8}, {4.5f, 13.5f}});
            break;
        case Icon::Home:
            P({{2.5f, 7.5f},
               {8, 2.5f},
               {13.5f, 7.5f},
               {12.5f, 7.5f},
               {12.5f, 13.5f},
               {3.5f, 13.5f},
               {3.5f, 7.5f}},
              true);
            break;
        case Icon::Bell:
            P({{3, 11.5f},
               {4.5f, 9.5f},
               {4.5f, 6.5f},
               {6, 3.5f},
               {8, 3},
               {10, 3.5f},
               {11.5f, 6.5f},
               {11.5f, 9.5f},
               {13, 11.5f}},
              true);
            L(6.5f, 13.5f, 9.5f, 13.5f);
            break;
        case Icon::Panels:
            R(2.5f, 3.5f, 13.5f, 12.5f, 1);
            L(6.5f, 3.5f, 6.5f, 12.5f);
            break;
        case Icon::Help:
            C(8, 8, 6);
            P({{6, 6.5f}, {6.5f, 5}, {8, 4.5f}, {9.5f, 5}, {10, 6.5f}, {8, 8.5f}, {8, 9.5f}});
            D(8, 11.7f, 0.8f);
            break;
        case Icon::Dots:
            D(4, 8, 1.2f);
            D(8, 8, 1.2f);
            D(12, 8, 1.2f);
            break;
        case Icon::Mask:
            R(2.5f, 2.5f, 13.5f, 13.5f, 1);
            D(8, 8, 3.5f);
            break;
        case Icon::TextAlignLeft:
            text_lines(2.5f, 13.5f, 2.5f, 9.5f, 2.5f, 11.5f);
            break;
        case Icon::TextAlignCenter:
            // Each row is centred on 8: 2.5 to 13.5, 4.5 to 11.5 and 3.5 to 12.5.
            text_lines(2.5f, 13.5f, 4.5f, 11.5f, 3.5f, 12.5f);
            break;
        case Icon::TextAlignRight:
            text_lines(2.5f, 13.5f, 6.5f, 13.5f, 4.5f, 13.5f);
            break;
        case Icon::TextAlignJustify:
            text_lines(2.5f, 13.5f, 2.5f, 13.5f, 2.5f, 13.5f);
            break;
        case Icon::TextTop:
            L(2.5f, 2.5f, 13.5f, 2.5f);
            L(8, 5, 8, 13.5f);
            H(8, 5, -kPi / 2, 3);
            break;
        case Icon::TextMiddle:
            L(2.5f, 8.5f, 13.5f, 8.5f);
            L(8, 2, 8, 6);
            L(8, 11, 8, 15);
            // One head points down with its tip at 6 and the other up with its tip at 11, each 2.5
            // units from the line at 8.5.
            H(8, 6, kPi / 2, 2.5f);
            H(8, 11, -kPi / 2, 2.5f);
            break;
        case Icon::TextBottom:
            L(2.5f, 13.5f, 13.5f, 13.5f);
            L(8, 2.5f, 8, 11);
            H(8, 11, kPi / 2, 3);
            break;
        case Icon::Eyedropper:
            K(9.5f, 6.5f, 12, 4, 1.8f);
            P({{8.5f, 5.5f}, {3, 11}, {2.5f, 13.5f}, {5, 13}, {10.5f, 7.5f}});
            break;
        case Icon::Code:
            S({{5.5f, 4.5f}, {2, 8}, {5.5f, 11.5f}});
            S({{10.5f, 4.5f}, {14, 8}, {10.5f, 11.5f}});
            L(9, 3, 7, 13);
            break;
        case Icon::Assets:
            R(2.5f, 2.5f, 7, 7, 1);
            R(9, 2.5f, 13.5f, 7, 1);
            R(2.5f, 9, 7, 13.5f, 1);
            // The circle fills the same 9 to 13.5 cell that a fourth square would take.
            C(11.25f, 11.25f, 2.25f);
            break;
        case Icon::Library:
            R(2.5f, 2.5f, 5.5f, 13.5f);
            R(6.5f, 2.5f, 9.5f, 13.5f);
            P({{10.5f, 3.5f}, {13, 3}, {14, 13}, {11.5f, 13.5f}}, true);
            break;
        case Icon::Layers:
            P({{8, 2.5f}, {13.5f, 5.5f}, {8, 8.5f}, {2.5f, 5.5f}}, true);
            P({{2.5f, 8.5f}, {8, 11.5f}, {13.5f, 8.5f}});
            P({{2.5f, 11}, {8, 14}, {13.5f, 11}});
            break;
        case Icon::Opacity:
            C(8, 8, 5.5f);
            // The right half of the disc as five points close to the circle of radius 5.5. The
            // shape is convex, so it is filled in one piece.
            G({{8, 2.5f}, {11.9f, 4.1f}, {13.5f, 8}, {11.9f, 11.9f}, {8, 13.5f}});
            break;
        case Icon::Blend:
            P({{8, 2}, {12.5f, 8.5f}, {11, 12.5f}, {8, 14}, {5, 12.5f}, {3.5f, 8.5f}}, true);
            break;
        case Icon::Export:
            S({{2.5f, 9.5f}, {2.5f, 13.5f}, {13.5f, 13.5f}, {13.5f, 9.5f}});
            L(8, 2.5f, 8, 10);
            H(8, 2.5f, -kPi / 2, 3);
            break;
        case Icon::StrokeIcon:
            R(2.5f, 2.5f, 13.5f, 13.5f, 1);
            R(5.5f, 5.5f, 10.5f, 10.5f, 0);
            break;
        case Icon::Fill:
            F(2.5f, 2.5f, 13.5f, 13.5f, 1);
            break;
        case Icon::GradientLinear:
            R(2.5f, 2.5f, 13.5f, 13.5f, 1);
            F(2.5f, 2.5f, 8, 13.5f, 1);
            break;
        case Icon::GradientRadial:
            C(8, 8, 5.5f);
            D(8, 8, 2.5f);
            break;
        case Icon::GradientAngular:
            C(8, 8, 5.5f);
            G({{8, 8}, {8, 2.5f}, {11.9f, 4.1f}, {13.5f, 8}});
            break;
        case Icon::GradientDiamond:
            P({{8, 2}, {14, 8}, {8, 14}, {2, 8}}, true);
            G({{8, 5}, {11, 8}, {8, 11}, {5, 8}});
            break;
        case Icon::Sun:
            C(8, 8, 3);
            for (int i = 0; i < 8; ++i) {
                const float a = static_cast<float>(i) * kPi / 4;
                L(8 + 4.8f * std::cos(a), 8 + 4.8f * std::sin(a), 8 + 6.3f * std::cos(a),
                  8 + 6.3f * std::sin(a));
            }
            break;
        case Icon::Moon:
            P({{10, 2.5f},
               {7, 3.2f},
               {4.5f, 5.8f},
               {4, 9},
               {5.5f, 12},
               {8.5f, 13.5f},
               {11.5f, 13},
               {13.5f, 11},
               {10, 10.5f},
               {7.8f, 8.5f},
               {7.8f, 5.5f}},
              true);
            break;
        case Icon::Undo:
            // The arrowhead sits on the path's first point and faces left. Redo is the same shape
            // mirrored about x = 8, so 4 becomes 12 and 12.5 becomes 3.5.
            P({{4, 6.5f}, {10, 6.5f}, {12.5f, 9}, {10, 11.5f}, {6, 11.5f}});
            H(4, 6.5f, kPi, 2.6f);
            break;
        case Icon::Redo:
            P({{12, 6.5f}, {6, 6.5f}, {3.5f, 9}, {6, 11.5f}, {10, 11.5f}});
            H(12, 6.5f, 0, 2.6f);
            break;
        case Icon::Union:
            // The two squares of Icon::Boolean merged into one outline. Filling them separately
            // would paint the overlap twice, which shows when the colour is translucent.
            G({{2.5f, 2.5f},
               {9.5f, 2.5f},
               {9.5f, 6.5f},
               {13.5f, 6.5f},
               {13.5f, 13.5f},
               {6.5f, 13.5f},
               {6.5f, 9.5f},
               {2.5f, 9.5f}});
            break;
        case Icon::Subtract:
            G({{2.5f, 2.5f}, {9.5f, 2.5f}, {9.5f, 6.5f}, {6.5f, 6.5f}, {6.5f, 9.5f}, {2.5f, 9.5f}});
            R(6.5f, 6.5f, 13.5f, 13.5f);
            break;
        case Icon::Intersect:
            R(2.5f, 2.5f, 9.5f, 9.5f);
            R(6.5f, 6.5f, 13.5f, 13.5f);
            F(6.5f, 6.5f, 9.5f, 9.5f);
            break;
        case Icon::Exclude:
            // Two L shapes cover the squares without their overlap, so the area from 6.5 to 9.5
            // stays empty.
            G({{2.5f, 2.5f}, {9.5f, 2.5f}, {9.5f, 6.5f}, {6.5f, 6.5f}, {6.5f, 9.5f}, {2.5f, 9.5f}});
            G({{9.5f, 6.5f}, {13.5f, 6.5f}, {13.5f, 13.5f}, {6.5f, 13.5f}, {6.5f, 9.5f}, {9.5f, 9.5f}});
            break;
        case Icon::Hug:
            // The chevrons point inward, with tips at 5 and 11. FillContainer turns them outward,
            // with tips at 2 and 14.
            S({{2.5f, 5}, {5, 8}, {2.5f, 11}});
            S({{13.5f, 5}, {11, 8}, {13.5f, 11}});
            L(6, 8, 10, 8);
            break;
        case Icon::FillContainer:
            S({{5, 5}, {2, 8}, {5, 11}});
            S({{11, 5}, {14, 8}, {11, 11}});
            L(3, 8, 13, 8);
            break;
        case Icon::Fixed:
            L(2.5f, 4, 2.5f, 12);
            L(13.5f, 4, 13.5f, 12);
            L(2.5f, 8, 13.5f, 8);
            break;
        case Icon::PaddingH:
            padding();
            F(3.5f, 3.5f, 5.5f, 12.5f);
            F(10.5f, 3.5f, 12.5f, 12.5f);
            break;
        case Icon::PaddingV:
            padding();
            F(3.5f, 3.5f, 12.5f, 5.5f);
            F(3.5f, 10.5f, 12.5f, 12.5f);
            break;
        case Icon::PaddingTop:
            padding();
            F(3.5f, 3.5f, 12.5f, 5.5f);
            break;
        case Icon::PaddingRight:
            padding();
            F(10.5f, 3.5f, 12.5f, 12.5f);
            break;
        case Icon::PaddingBottom:
            padding();
            F(3.5f, 10.5f, 12.5f, 12.5f);
            break;
        case Icon::PaddingLeft:
            padding();
            F(3.5f, 3.5f, 5.5f, 12.5f);
            break;
        case Icon::Gap:
            L(2.5f, 2.5f, 2.5f, 13.5f);
            L(13.5f, 2.5f, 13.5f, 13.5f);
            F(6.5f, 5, 9.5f, 11);
            break;
        case Icon::Reset:
            // Rotate mirrored left to right. The angles fall from -81 to -405 degrees, so the
            // sweep is counter-clockwise and the head ends at the upper right.
            ip.arc_arrow(-1.4137167f, -7.0685835f);
            break;
        case Icon::Detach:
            K(3.5f, 12.5f, 5.5f, 10.5f, 2);
            K(10.5f, 5.5f, 12.5f, 3.5f, 2);
            L(8, 2, 8, 4);
            L(12, 8, 14, 8);
            break;
        case Icon::Variable:
            P({{8, 2}, {13.5f, 5}, {13.5f, 11}, {8, 14}, {2.5f, 11}, {2.5f, 5}}, true);
            C(8, 8, 2);
            break;
        case Icon::Clock:
            C(7.5f, 7.5f, 5.5f);
            L(7.5f, 4, 7.5f, 8);
            L(7.5f, 7.5f, 10, 10);
            break;
        case Icon::Eraser:
            P({{2.5f, 10}, {9, 3.5f}, {13.5f, 8}, {8, 13.5f}, {6, 13.5f}}, true);
            L(5.5f, 7, 10, 11.5f);
            L(6, 13.5f, 13.5f, 13.5f);
            break;
        case Icon::VariableWidth:
            G({{2, 8}, {8, 5}, {14, 8}, {8, 11}});
            break;
        case Icon::ShapeBuilder:
            C(6, 8, 3.5f);
            C(10, 8, 3.5f);
            L(12, 12, 12, 15);
            L(10.5f, 13.5f, 13.5f, 13.5f);
            break;
        case Icon::ShapeBuilderRemove:
            C(6, 8, 3.5f);
            C(10, 8, 3.5f);
            L(10.5f, 13.5f, 13.5f, 13.5f);
            break;
        case Icon::Swap:
            L(3, 5.5f, 12, 5.5f);
            H(13, 5.5f, 0, 2.6f);
            L(4, 10.5f, 13, 10.5f);
            H(3, 10.5f, kPi, 2.6f);
            break;
        case Icon::Link:
            K(4, 12, 7, 9, 2);
            K(9, 7, 12, 4, 2);
            break;
        case Icon::Prototype:
            C(4, 8, 1.8f);
            P({{5.8f, 8}, {11, 8}});
            G({{10, 5.5f}, {14, 8}, {10, 10.5f}});
            break;
        case Icon::Preview:
            R(2.5f, 3.5f, 13.5f, 12.5f, 1);
            G({{6.5f, 5.5f}, {11, 8}, {6.5f, 10.5f}});
            break;
        case Icon::Section2:
            R(2.5f, 2.5f, 13.5f, 13.5f, 1);
            L(2.5f, 5.5f, 13.5f, 5.5f);
            break;
        case Icon::Logo:
            D(6, 5, 2.5f);
            D(10, 5, 2.5f);
            D(6, 11, 2.5f);
            C(10, 11, 2.5f);
            break;
        case Icon::AbsolutePosition:
            R(2.5f, 2.5f, 13.5f, 13.5f, 1);
            R(7.5f, 3.5f, 12.5f, 8.5f);
            break;
        case Icon::Slot:
            paint_dashed_square(ip);
            break;
        case Icon::Adjust:
            L(2.5f, 4.5f, 13.5f, 4.5f);
            L(2.5f, 11.5f, 13.5f, 11.5f);
            D(10, 4.5f, 1.8f);
            D(6, 11.5f, 1.8f);
            break;
        case Icon::ViewList:
            for (float y : {4.5f, 8.5f, 12.5f}) {
                D(3.5f, y, 0.9f);
                L(6, y, 13.5f, y);
            }
            break;
        case Icon::ViewGrid:
            R(2.5f, 2.5f, 6.5f, 6.5f);
            R(9.5f, 2.5f, 13.5f, 6.5f);
            R(2.5f, 9.5f, 6.5f, 13.5f);
            R(9.5f, 9.5f, 13.5f, 13.5f);
            break;
        case Icon::Reaction:
            C(8, 8, 5.5f);
            G({{8.5f, 4}, {5.5f, 8.5f}, {8, 8.5f}, {7.5f, 12}, {10.5f, 7.5f}, {8, 7.5f}});
            break;
        case Icon::DragHandle:
            for (float x : {6, 10})
                for (float y : {4, 8, 12})
                    D(x, y, 1.1f);
            break;
        case Icon::ArcStart:
            C(8, 8, 5.5f);
            D(13.5f, 8, 1.6f);
            break;
        case Icon::ArcSweep:
            // Three quarters of a circle, from the right round to the top. It ends at (8, 2.5),
            // where the dot is placed.
            A(8, 8, 5.5f, 0, 1.5f * kPi);
            D(8, 2.5f, 1.6f);
            break;
        case Icon::ArcRatio:
            C(8, 8, 5.5f);
            C(8, 8, 2.5f);
            D(10.5f, 8, 1.2f);
            break;
        case Icon::GamutWarning:
            P({{8, 2.5f}, {14, 13}, {2, 13}}, true);
            L(8, 6, 8, 9.5f);
            D(8, 11.3f, 0.8f);
            break;
        case Icon::Online:
            D(8, 8, 3.5f);
            break;
        case Icon::LiveShared:
            C(5.5f, 6, 2.2f);
            C(10.5f, 6, 2.2f);
            A(5.5f, 13.5f, 4, kPi, 2 * kPi);
            A(10.5f, 13.5f, 4, kPi, 2 * kPi);
            break;
        case Icon::LivePrivate:
            C(8, 5.5f, 2.5f);
            A(8, 14, 4.5f, kPi, 2 * kPi);
            break;
    }
}

// Paints each icon at four sizes with its name below, in cells of 118 by 70. Rows continue past
// screen_height if the icons need more room.
void paint_icon_gallery(ui_support::Ui& ui, float screen_width, float screen_height) {
    const ui_support::ThemeTokens& t = ui.tokens();
    ui.painter().fill_rect({0, 0, screen_width, screen_height}, t[1], 0);
    // At least one column, because the count is used as a divisor below. A width of 1000 leaves
    // 980, and 980 / 118 gives 8 columns.
    const int columns = std::max(1, static_cast<int>(std::floor((screen_width - 20) / 118)));
    for (std::size_t k = 0; k < kIconCount; ++k) {
        const float x = 10 + 118 * static_cast<float>(static_cast<int>(k) % columns);
        const float y = 10 + 70 * static_cast<float>(static_cast<int>(k) / columns);
        // Pairs of icon size and x offset. The last one ends at 72 + 32 = 104, inside the 118-wide
        // cell, and the label at y + 40 clears the tallest icon.
        const float sizes[4][2] = {{12, 0}, {16, 16}, {24, 40}, {32, 72}};
        for (const auto& s : sizes)
            paint_icon(ui.painter(), {x + s[1], y, x + s[1] + s[0], y + s[0]}, static_cast<Icon>(k), t[8],
                       ui.ppp());
        ui.painter().galley(ui.text(kNames[k], 10), {x, y + 40}, t[5]);
    }
}

// About 1.5 segments per grid unit of arc length, within 6 to 48, whichever way the sweep runs. A
// half circle of radius 3 gives 14.14, so 15. The count depends on grid size, not on pixels.
int arc_segment_count(float sweep, float r) {
    const float n = std::ceil(std::abs(sweep) * r * 1.5f);
    // Clamping would let NaN through, and converting NaN to int is undefined, so it is caught
    // first.
    if (std::isnan(n)) return 6;
    // Clamped while still a float, because converting an infinite or huge value to int would be
    // undefined. An endless sweep therefore gives 48.
    return static_cast<int>(std::clamp(n, 6.0f, 48.0f));
}

// Approximates the arc by an open polyline in grid units, and path() places it. start may be
// larger than end, in which case the points run the other way round.
void paint_arc(const IconPainter& p, Point centre, float radius, float start, float end) {
    const int n = arc_segment_count(end - start, radius);
    std::vector<Point> pts;
    pts.reserve(static_cast<std::size_t>(n) + 1);
    // n segments need n + 1 points, so both ends are included and shapes that join the arc at its
    // ends meet it. n is at least 6, so the division is always defined.
    for (int i = 0; i <= n; ++i) {
        const float a = start + (end - start) * static_cast<float>(i) / static_cast<float>(n);
        pts.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    p.path(pts, false);
}

// Takes the centre and radius in grid units and scales both, without snapping, so a dot stays
// concentric with a circle given the same centre.
void paint_dot(const IconPainter& p, Point centre, float radius) {
    p.painter->circle(p.at(centre.x, centre.y), p.unit * radius, p.colour, 0);
}

void paint_dashed_square(const IconPainter& p) {
    // Three dashes of 2.2 units with gaps of 2.2 span 2 to 13, symmetric about 7.5 like the sides
    // at 2.5 and 12.5. At unit 1 and origin 0 the ends round to 2-4, 6-9 and 11-13, which is still
    // symmetric.
    constexpr float kDashes[3][2] = {{2, 4.2f}, {6.4f, 8.6f}, {10.8f, 13}};
    // The icon lines put their ends on the pixel grid and centre an odd stroke on a pixel, so the sides
    // stay sharp.
    for (const auto& d : kDashes) {
        // The same dash range serves the top, bottom, left and right sides, so the pattern looks
        // alike from all four.
        p.line(d[0], 2.5f, d[1], 2.5f);
        p.line(d[0], 12.5f, d[1], 12.5f);
        p.line(2.5f, d[0], 2.5f, d[1]);
        p.line(12.5f, d[0], 12.5f, d[1]);
    }
}

}  // namespace brendosta::ui

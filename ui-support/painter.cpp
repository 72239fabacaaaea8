/*
 * Supplies fallback bodies for the painter's optional drawing calls and a painter that stores
 * shapes in a list instead of drawing them. The fallbacks reduce richer requests to simpler
 * virtual ones: a darkening rectangle becomes a covering rectangle plus a mesh, and a mesh becomes
 * flat convex triangles. On the recording painter these end up as entries in paint order, so one
 * high-level call can leave several. That order is also what a mark relies on, being a position in
 * the list from which later entries are turned in place.
 */
#include "ui-support/painter.h"

#include <cmath>

namespace brendosta::ui_support {

Point snap_to_pixel(Point p, float ppp) {
    // Written as a negated comparison so that NaN also falls back to 1; infinity needs the second
    // test. At 1.5 pixels per point, x = 10.3 becomes 15.45, rounds to pixel 15 and returns as 10.
    if (!(ppp > 0) || !std::isfinite(ppp)) ppp = 1;
    return {std::round(p.x * ppp) / ppp, std::round(p.y * ppp) / ppp};
}

void Painter::mesh(std::span<const Point> vertices, std::span<const Colour> colours,
                   std::span<const std::uint32_t> indices) {
    // Adding to i rather than subtracting from the unsigned size keeps an empty list from wrapping
    // round; one or two leftover indices are ignored.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // Each index must fit both spans; a triangle that fails is skipped and the rest are still
        // drawn.
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size() || a >= colours.size() ||
            b >= colours.size() || c >= colours.size())
            continue;
        const auto mean = [&](std::uint8_t Colour::*m) {
            // The added 1 makes the integer division round to nearest: 10, 10 and 12 sum to 32,
            // and 33 / 3 gives 11.
            return static_cast<std::uint8_t>((colours[a].*m + colours[b].*m + colours[c].*m + 1) / 3);
        };
        const Point tri[3] = {vertices[a], vertices[b], vertices[c]};
        fill_convex(tri, Colour{mean(&Colour::r), mean(&Colour::g), mean(&Colour::b), mean(&Colour::a)});
    }
}

void Painter::stamp(std::uint64_t, Point at, const std::function<void(Painter&, Point)>& shape) {
    shape(*this, at);
}

// Goes through the virtual stamp, so a painter overriding only that one still has its version used
// here.
void Painter::stamps(std::uint64_t key, std::span<const Point> at,
                     const std::function<void(Painter&, Point)>& shape) {
    for (Point p : at)
        stamp(key, p, shape);
}

void Painter::kept_shape(std::uint64_t, Point at, Colour, const std::function<void(Painter&, Point)>& shape) {
    shape(*this, at);
}

void Painter::prepare_rounded_rect(Rect, float, float) {}

void Painter::cover_rect(Rect r, Colour c) {
    fill_rect(r, c, 0);
}

void Painter::fill_rect_over(Rect r, Colour c, float radius, Rect) {
    fill_rect(r, c, radius);
}

void Painter::darkening_rect(Rect r, Colour left, Colour right) {
    cover_rect(r, {0, 0, 0, 255});
    const Point corners[4] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x0, r.y1}, {r.x1, r.y1}};
    // The bottom corners keep their colour and lose only alpha, so blending over the black scales
    // brightness without shifting the hue. With the default mesh the two triangles come out flat,
    // at alpha 170 and 85.
    const Colour colours[4] = {left, right, {left.r, left.g, left.b, 0}, {right.r, right.g, right.b, 0}};
    const std::uint32_t idx[6] = {0, 1, 2, 1, 3, 2};
    mesh(corners, colours, idx);
}

// Stops at the shorter span, so a rectangle without a colour is not drawn.
void Painter::fill_rects(std::span<const Rect> rects, std::span<const Colour> colours) {
    for (std::size_t i = 0; i < rects.size() && i < colours.size(); ++i)
        fill_rect(rects[i], colours[i], 0);
}

void RecordingPainter::fill_rect(Rect r, Colour c, float radius) {
    PaintShape s;
    s.kind = PaintShape::Kind::fill_rect;
    s.rect = r;
    s.colour = c;
    s.radius = radius;
    shapes_.push_back(std::move(s));
}

void RecordingPainter::stroke_rect(Rect r, Colour c, float radius, float width) {
    PaintShape s;
    s.kind = PaintShape::Kind::stroke_rect;
    s.rect = r;
    s.colour = c;
    s.radius = radius;
    s.width = width;
    shapes_.push_back(std::move(s));
}

void RecordingPainter::line(Point a, Point b, Colour c, float width) {
    PaintShape s;
    s.kind = PaintShape::Kind::line;
    s.points = {a, b};
    s.colour = c;
    s.width = width;
    shapes_.push_back(std::move(s));
}

void RecordingPainter::polyline(std::span<const Point> points, Colour c, float width, bool closed) {
    PaintShape s;
    s.kind = PaintShape::Kind::polyline;
    s.points.assign(points.begin(), points.end());
    s.colour = c;
    s.width = width;
    s.closed = closed;
    shapes_.push_back(std::move(s));
}

void RecordingPainter::fill_convex(std::span<const Point> points, Colour c) {
    PaintShape s;
    s.kind = PaintShape::Kind::fill_convex;
    // The points are copied because the span may view a caller's temporary, as with the local
    // triangle array in mesh.
    s.points.assign(points.begin(), points.end());
    s.colour = c;
    shapes_.push_back(std::move(s));
}

void RecordingPainter::circle(Point centre, float radius, Colour c, float stroke_width) {
    PaintShape s;
    s.kind = PaintShape::Kind::circle;
    // The centre is held twice, as the middle of these bounds and as the single point, so anything
    // moving a circle must update both.
    s.rect = {centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius};
    s.points = {centre};
    s.radius = radius;
    s.colour = c;
    s.width = stroke_width;
    shapes_.push_back(std::move(s));
}

void RecordingPainter::galley(const SharedGalley& g, Point at, Colour c) {
    // An empty galley adds no entry, so shape_mark stays the same.
    if (!g) return;
    const Point p = snap_to_pixel(at, ppp_);
    PaintShape s;
    s.kind = PaintShape::Kind::galley;
    s.rect = {p.x, p.y, p.x + g->width, p.y + g->height};
    s.colour = c;
    s.text = g->key.text;
    s.galley = g;
    shapes_.push_back(std::move(s));
}

// Clips are entries in the same list and cut nothing here: shapes outside the rectangle are still
// recorded, and a reader applies the clips by walking the list in order.
void RecordingPainter::push_clip(Rect r) {
    PaintShape s;
    s.kind = PaintShape::Kind::push_clip;
    s.rect = r;
    shapes_.push_back(std::move(s));
}

void RecordingPainter::pop_clip() {
    PaintShape s;
    s.kind = PaintShape::Kind::pop_clip;
    shapes_.push_back(std::move(s));
}

namespace {
// With y running down, a positive angle turns clockwise on screen: cosine 0 and sine 1 take (1, 0)
// about the origin to (0, 1).
Point turned(Point p, float c, float s, Point pivot) {
    const float dx = p.x - pivot.x, dy = p.y - pivot.y;
    return {pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c};
}
}  // namespace

void rotate_shape(PaintShape& shape, float cosine, float sine, Point pivot) {
    using K = PaintShape::Kind;
    // Recovered within −π to π, so a turn of 3π/2 is added as −π/2, which looks the same.
    const float angle = std::atan2(sine, cosine);
    switch (shape.kind) {
        case K::line:
        case K::polyline:
        case K::fill_convex:
            for (Point& p : shape.points)
                p = turned(p, cosine, sine, pivot);
            return;
        case K::circle: {
            const Point c = turned({(shape.rect.x0 + shape.rect.x1) / 2, (shape.rect.y0 + shape.rect.y1) / 2},
                                   cosine, sine, pivot);
            const float r = shape.radius;
            shape.rect = {c.x - r, c.y - r, c.x + r, c.y + r};
            for (Point& p : shape.points)
                p = turned(p, cosine, sine, pivot);
            return;
        }
        case K::fill_rect:
        case K::stroke_rect: {
            const float w = shape.rect.width(), h = shape.rect.height();
            const Point c = turned({shape.rect.x0 + w / 2, shape.rect.y0 + h / 2}, cosine, sine, pivot);
            // The box stays axis-aligned and is only right when read together with the rotation. A
            // quarter turn about the origin takes the box (0, 0)–(4, 2), centre (2, 1), to centre
            // (−1, 2) and box (−3, 1)–(1, 3).
            shape.rect = {c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
            shape.rotation += angle;
            return;
        }
        case K::galley: {
            const float w = shape.rect.width(), h = shape.rect.height();
            // The turned corner is not snapped to the pixel grid again.
            const Point at = turned({shape.rect.x0, shape.rect.y0}, cosine, sine, pivot);
            shape.rect = {at.x, at.y, at.x + w, at.y + h};
            shape.rotation += angle;
            return;
        }
        case K::push_clip:
        case K::pop_clip:
            return;
    }
}

void RecordingPainter::rotate_since(std::size_t mark, Point pivot, float angle) {
    if (angle == 0 || !std::isfinite(angle)) return;
    const float c = std::cos(angle), s = std::sin(angle);
    // A mark is a plain index, so it loses its meaning once the list is cleared; one at or past
    // the end turns nothing.
    for (std::size_t i = mark; i < shapes_.size(); ++i)
        rotate_shape(shapes_[i], c, s, pivot);
}

// The pointers lead into the painter's own list, in paint order. Recording another shape may
// reallocate it and clearing empties it, so use them before either.
std::vector<const PaintShape*> RecordingPainter::of_kind(PaintShape::Kind kind) const {
    std::vector<const PaintShape*> out;
    for (const PaintShape& s : shapes_)
        if (s.kind == kind) out.push_back(&s);
    return out;
}

}  // namespace brendosta::ui_support

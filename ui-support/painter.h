#pragma once
// What the interface's widgets draw with. One Painter interface with two ends: the draw-list painter
// that puts shapes and galley quads on an ImGui draw list, and the recording painter that keeps the
// exact shapes, so a widget's look is checked without a window.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "ui-support/galley.h"

namespace brendosta::ui_support {

struct Point {
    float x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    // Edges included; NaN is outside.
    bool contains(Point p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
    bool operator==(const Rect&) const = default;
};

class Painter {
  public:
    virtual ~Painter() = default;
    virtual void fill_rect(Rect r, Colour c, float radius) = 0;
    virtual void stroke_rect(Rect r, Colour c, float radius, float width) = 0;
    virtual void line(Point a, Point b, Colour c, float width) = 0;
    virtual void polyline(std::span<const Point> points, Colour c, float width, bool closed) = 0;
    virtual void fill_convex(std::span<const Point> points, Colour c) = 0;
    virtual void circle(Point centre, float radius, Colour c, float stroke_width) = 0;  // 0: filled
    // The galley with its top-left at `at`, snapped to a whole pixel; its glyphs in `c`.
    virtual void galley(const SharedGalley& g, Point at, Colour c) = 0;
    virtual void push_clip(Rect r) = 0;
    virtual void pop_clip() = 0;
    // Triangles through the vertices, each vertex with its own colour, blended across the triangle. The
    // default draws each triangle in the mean of its corners' colours.
    virtual void mesh(std::span<const Point> vertices, std::span<const Colour> colours,
                      std::span<const std::uint32_t> indices);
    // A small shape repeated at many places in one frame (the dot at the start of every connection):
    // `shape` paints it with its origin at the point given. `key` stands for everything else the shape
    // depends on (its colours), and callers keep their keys apart. The default paints it each time; a
    // painter that keeps geometry may copy the first one's, moved, instead.
    virtual void stamp(std::uint64_t key, Point at, const std::function<void(Painter&, Point)>& shape);
    // The same stamp at each point in turn, as that many calls of `stamp` would draw it.
    virtual void stamps(std::uint64_t key, std::span<const Point> at,
                        const std::function<void(Painter&, Point)>& shape);
    // A shape painted alike in many frames (an icon): `key` stands for everything its look depends on
    // but its place and its colour's red, green and blue, `at` lies on a whole physical pixel and every
    // part of the shape is drawn in `tint`'s colour. The default paints it each time; a painter that
    // keeps images may keep the shape's coverage from the first time and draw that, tinted, instead.
    virtual void kept_shape(std::uint64_t key, Point at, Colour tint,
                            const std::function<void(Painter&, Point)>& shape);
    // A mark of what the painter holds now, and the turn of everything painted since a mark by `angle`
    // radians about `pivot` (nothing for 0 or an angle that is not finite). A painter that keeps no shapes
    // of its own hands both to the one it paints into.
    virtual std::size_t shape_mark() const = 0;
    virtual void rotate_since(std::size_t mark, Point pivot, float angle) = 0;
    // Makes now what a later frame's rounded rectangle like this one (`stroke` 0: filled) is drawn from,
    // drawing nothing, so that frame pays no first-time cost. The default keeps nothing.
    virtual void prepare_rounded_rect(Rect r, float radius, float stroke);
    // A rectangle in an opaque colour replacing whatever lies under it. The default fills it; a painter
    // over a GPU may clear those pixels instead, which costs next to nothing.
    virtual void cover_rect(Rect r, Colour c);
    // A rounded rectangle filled in an opaque colour over `under`, a rectangle already that colour
    // throughout: what falls inside `under` may be left unpainted. The default fills it whole.
    virtual void fill_rect_over(Rect r, Colour c, float radius, Rect under);
    // An opaque rectangle running from `left` to `right` across (both opaque) and darkening to black
    // downward: the colour across times a brightness falling from 1 at the top to 0 at the bottom. The
    // default covers it in black and blends over that one quad fading out downward; a painter that keeps
    // images may draw it in one pass.
    virtual void darkening_rect(Rect r, Colour left, Colour right);
    // Rectangles without a radius, each filled in its own colour, as that many fill_rect calls would fill
    // them in turn. The default makes those calls; a painter may take them in one go.
    virtual void fill_rects(std::span<const Rect> rects, std::span<const Colour> colours);
};

struct PaintShape {
    enum class Kind {
        fill_rect,
        stroke_rect,
        line,
        polyline,
        fill_convex,
        circle,
        galley,
        push_clip,
        pop_clip
    };
    Kind kind = Kind::fill_rect;
    Rect rect;                  // rectangles, clips, a galley's drawn box, a circle's bounds
    std::vector<Point> points;  // lines and polylines
    Colour colour;
    float radius = 0;
    float rotation = 0;  // radians about the rectangle's centre (rectangles) or the top-left (galleys)
    float width = 0;     // stroke width
    bool closed = false;
    std::string text;  // a galley's text
    SharedGalley galley;
};

// Keeps every shape as given; a galley is kept with its box at the snapped position.
class RecordingPainter final : public Painter {
  public:
    explicit RecordingPainter(float ppp = 1) : ppp_(ppp > 0 ? ppp : 1) {}
    void fill_rect(Rect r, Colour c, float radius) override;
    void stroke_rect(Rect r, Colour c, float radius, float width) override;
    void line(Point a, Point b, Colour c, float width) override;
    void polyline(std::span<const Point> points, Colour c, float width, bool closed) override;
    void fill_convex(std::span<const Point> points, Colour c) override;
    void circle(Point centre, float radius, Colour c, float stroke_width) override;
    void galley(const SharedGalley& g, Point at, Colour c) override;
    void push_clip(Rect r) override;
    void pop_clip() override;
    std::size_t shape_mark() const override { return shapes_.size(); }
    void rotate_since(std::size_t mark, Point pivot, float angle) override;

    const std::vector<PaintShape>& shapes() const { return shapes_; }
    std::vector<const PaintShape*> of_kind(PaintShape::Kind kind) const;
    void clear() { shapes_.clear(); }

  private:
    float ppp_;
    std::vector<PaintShape> shapes_;
};

// One shape turned about `pivot` by the angle whose cosine and sine are given: points (line ends, path
// points, circle centres) turn; rectangles keep their size, turn their centre and add the angle to their
// rotation; galleys turn their top-left and add it too; clips stay as they are.
void rotate_shape(PaintShape& shape, float cosine, float sine, Point pivot);

// A galley's top-left on the pixel grid, in points.
Point snap_to_pixel(Point p, float ppp);

}  // namespace brendosta::ui_support

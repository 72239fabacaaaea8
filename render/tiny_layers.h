#pragma once
// Tiny layers at low zoom drawn as flat, axis-aligned rectangles: each paint in its average colour, with
// an alpha for how much of the rectangle the real shape, stroke or text would cover. Whole simple
// subtrees, the fills of small plain rectangles, and text as bars.

#include <optional>
#include <span>

#include "geom/geom.h"
#include "model/colour.h"
#include "model/node.h"
#include "model/paint.h"
#include "render/draw.h"
#include "render/pixmap.h"

namespace brendosta::render {

// Where flat rectangles of one layer go.
struct FlatContext {
    Pixmap* target = nullptr;
    geom::Affine transform;          // layer units to pixels
    std::optional<geom::Rect> clip;  // pixels
    double opacity = 1;              // inherited from the layers above
};

// A paint's average colour (components 0..1) with the paint's alpha as `a`; none for a paint that draws
// nothing or is an image or pattern, which are never approximated.
std::optional<model::Color> flat_paint_colour(const model::Paint& paint);

// Fraction of the layer's width x height box its shape fills.
double shape_coverage(const model::Node& node);
// Fraction of a text layer's box its glyphs ink, roughly; 0 for other layers.
double text_ink_coverage(const model::Node& node);

// Each paint as one rectangle: the rectangle's device bounds at the coverage factor.
void draw_flat_fills(const FlatContext& c, const geom::Rect& rect, std::span<const model::Paint> paints,
                     double coverage);
// The colours (flat_paint_colour of paints) as draw_flat_fills draws their paints.
void draw_flat_colours(const FlatContext& c, const geom::Rect& rect, std::span<const model::Color> colours,
                       double coverage);
// The same, given the rectangle's device bounds (transform_rect_bounds of it under c.transform).
void draw_flat_colours(const FlatContext& c, const geom::Rect& rect, const geom::Rect& box,
                       std::span<const model::Color> colours, double coverage);
// One rectangle in layer units, exact under a rotation or skew (anti-aliased fill).
void fill_device_rect(Pixmap& dst, const geom::Rect& rect, const geom::Affine& t, const model::Color& colour);

// The layer and its visible descendants, fills and strokes, as flat rectangles.
void draw_simplified_subtree(const DrawContext& c, Pixmap& dst, const model::Node& node,
                             const geom::Affine& t, const std::optional<geom::Rect>& clip, double opacity,
                             int depth);
// The fills of a small, unrotated, rectangle-like layer with plain solid fills as one rectangle each;
// false (nothing drawn) when the layer does not qualify.
bool draw_flat_rect_fast(Pixmap& dst, const model::Node& node, const geom::Affine& t);
// Its parts: the kinds it takes, whether the fills qualify, the largest corner radius, and the device box
// of the fills under `t` (none when the layer is turned, too round or too large at that scale).
bool flat_rect_kind(const model::Node& node);
bool flat_rect_paints(const model::Node& node);
double largest_radius(const model::Node& node);
std::optional<geom::Rect> flat_rect_box(const geom::Affine& t, double width, double height, double radius);
// Text lines as bars within `visible` (layer units).
void draw_greeked_text(Pixmap& dst, const model::Node& node, const geom::Affine& t,
                       const geom::Rect& visible);

}  // namespace brendosta::render

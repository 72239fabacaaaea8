/*
 * Approximates layers by rectangles of averaged colour whose alpha stands for the part of the
 * rectangle the real artwork would cover. Paints are first reduced to single colours, then
 * place_flat_rect combines inherited opacity, estimated coverage and the slack of a turned
 * rectangle's bounds into one alpha factor. draw_simplified_subtree applies this recursively to a
 * layer, its children and its strokes. Two separate paths serve single layers: draw_flat_rect_fast
 * for small upright boxes, and draw_greeked_text, which replaces lines of text with bars that
 * follow the layer's rotation.
 */
#include "render/tiny_layers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/unicode.h"
#include "geom/affine.h"
#include "model/tree.h"
#include "render/level_of_detail.h"
#include "render/outlines.h"
#include "render/raster.h"
#include "text/layout_cache.h"

namespace brendosta::render {

namespace {

using model::Node;

float unit(float v) {
    if (!(v > 0)) return 0;  // NaN too
    return v > 1 ? 1.0f : v;
}

double unit(double v) {
    if (!(v > 0)) return 0;
    return v > 1 ? 1.0 : v;
}

// The ids must be in ascending order, since a binary search over an unsorted list can miss an
// entry.
bool contains_sorted(std::span<const model::NodeId> v, model::NodeId id) {
    return !v.empty() && std::binary_search(v.begin(), v.end(), id);
}

bool clips_content(const Node& n) {
    return n.clip && (model::is_kind<model::Frame>(n.kind) || model::is_kind<model::Component>(n.kind) ||
                      model::is_kind<model::ComponentSet>(n.kind) || model::is_kind<model::Instance>(n.kind));
}

// A vector without regions encloses nothing, so it is treated like a line: it gets no fill, and
// its stroke length is taken from the diagonal of its box.
bool is_open_path(const Node& n) {
    if (model::is_kind<model::Line>(n.kind)) return true;
    const auto* v = std::get_if<model::Vector>(&n.kind);
    return v && v->network.regions.empty();
}

bool plain_blend(model::BlendMode b) {
    return b == model::BlendMode::passThrough || b == model::BlendMode::normal;
}

bool is_line_break(char32_t c) {
    return c == U'\r' || c == U'\n' || c == 0x2028 || c == 0x2029;
}

// Draws every flat paint of the list at the alpha factor through `fill`.
template <class Fill>
void each_flat_paint(std::span<const model::Paint> paints, double factor, Fill&& fill) {
    // Paints are filled in list order, and those without a flat colour are skipped, so an image
    // between two solids leaves only the solids.
    for (const model::Paint& p : paints) {
        auto colour = flat_paint_colour(p);
        if (!colour) continue;
        colour->a = float(colour->a * factor);
        fill(*colour);
    }
}

}  // namespace

std::optional<model::Color> flat_paint_colour(const model::Paint& p) {
    if (!p.visible || !(p.opacity > 0)) return std::nullopt;
    model::Color c;
    if (const auto* s = model::paint_if<model::SolidPaint>(&p.kind)) {
        c = {unit(s->color.r), unit(s->color.g), unit(s->color.b), unit(s->color.a)};
    } else if (const auto* g = model::paint_if<model::Gradient>(&p.kind)) {
        // Stops count equally wherever they sit on the gradient: opaque black and opaque white
        // average to 0.5 grey even if both lie near one end.
        const auto stops = model::sorted_gradient_stops(*g);
        double r = 0, gr = 0, b = 0, a = 0;
        for (const auto& stop : stops) {
            r += unit(stop.color.r);
            gr += unit(stop.color.g);
            b += unit(stop.color.b);
            a += unit(stop.color.a);
        }
        // With no stops this is 0 / 0, and the resulting NaN alpha fails the check below, so the
        // paint draws nothing.
        const double n = double(stops.size());
        c = {float(r / n), float(gr / n), float(b / n), float(a / n)};
    } else {
        return std::nullopt;
    }
    c.a = std::min(p.opacity, 1.0f) * c.a;
    if (!(c.a > 0)) return std::nullopt;
    return c;
}

// The result is a factor from 0 to 1 that scales alpha. Ellipses and rounded rectangles are
// computed from their geometry, while polygons, stars, vectors and boolean results use fixed
// estimates.
double shape_coverage(const Node& n) {
    if (const auto* e = std::get_if<model::Ellipse>(&n.kind)) {
        const double turn = std::min(std::fabs(e->sweep) / (2 * std::numbers::pi), 1.0);
        const double r = unit(e->inner);
        // A full ellipse fills pi / 4 of its box, reduced by the part of the turn swept and by the
        // hole: a full sweep with inner 0.5 gives 0.785 * 0.75, about 0.59.
        return unit(std::numbers::pi / 4 * turn * (1 - r * r));
    }
    if (model::is_kind<model::Polygon>(n.kind)) return 0.6;
    if (model::is_kind<model::Star>(n.kind) || model::is_kind<model::Vector>(n.kind) ||
        model::is_kind<model::BooleanOp>(n.kind))
        return 0.5;
    const double area = n.width * n.height;
    if (!(area > 0)) return 1;
    const auto& radii = n.corners.radii;
    const double mean = std::max((radii[0] + radii[1] + radii[2] + radii[3]) / 4, 0.0);
    // The mean radius is capped at half the shorter side, as larger corners would overlap. Each
    // corner loses (1 - pi / 4) * c * c, so a 10 by 10 box with radius 5 gives about 0.785, the
    // same as a circle.
    const double c = std::min(std::min(std::fabs(n.width), std::fabs(n.height)) / 2, mean);
    return unit(1 - (4 - std::numbers::pi) * c * c / area);
}

double text_ink_coverage(const Node& n) {
    const auto* t = std::get_if<model::Text>(&n.kind);
    if (!t) return 0;
    const model::TextData& data = **t;
    // The largest size among the base style and the runs is applied to the whole text, so mixed
    // sizes are estimated on the heavy side.
    double s = std::max(data.style.font_size, 0.0);
    for (const auto& run : data.runs)
        s = std::max(s, run.style.font_size);
    std::size_t inked = 0;
    std::size_t pos = 0;
    while (auto ch = base::next_char(data.characters, pos))
        if (!base::is_white_space(*ch)) ++inked;
    const double area = n.width * n.height;
    if (area == 0) return 0;
    // Each inked character counts as a cell 0.6 em wide and 1 em high. Ten of them at size 10 in a
    // 100 by 20 box fill 0.3 of it; the quarter taken below for actual ink leaves 0.075.
    const double v = 0.6 * double(inked) * s * s / std::fabs(area);
    if (!std::isfinite(v)) return 0;
    return std::min(1.0, v) * 0.25;
}

namespace {

// Calls `draw(device, factor)` with the rectangle's device bounds and the alpha factor its flat fills are
// drawn with, unless it draws nothing.
template <class Draw>
void place_flat_rect(const FlatContext& c, const geom::Rect& rect, const geom::Rect& box, double coverage,
                     Draw&& draw) {
    if (!c.target) return;
    const double box_area = box.width() * box.height();
    // The area is a divisor below. NaN needs its own test because it compares unequal to 0.
    if (!(box_area != 0) || std::isnan(box_area)) return;
    // Clipping trims only the rectangle that is drawn. The alpha below still uses the unclipped
    // box, so a partly clipped layer keeps the same density.
    const geom::Rect device = c.clip ? box.intersect(*c.clip) : box;
    // The determinant times the rectangle's area is its true area in pixels. A 10 by 10 square
    // turned by 45 degrees has bounds of area 200, so it is drawn at half alpha; an upright one
    // gets 1.
    const double fill =
        std::min(1.0, std::fabs(c.transform.determinant() * rect.width() * rect.height() / box_area));
    draw(device, fill * c.opacity * coverage);
}

template <class Draw>
void place_flat_rect(const FlatContext& c, const geom::Rect& rect, double coverage, Draw&& draw) {
    if (!c.target) return;
    place_flat_rect(c, rect, geom::transform_rect_bounds(rect, c.transform), coverage, draw);
}

}  // namespace

void draw_flat_fills(const FlatContext& c, const geom::Rect& rect, std::span<const model::Paint> paints,
                     double coverage) {
    place_flat_rect(c, rect, coverage, [&](const geom::Rect& device, double factor) {
        each_flat_paint(paints, factor,
                        [&](const model::Color& colour) { fill_rect_coverage(*c.target, device, colour); });
    });
}

// Checks the target before computing the bounds, so a context without one costs no transform.
void draw_flat_colours(const FlatContext& c, const geom::Rect& rect, std::span<const model::Color> colours,
                       double coverage) {
    if (!c.target) return;
    draw_flat_colours(c, rect, geom::transform_rect_bounds(rect, c.transform), colours, coverage);
}

void draw_flat_colours(const FlatContext& c, const geom::Rect& rect, const geom::Rect& box,
                       std::span<const model::Color> colours, double coverage) {
    place_flat_rect(c, rect, box, coverage, [&](const geom::Rect& device, double factor) {
        // Each colour is copied, so scaling its alpha leaves the caller's list unchanged and
        // reusable for other rectangles.
        for (model::Color colour : colours) {
            colour.a = float(colour.a * factor);
            fill_rect_coverage(*c.target, device, colour);
        }
    });
}

void fill_device_rect(Pixmap& dst, const geom::Rect& rect, const geom::Affine& t,
                      const model::Color& colour) {
    // Without rotation or skew the transformed bounds are the rectangle itself, so no path is
    // needed.
    if (t.b == 0 && t.c == 0) {
        fill_rect_coverage(dst, geom::transform_rect_bounds(rect, t), colour);
        return;
    }
    // Only finite, correctly ordered corners and components within 0..1 reach the path fill; other
    // input draws nothing.
    for (double v : {rect.x0, rect.y0, rect.x1, rect.y1})
        if (!std::isfinite(v)) return;
    if (!(rect.x0 <= rect.x1) || !(rect.y0 <= rect.y1)) return;
    for (float v : {colour.r, colour.g, colour.b, colour.a})
        if (!(v >= 0 && v <= 1)) return;
    geom::Path path;
    path.move_to({rect.x0, rect.y0});
    path.line_to({rect.x1, rect.y0});
    path.line_to({rect.x1, rect.y1});
    path.line_to({rect.x0, rect.y1});
    path.close();
    // The path stays in layer units because fill_path receives the transform as well; applying it
    // to the points too would transform them twice.
    if (auto rp = to_raster_path(path)) fill_path(dst, *rp, SolidShader{colour}, FillRule::nonzero, t);
}

// Paints the layer's own fills, then its children, then its strokes, so strokes end up above the
// content. An excluded, hidden or mask layer drops its whole subtree, and the depth limit bounds
// the recursion.
void draw_simplified_subtree(const DrawContext& c, Pixmap& dst, const Node& n, const geom::Affine& t,
                             const std::optional<geom::Rect>& clip, double opacity, int depth) {
    if (depth > kMaxDrawDepth) return;
    if (contains_sorted(c.excluded_ids, n.id) || !n.visible || n.is_mask) return;
    // Opacity is multiplied down the tree rather than applied to a composited group: a 0.5 child
    // in a 0.5 parent draws at 0.25, and overlapping siblings show through one another.
    const double o = opacity * unit(double(n.opacity));
    if (!(o > 0)) return;
    const FlatContext fc{&dst, t, clip, o};
    const geom::Rect box{0, 0, n.width, n.height};
    const bool no_fills = model::is_kind<model::Page>(n.kind) || model::is_kind<model::Group>(n.kind) ||
                          model::is_kind<model::Line>(n.kind) ||
                          (model::is_kind<model::Vector>(n.kind) && is_open_path(n));
    // Glyph positions are not used: the layer's fills and every run's own fills each tint the
    // whole text box at the same ink factor.
    if (const auto* text = std::get_if<model::Text>(&n.kind)) {
        const double k = text_ink_coverage(n);
        draw_flat_fills(fc, box, n.fills, k);
        for (const auto& run : (*text)->runs)
            if (run.style.fills) draw_flat_fills(fc, box, *run.style.fills, k);
    } else if (!no_fills) {
        draw_flat_fills(fc, box, n.fills, shape_coverage(n));
    }
    const auto* section = std::get_if<model::Section>(&n.kind);
    // The operands of a boolean layer are not painted, since its own fill at shape_coverage
    // already stands for the combined shape.
    if (!model::is_kind<model::BooleanOp>(n.kind) && !(section && section->contents_hidden)) {
        std::optional<geom::Rect> inner = clip;
        if (clips_content(n)) {
            // The clip is the upright bounding box of the layer, so under rotation children may
            // show slightly beyond its real edges.
            const geom::Rect own = geom::transform_rect_bounds(box, t);
            inner = clip ? own.intersect(*clip) : own;
        }
        // Later children paint over earlier ones, so walking the list backwards puts the first
        // child on top.
        const bool reverse = n.layout && n.layout->reverse_z;
        const std::size_t count = n.children.size();
        for (std::size_t i = 0; i < count; ++i) {
            const model::NodeId id = n.children[reverse ? count - 1 - i : i];
            const Node* child = c.caches ? cached_node_lookup(*c.caches, *c.document, id)
                                         : model::node_by_id(*c.document, id).get();
            if (child) draw_simplified_subtree(c, dst, *child, t * child->transform, inner, o, depth + 1);
        }
    }
    if (model::is_kind<model::Text>(n.kind)) return;
    // An empty stroke list gives false here, so such layers return before any stroke geometry is
    // worked out.
    const bool stroke_visible =
        std::any_of(n.strokes.begin(), n.strokes.end(), [](const model::Paint& p) { return p.visible; });
    if (!stroke_visible || !(n.stroke->weight > 0)) return;
    double weight = n.stroke->weight;
    // With separate side weights the heaviest one is used for the entire outline.
    if (const auto& sides = n.stroke->sides)
        weight = std::max({(*sides)[0], (*sides)[1], (*sides)[2], (*sides)[3], 0.0});
    const bool open = is_open_path(n);
    // How far the stroke reaches beyond the box: half its weight when centred or on an open path,
    // all of it when outside, and nothing when inside.
    double extent = 0;
    if (open || n.stroke->align == model::StrokeAlign::center)
        extent = weight / 2;
    else if (n.stroke->align == model::StrokeAlign::outside)
        extent = weight;
    const double length =
        open ? std::hypot(n.width, n.height) : 2 * (std::fabs(n.width) + std::fabs(n.height));
    const geom::Rect grown = box.inflate(extent, extent);
    const double area = grown.width() * grown.height();
    // Stroke area over the area of the grown box. A centred stroke of 2 on a 10 by 10 box covers 2
    // * 40 of 12 * 12, about 0.56. Growing also gives a flat line some area: 20 by 0 becomes 22 by
    // 2, with a factor of about 0.91.
    const double k = area != 0 && !std::isnan(area) ? unit(weight * length / area) : 0.0;
    draw_flat_fills(fc, grown, n.strokes, k);
}

bool flat_rect_kind(const Node& n) {
    return model::is_kind<model::Frame>(n.kind) || model::is_kind<model::Section>(n.kind) ||
           model::is_kind<model::Rectangle>(n.kind) || model::is_kind<model::Component>(n.kind) ||
           model::is_kind<model::ComponentSet>(n.kind) || model::is_kind<model::Instance>(n.kind);
}

bool flat_rect_paints(const Node& n) {
    // Hidden paints cannot disqualify a layer, and an empty list passes.
    for (const model::Paint& p : n.fills)
        if (p.visible && (!model::paint_is<model::SolidPaint>(p.kind) || !plain_blend(p.blend))) return false;
    return true;
}

double largest_radius(const Node& n) {
    const auto& radii = n.corners.radii;
    return std::max({radii[0], radii[1], radii[2], radii[3]});
}

// The negated comparisons make a NaN radius or size fail as well. A radius of 4 passes at scale
// 0.2, being 0.8 pixels, but not at 0.25; the area limit admits up to 32 by 32 pixels.
std::optional<geom::Rect> flat_rect_box(const geom::Affine& t, double width, double height, double radius) {
    if (t.b != 0 || t.c != 0) return std::nullopt;
    if (!(radius * std::max(std::fabs(t.a), std::fabs(t.d)) < 1)) return std::nullopt;
    const geom::Rect box = geom::transform_rect_bounds({0, 0, width, height}, t);
    if (!(box.width() * box.height() <= 1024)) return std::nullopt;
    return box;
}

// True means the fills are dealt with, even if there were none to paint. The node's opacity,
// strokes, children and clipping are not read here, so they remain the caller's concern.
bool draw_flat_rect_fast(Pixmap& dst, const Node& n, const geom::Affine& t) {
    if (!flat_rect_kind(n)) return false;
    const auto box = flat_rect_box(t, n.width, n.height, largest_radius(n));
    if (!box || !flat_rect_paints(n)) return false;
    each_flat_paint(n.fills, 1.0, [&](const model::Color& colour) { fill_rect_coverage(dst, *box, colour); });
    return true;
}

void draw_greeked_text(Pixmap& dst, const Node& n, const geom::Affine& t, const geom::Rect& visible) {
    const auto* text = std::get_if<model::Text>(&n.kind);
    if (!text) return;
    const model::TextData& data = **text;
    const double w = n.width, h = n.height;
    // Empty text stays blank, which keeps it off the shortcut below.
    bool breaks = false, blank = true;
    std::size_t pos = 0;
    while (auto ch = base::next_char(data.characters, pos)) {
        breaks |= is_line_break(*ch);
        blank &= base::is_white_space(*ch);
    }
    // Bars take the same quarter alpha that text_ink_coverage has as its upper limit, and go
    // through fill_device_rect so that they turn with the layer.
    auto bar = [&](const geom::Rect& r, std::span<const model::Paint> paints) {
        each_flat_paint(paints, 0.25,
                        [&](const model::Color& colour) { fill_device_rect(dst, r, t, colour); });
    };
    // A single line in one style whose box hugs the text can be placed from the box alone,
    // avoiding a layout. The bar spans 0.35 to 0.8 of the height, so 7 to 16 in a box 20 high.
    if (data.auto_resize == model::TextAutoResize::widthAndHeight && data.runs.empty() &&
        data.list == model::ListStyle::none && data.paragraphs.empty() && !data.hanging_punctuation &&
        data.paragraph_indent == 0 && !breaks && !blank) {
        double x0 = std::max(visible.x0, 0.0), y0 = std::max(visible.y0, 0.35 * h);
        double x1 = std::min(visible.x1, w), y1 = std::min(visible.y1, 0.8 * h);
        if (x1 < x0) std::swap(x0, x1);
        if (y1 < y0) std::swap(y0, y1);
        bar({x0, y0, x1, y1}, n.fills);
        return;
    }
    const auto laid = text::layout_node_text(n);
    if (!laid || !laid->layout) return;
    const text::TextLayout& layout = *laid->layout;
    for (const text::LayoutLine& line : layout.lines) {
        // Clamped to the glyph array so that a line's range cannot index past its end.
        const unsigned end = std::min<unsigned>(line.glyph_end, unsigned(layout.glyphs.size()));
        if (line.glyph_start >= end) continue;
        double left = INFINITY, right = -INFINITY, size = 0;
        for (unsigned i = line.glyph_start; i < end; ++i) {
            const text::LayoutGlyph& g = layout.glyphs[i];
            // Both ends of each advance are compared, so the extent holds for negative advances
            // and for glyphs stored out of visual order.
            left = std::min({left, g.x, g.x + g.advance});
            right = std::max({right, g.x, g.x + g.advance});
            size = std::max(size, g.font_size());
        }
        const double baseline = line.baseline + laid->offset_y;
        // The bar rises 0.55 of the line's largest font size above the baseline: size 10 on a
        // baseline at 20 covers 14.5 to 20.
        const geom::Rect r = geom::Rect{left, baseline - 0.55 * size, right, baseline}.intersect(visible);
        if (!(r.x1 > r.x0) || !(r.y1 > r.y0)) continue;
        // The first glyph's style colours the whole line. The layer's fills are used when that
        // style has none of its own or its index is out of range.
        const unsigned style = layout.glyphs[line.glyph_start].style;
        const bool own = style < layout.styles.size() && layout.styles[style].fills &&
                         !layout.styles[style].fills->empty();
        bar(r, own ? std::span<const model::Paint>(*layout.styles[style].fills)
                   : std::span<const model::Paint>(n.fills));
    }
}

}  // namespace brendosta::render

/*
 * Works out how far a layer paints beyond its box and which path describes its shape. The stroke
 * gives an outset from its width, alignment, caps and miter, and effects add to it either as a
 * grown rectangle or as one distance for all sides. Paths are built in the layer's own coordinates
 * by a visit over its kind. The kind tests decide which allowances apply, so changing one of them
 * moves bounds as well as shapes. Nothing here changes a node or keeps state.
 */
#include "model/outlines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

#include "geom/shapes.h"
#include "model/style_runs.h"
#include "model/vector_network_paths.h"

namespace brendosta::model {

namespace {

// The larger of two values where a NaN candidate never replaces the held one.
double larger(double held, double candidate) {
    return candidate > held ? candidate : held;
}

bool is_marker_cap(StrokeCap cap) {
    // Depends on the order in which StrokeCap is declared: whatever comes after square is treated
    // as a marker.
    return cap > StrokeCap::square;
}

bool any_visible(const std::vector<Paint>& paints) {
    return std::any_of(paints.begin(), paints.end(), [](const Paint& p) { return p.visible; });
}

// Stroke width before alignment: the widest side when sides are set, else the weight scaled by the
// profile's widest point and the brush's reach.
double stroke_width(const StrokeProps& stroke) {
    // Set sides replace the weight, profile and brush altogether. Sides of 1, 2, 8 and 2 give 8,
    // and negative or NaN sides are passed over because the search starts at 0.
    if (stroke.sides) {
        double c = 0;
        for (double side : *stroke.sides)
            c = larger(c, side);
        return c;
    }
    double c = stroke.weight;
    if (stroke.width_profile && !stroke.width_profile->points.empty()) {
        // The factors multiply: a weight of 4 with a profile factor of 1.5 and a brush factor of 2
        // gives 12.
        c *= max_width_factor(*stroke.width_profile);
    }
    if (stroke.brush) c *= brush_reach_factor(*stroke.brush);
    return c;
}

bool has_marker_cap(const Node& node) {
    if (is_marker_cap(node.stroke->cap_start) || is_marker_cap(node.stroke->cap_end)) return true;
    // A vertex can carry its own cap, so a vector may have markers even when both caps of the
    // stroke are plain.
    if (const auto* v = std::get_if<Vector>(&node.kind)) {
        return std::any_of(v->network.vertices.begin(), v->network.vertices.end(),
                           [](const Vertex& vx) { return vx.cap && is_marker_cap(*vx.cap); });
    }
    return false;
}

// Outset of the stroke alone, in the layer's units. A polygon with a centred stroke of 10 and a
// miter limit of 4 gets 5 * 4 = 20, while a rectangle with the same stroke gets 5.
double stroke_part(const Node& node) {
    if (!has_visible_stroke(node)) return 0;
    const StrokeProps& stroke = node.stroke;
    const double c = stroke_width(stroke);
    double e = 0;
    switch (stroke.align) {
        case StrokeAlign::inside:
            e = 0;
            break;
        case StrokeAlign::center:
            e = c / 2;
            break;
        case StrokeAlign::outside:
            e = c;
            break;
    }
    double o = 0;
    // Lines and vectors can have open ends, so they get at least the full width whatever the
    // alignment. A marker cap is allowed three times the width, or three times the weight if that
    // is larger.
    if (is_kind<Line>(node.kind) || is_kind<Vector>(node.kind)) {
        o = has_marker_cap(node) ? 3 * larger(c, stroke.weight) : c;
    }
    // std::clamp keeps a NaN miter limit NaN, which is what makes the outset NaN too.
    const double m = is_box_kind(node.kind) ? 1.0 : std::clamp(stroke.miter_limit, 1.0, 4.0);
    // The alignment and cap allowances cover the same area, so the larger one is taken rather than
    // their sum.
    return larger(e, o) * m;
}

// The widest spread of the visible drop shadows, tripled; shapes with corners sharper than a box can
// push a spread shadow further out than the spread itself.
double spread_allowance(const Node& node) {
    if (is_box_kind(node.kind)) return 0;
    double k = 0;
    for (const Effect& effect : node.effects) {
        if (!effect.visible) continue;
        const auto* s = std::get_if<DropShadow>(&effect.kind);
        if (s == nullptr || !std::isfinite(s->spread)) continue;
        // A spread of 10 allows 30, and a negative spread allows nothing. Only the widest shadow
        // counts, since they overlap instead of adding up.
        k = larger(k, 3 * std::max(s->spread, 0.0));
    }
    return k;
}

geom::Rect grown(const geom::Rect& r, double by) {
    return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by};
}

}  // namespace

bool is_frame_like(const NodeKind& kind) {
    return is_kind<Frame>(kind) || is_kind<Component>(kind) || is_kind<ComponentSet>(kind) ||
           is_kind<Instance>(kind);
}

bool is_frame_like_or_section(const NodeKind& kind) {
    return is_frame_like(kind) || is_kind<Section>(kind);
}

bool is_box_kind(const NodeKind& kind) {
    return is_frame_like_or_section(kind) || is_kind<Rectangle>(kind) || is_kind<Ellipse>(kind);
}

bool is_group_like(const NodeKind& kind) {
    return is_kind<Group>(kind) || is_kind<BooleanOp>(kind);
}

bool has_visible_stroke(const Node& node) {
    return any_visible(node.strokes) && node.stroke->weight > 0;
}

double stroke_outset(const Node& node) {
    double outset = stroke_part(node);
    if (const auto* text = std::get_if<Text>(&node.kind)) {
        // Text on a path or with trimmed leading can leave its box even without a stroke, so these
        // reaches are added after the stroke part, which may be 0.
        outset += text_path_reach(*text) + leading_trim_reach(*text);
    }
    return outset;
}

// Each effect grows the original rect and the results are united, so effects don't pile on each
// other and the result never gets smaller than rect.
geom::Rect grow_by_effects(const Node& node, const geom::Rect& rect) {
    const double k = spread_allowance(node);
    geom::Rect result = rect;
    for (const Effect& effect : node.effects) {
        if (!effect.visible) continue;
        double r = 0;
        // On a rectangle, where k is 0, a shadow with radius 8 and spread 2 reaches 12 + 2 = 14.
        // Offset by (0, 4), it covers 10 above, 18 below and 14 on either side.
        if (const auto* s = std::get_if<DropShadow>(&effect.kind)) {
            // fmax: a NaN spread counts as no spread rather than dropping the shadow.
            r = 1.5 * std::fabs(s->radius) + std::fmax(s->spread, 0.0) + k;
            const double ox = s->offset.x;
            const double oy = s->offset.y;
            if (!std::isfinite(r) || !std::isfinite(ox) || !std::isfinite(oy)) continue;
            result = result.union_with(
                geom::Rect{rect.x0 - r + ox, rect.y0 - r + oy, rect.x1 + r + ox, rect.y1 + r + oy});
            continue;
        }
        if (const auto* b = std::get_if<LayerBlur>(&effect.kind)) {
            r = 1.5 * blur_radii(*b).first;
        } else if (const auto* t = std::get_if<Texture>(&effect.kind)) {
            // A texture clipped to the shape paints nothing outside it, so it adds no reach.
            r = t->clip_to_shape ? 0.0 : std::fabs(t->radius);
        }
        if (r > 0 && std::isfinite(r)) result = result.union_with(grown(rect, r));
    }
    return result;
}

// Gives one distance for all sides, where grow_by_effects gives a rectangle. The widest effect,
// the stroke and the spread allowance are summed.
double node_paint_outset(const Node& node) {
    double reach = 0;
    for (const Effect& effect : node.effects)
        reach = larger(reach, effect_paint_reach(effect));
    return reach + stroke_outset(node) + spread_allowance(node);
}

// The path starts from the layer's own origin, without its transform. Pages, groups and boolean
// operations have no shape of their own and give none.
std::optional<geom::Path> node_shape_path(const Node& node) {
    const double w = node.width;
    const double h = node.height;
    const Corners& corners = node.corners;
    return std::visit(
        [&](const auto& body) -> std::optional<geom::Path> {
            using K = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<K, Page> || std::is_same_v<K, Group> ||
                          std::is_same_v<K, BooleanOp>) {
                return std::nullopt;
            } else if constexpr (std::is_same_v<K, Text> || std::is_same_v<K, Slice>) {
                return geom::rounded_rect_path(w, h, {0, 0, 0, 0}, 0);
            } else if constexpr (std::is_same_v<K, Ellipse>) {
                return geom::ellipse_arc_path(w, h, body.start, body.sweep, body.inner);
            } else if constexpr (std::is_same_v<K, Polygon>) {
                // Polygons and stars have no four box corners, so only the first radius is used
                // and it rounds every point.
                return geom::rounded_polygon_path(geom::polygon_points(w, h, body.count), corners.radii[0]);
            } else if constexpr (std::is_same_v<K, Star>) {
                return geom::rounded_polygon_path(geom::star_points(w, h, body.count, body.inner_ratio),
                                                  corners.radii[0]);
            } else if constexpr (std::is_same_v<K, Line>) {
                geom::Path path;
                // A line runs along its local x axis for the width; the height is not used.
                path.move_to({0, 0});
                path.line_to({w, 0});
                return path;
            } else if constexpr (std::is_same_v<K, Vector>) {
                geom::Path fill = vector_network_fill_path(body.network);
                // A network without a filled area would give an empty shape, so its full path is
                // used instead.
                if (fill.empty()) return vector_network_path(body.network);
                return fill;
            } else {
                // Frame, Section, Rectangle, Component, ComponentSet, Instance.
                return geom::rounded_rect_path(w, h, corners.radii, corners.smoothing);
            }
        },
        node.kind);
}

// Differs from node_shape_path only for vectors: here the whole network is taken, even when part
// of it encloses a fill.
std::optional<geom::Path> node_outline_path(const Node& node) {
    if (const auto* v = std::get_if<Vector>(&node.kind)) return vector_network_path(v->network);
    return node_shape_path(node);
}

}  // namespace brendosta::model

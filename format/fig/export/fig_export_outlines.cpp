/*
 * Turns strokes into geometry that can be filled, and builds a byte key for vector networks. One
 * path takes a layer whose stroke width is biased to a side, outlines it and returns a vector copy
 * filled with the stroke paints, paired with JSON of the original look. Another outlines a plain
 * centred stroke and returns just the path. The functions share no state, and an empty optional
 * means no outline was produced.
 */
#include <cmath>
#include <cstring>

#include "format/fig/export/fig_exporter.h"
#include "json/writer.h"
#include "model/json/node_kind_codec.h"
#include "model/json/paint_codec.h"
#include "model/json/stroke_codec.h"
#include "model/outlines.h"
#include "model/vector_network_paths.h"
#include "pathops/stroke.h"

namespace brendosta::format::fig {

namespace {

using model::Node;

bool any_visible(const std::vector<model::Paint>& paints) {
    for (const auto& p : paints)
        if (p.visible) return true;
    return false;
}

// Hidden paints are written too, and an empty list still yields the key with an empty array.
void write_paints(json::JsonObject& o, std::string_view key, const std::vector<model::Paint>& paints) {
    json::JsonArray a = o.key(key).array();
    for (const auto& p : paints)
        model::json::write_paint(a.element(), p);
    a.end();
}

}  // namespace

std::optional<std::pair<Node, std::string>> outline_one_sided_stroke(const Node& layer) {
    const bool shape = std::holds_alternative<model::Rectangle>(layer.kind) ||
                       std::holds_alternative<model::Ellipse>(layer.kind) ||
                       std::holds_alternative<model::Polygon>(layer.kind) ||
                       std::holds_alternative<model::Star>(layer.kind) ||
                       std::holds_alternative<model::Line>(layer.kind) ||
                       std::holds_alternative<model::Vector>(layer.kind);
    if (!shape) return std::nullopt;
    const model::StrokeProps& s = *layer.stroke;
    if (s.brush || !s.width_profile) return std::nullopt;
    bool one_sided = false;
    // One biased point is enough, on either side: -0.2 counts, while 0.0000005 is treated as
    // centred.
    for (const auto& p : s.width_profile->points)
        if (std::abs(p.bias) > 1e-6) one_sided = true;
    if (!one_sided || !std::isfinite(s.weight) || !(s.weight > 0)) return std::nullopt;
    // The result's fills are overwritten with the stroke paints, so a visible fill would be lost.
    // Hidden fills are acceptable.
    if (!any_visible(layer.strokes) || any_visible(layer.fills)) return std::nullopt;
    auto path = model::node_outline_path(layer);
    if (!path) return std::nullopt;
    const auto* vector = std::get_if<model::Vector>(&layer.kind);
    bool closed = !std::holds_alternative<model::Line>(layer.kind);
    // A vector counts as closed once it has at least one region; a line is always open and the
    // other shapes always closed.
    if (vector != nullptr) closed = !vector->network.regions.empty();
    const geom::Path outline =
        pathops::outline_stroke(*path, s, closed, vector != nullptr ? &vector->network : nullptr);
    // Exactly 50000 elements still pass; 50001 give up.
    if (outline.els.empty() || outline.els.size() > 50000) return std::nullopt;
    // Serialises the untouched layer, before its kind, paints and stroke are replaced below. The
    // inner scope ends the writer's life before the text is measured and moved.
    std::string text;
    {
        json::JsonWriter w(text);
        json::JsonObject o = w.object();
        write_paints(o, "fills", layer.fills);
        {
            json::JsonObject kind = o.key("kind").object();
            model::json::serialize_node_kind(kind, layer.kind);
            kind.end();
        }
        model::json::serialize_stroke_props(o.key("stroke"), s);
        write_paints(o, "strokes", layer.strokes);
        o.end();
    }
    if (text.size() > 1048576) return std::nullopt;
    Node out = layer;
    model::Vector v;
    v.network = model::path_to_vector_network(outline);
    for (auto& vertex : v.network.vertices)
        vertex.mirror = model::VertexMirroring::none;
    out.kind = std::move(v);
    out.fills = layer.strokes;
    out.strokes.clear();
    model::StyleRefs& refs = *out.styles;
    // Copy before the reset, so the style reference follows the paints from stroke to fill.
    refs.fill = refs.stroke;
    refs.stroke.reset();
    // Starting from fresh properties keeps the old width profile from being applied again to the
    // outlined shape.
    model::StrokeProps reset;
    reset.weight = 1;
    reset.miter_limit = 4;
    reset.align = model::StrokeAlign::inside;
    reset.join = model::StrokeJoin::miter;
    reset.cap_start = reset.cap_end = model::StrokeCap::none;
    out.stroke = reset;
    return std::pair<Node, std::string>{std::move(out), std::move(text)};
}

std::string vector_network_key(const model::VectorNetwork& net) {
    std::string key;
    key.reserve(16 + net.vertices.size() * 27 + net.segments.size() * 48);
    // Appends the raw object bytes, so keys compare bit patterns: 0.0 and -0.0 differ.
    auto put = [&key](const auto& v) {
        char b[sizeof(v)];
        std::memcpy(b, &v, sizeof(v));
        key.append(b, sizeof(v));
    };
    auto put_optional = [&](const auto& o) {
        // Unset gives 0 and a set value gives its number plus one, so an enum value of 0 stays
        // distinct from unset.
        key.push_back(o ? static_cast<char>(1 + static_cast<int>(*o)) : '\0');
    };
    put(net.vertices.size());
    for (const auto& v : net.vertices) {
        put(v.x);
        put(v.y);
        put(v.radius);
        put_optional(v.mirror);
        put_optional(v.cap);
        put_optional(v.join);
    }
    put(net.segments.size());
    for (const auto& g : net.segments) {
        put(g.a);
        put(g.b);
        put(g.ta.x);
        put(g.ta.y);
        put(g.tb.x);
        put(g.tb.y);
    }
    put(net.regions.size());
    for (const auto& r : net.regions) {
        key.push_back(static_cast<char>(r.winding));
        put(r.loops.size());
        for (const auto& loop : r.loops) {
            // The length prefix keeps loop boundaries apart: {1,2},{3} and {1},{2,3} would
            // otherwise give the same bytes.
            put(loop.size());
            for (auto i : loop)
                put(i);
        }
    }
    return key;
}

std::optional<geom::Path> centred_stroke_outline(const Node& layer) {
    const model::StrokeProps& s = *layer.stroke;
    std::optional<geom::Path> path;
    if (const auto* v = std::get_if<model::Vector>(&layer.kind))
        path = model::vector_network_path(v->network);
    else if (!std::holds_alternative<model::Text>(layer.kind))
        path = model::node_shape_path(layer);
    // Text layers leave the path unset and end here.
    if (!path || path->empty()) return std::nullopt;
    model::StrokeProps props;
    props.weight = s.weight;
    props.align = model::StrokeAlign::center;
    props.join = s.join;
    // A limit of 0.5 becomes 1; infinity or NaN becomes 4.
    props.miter_limit = std::isfinite(s.miter_limit) ? std::max(1.0, s.miter_limit) : 4;
    model::StrokeCap cap = model::StrokeCap::none;
    // The start cap decides both ends. Anything other than round or square becomes none, and the
    // layer's end cap is not consulted.
    if (s.cap_start == model::StrokeCap::round || s.cap_start == model::StrokeCap::square) cap = s.cap_start;
    props.cap_start = props.cap_end = cap;
    geom::Path out = pathops::plain_stroke_outline(*path, s.weight, props);
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace brendosta::format::fig

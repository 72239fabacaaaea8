/*
 * Rebuilds a layer's shape, paints and stroke from the record stored under outlinedStroke in its
 * REST node. The record is decoded, its kind is checked and its stroke settings are bounded before
 * anything is moved into the layer, so a false return leaves the layer as it was. The style
 * references are adjusted last, once the restored paints are in place.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "format/rest/json_access.h"
#include "format/rest/rest_layers.h"
#include "model/json/original_codec.h"
#include "model/vector_network.h"

namespace brendosta::format::rest {

namespace {

constexpr std::size_t kMaxRestoredPaints = 64;
constexpr std::size_t kMaxRestoredDashes = 64;
constexpr std::size_t kMaxRestoredNetworkItems = 200000;

double clamp_or(double v, double lo, double hi, double fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

// Kinds whose stroke our export outlines; a vector only when its network stays within the import's cap.
bool restorable(model::NodeKind& kind) {
    if (auto* v = std::get_if<model::Vector>(&kind)) {
        // The size is checked before the sanitizing pass, so an oversized network is refused
        // without that work.
        if (v->network.vertices.size() + v->network.segments.size() > kMaxRestoredNetworkItems) return false;
        model::sanitize_vector_network(v->network);
        return true;
    }
    return std::holds_alternative<model::Rectangle>(kind) || std::holds_alternative<model::Ellipse>(kind) ||
           std::holds_alternative<model::Polygon>(kind) || std::holds_alternative<model::Star>(kind) ||
           std::holds_alternative<model::Line>(kind);
}

model::StrokeProps tidied(model::StrokeProps s) {
    // An infinite or NaN weight becomes 0, while a weight of 2e6 is cut to 1e6.
    s.weight = clamp_or(s.weight, 0, 1e6, 0);
    if (s.dashes.size() > kMaxRestoredDashes) s.dashes.resize(kMaxRestoredDashes);
    if (s.width_profile) s.width_profile = model::normalize_width_profile(std::move(s.width_profile->points));
    if (s.brush) {
        model::Brush& b = *s.brush;
        b.spacing = clamp_or(b.spacing, 0.1, 100, 1.5);
        b.size_jitter = clamp_or(b.size_jitter, 0, 1, 0);
        b.rotation_jitter = clamp_or(b.rotation_jitter, 0, 1, 0);
        b.scatter = clamp_or(b.scatter, 0, 4, 0);
    }
    return s;
}

}  // namespace

bool restore_outlined_stroke(model::Node& layer, const brendosta::json::Json& node) {
    const brendosta::json::Json* value = member(node, "outlinedStroke");
    if (!value) return false;
    auto record = model::json::deserialize_original(*value);
    if (!record || !restorable(record->kind)) return false;
    layer.stroke = tidied(std::move(record->stroke));
    // Surplus paints are dropped from the end, so the first 64 keep their order.
    if (record->fills.size() > kMaxRestoredPaints) record->fills.resize(kMaxRestoredPaints);
    if (record->strokes.size() > kMaxRestoredPaints) record->strokes.resize(kMaxRestoredPaints);
    layer.fills = std::move(record->fills);
    layer.strokes = std::move(record->strokes);
    layer.kind = std::move(record->kind);
    // The export gave the outline the stroke's paint style as its fill style: it goes back to the stroke,
    // or the fill style would paint the restored fills with the stroke's paints.
    if (std::as_const(layer).styles->fill && !std::as_const(layer).styles->stroke) {
        // The checks above read through as_const; mutable access is taken just here, once a change
        // is certain.
        model::StyleRefs& refs = *layer.styles;
        refs.stroke = std::move(refs.fill);
        // A moved-from value may still count as set, so it is cleared explicitly.
        refs.fill.reset();
    }
    return true;
}

}  // namespace brendosta::format::rest

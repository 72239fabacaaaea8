#include "engine/canvas/guide_spans.h"

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "base/unicode.h"
#include "geom/path_ops.h"
#include "model/tree.h"

namespace brendosta::engine {

std::optional<std::pair<double, double>> span_extent_at(std::span<const SnapSpan> spans, double x) {
    std::optional<std::pair<double, double>> out;
    for (const SnapSpan& s : spans) {
        if (!(std::abs(s.position - x) < 1e-6)) continue;
        if (!out) {
            out = std::pair{s.start, s.end};
        } else {
            out->first = std::min(out->first, s.start);
            out->second = std::max(out->second, s.end);
        }
    }
    if (out) {
        out->first = std::max(out->first, -1e6);
        out->second = std::min(out->second, 1e6);
    }
    return out;
}

std::optional<geom::Rect> page_bounds_of_rect(const model::Document& doc, NodeId id, const geom::Rect& rect) {
    const model::Node* n = doc.nodes.find(id);
    if (!n) return std::nullopt;
    geom::Affine m = n->transform;
    std::optional<NodeId> up = n->parent;
    for (std::size_t step = 0; up && step < model::kMaxUpSteps; ++step) {
        const model::Node* p = doc.nodes.find(*up);
        if (!p) break;
        m = p->transform * m;
        up = p->parent;
    }
    const geom::Point corners[] = {
        {rect.x0, rect.y0}, {rect.x1, rect.y0}, {rect.x1, rect.y1}, {rect.x0, rect.y1}};
    geom::Rect out;
    bool first = true;
    for (geom::Point c : corners) {
        const geom::Point p = m.apply(c);
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
        if (first) {
            out = {p.x, p.y, p.x, p.y};
            first = false;
        } else {
            out = out.union_with(p);
        }
    }
    return out;
}

GuideSpans guides_in_page_space(const model::Node& layer, const geom::Affine& transform,
                                const geom::Rect& extent) {
    GuideSpans out;
    for (const model::Guide& g : layer.guides()) {
        if (g.vertical) {
            out.vertical.push_back({transform.apply(geom::Point{g.offset, 0}).x, extent.y0, extent.y1});
        } else {
            out.horizontal.push_back({transform.apply(geom::Point{0, g.offset}).y, extent.x0, extent.x1});
        }
    }
    return out;
}

}  // namespace brendosta::engine

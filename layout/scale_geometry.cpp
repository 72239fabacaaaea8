/*
 * Gives a layer a new size and stretches the points it stores by the same ratio. The target is
 * made usable first and compared with the present size; only a difference reaches the geometry, so
 * repeated calls do not stack rounding.
 */
#include "layout/scale_geometry.h"

#include <cmath>
#include <utility>

#include "layout/primitives.h"
#include "model/text.h"

namespace brendosta::layout {

bool same_size_after_scaling(const model::Node& n, double width, double height) {
    const double tw = std::isfinite(width) ? std::fmax(width, 0.0) : n.width;
    const double th = std::isfinite(height) ? std::fmax(height, 0.0) : n.height;
    return std::fabs(n.width - tw) < 1e-9 && std::fabs(n.height - th) < 1e-9;
}

model::Node* scale_node_geometry(model::Document& doc, model::NodeId id, double width, double height) {
    model::Node* n = layout_node_mut(doc, id);
    if (n == nullptr) return nullptr;
    if (same_size_after_scaling(*n, width, height)) return n;
    const double tw = std::isfinite(width) ? std::fmax(width, 0.0) : n->width;
    const double th = std::isfinite(height) ? std::fmax(height, 0.0) : n->height;
    // Both ratios are taken before the size is written below; going from 50 to 100 wide gives sx 2
    // and doubles each vertex x.
    const double sx = n->width > 1e-9 ? tw / n->width : 1.0;
    const double sy = n->height > 1e-9 ? th / n->height : 1.0;
    if (auto* v = std::get_if<model::Vector>(&n->kind)) {
        for (model::Vertex& p : v->network.vertices) {
            p.x *= sx;
            p.y *= sy;
        }
        for (model::Segment& s : v->network.segments) {
            s.ta = {s.ta.x * sx, s.ta.y * sy};
            s.tb = {s.tb.x * sx, s.tb.y * sy};
        }
    } else if (auto* t = std::get_if<model::Text>(&n->kind)) {
        // Tested through const access, so a text without a path is not opened for writing.
        if (std::as_const(*t)->path) model::scale_text_path(*(*t)->path, sx, sy);
    }
    n->width = tw;
    n->height = th;
    return n;
}

}  // namespace brendosta::layout

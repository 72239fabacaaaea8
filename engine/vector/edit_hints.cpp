/*
 * Turns the state of vector edit mode into plain geometry for drawing. Both public functions first
 * ask for the active tab's edit state and return an empty list without it. Region outlines go from
 * network to path to page-space polylines, while the cut line is mapped to the screen and then
 * clipped.
 */
#include "engine/vector/edit_hints.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/region_hatching.h"
#include "geom/path_ops.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "model/vector_network_paths.h"

namespace brendosta::engine {
namespace {

// Null unless the active index is in range and the tab has both an edit state and a document, so
// callers may dereference both.
const DocumentTab* vector_edit_tab(const Session& s) {
    if (s.active >= s.tabs.size()) return nullptr;
    const DocumentTab& tab = s.tabs[s.active];
    return tab.vector_edit && tab.document ? &tab : nullptr;
}

bool finite(geom::Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The part of the segment inside the rectangle (Liang–Barsky); none when it misses it.
std::optional<geom::Line> clip_to_rect(geom::Line l, const geom::Rect& r) {
    // Each side of the rectangle narrows the range t0 to t1 of the segment that stays visible.
    // Example: (0,0) to (10,0) against x 2 to 6 and y -1 to 1 gives t0 = 0.2 from the left side
    // and t1 = 0.6 from the right, so (2,0) to (6,0) remains.
    const double dx = l.p1.x - l.p0.x, dy = l.p1.y - l.p0.y;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {l.p0.x - r.x0, r.x1 - l.p0.x, l.p0.y - r.y0, r.y1 - l.p0.y};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side: it is wholly outside when q is negative, else
        // the side sets no limit, and dividing by zero is avoided.
        if (p[i] == 0) {
            if (q[i] < 0) return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return std::nullopt;
    }
    return geom::Line{{l.p0.x + t0 * dx, l.p0.y + t0 * dy}, {l.p0.x + t1 * dx, l.p0.y + t1 * dy}};
}

}  // namespace

std::vector<std::vector<geom::Point>> vector_region_outlines(const Session& s, double tolerance) {
    std::vector<std::vector<geom::Point>> out;
    const DocumentTab* tab = vector_edit_tab(s);
    if (!tab) return out;
    const VectorEditState& state = *tab->vector_edit;
    const std::vector<std::size_t> regions = regions_to_hatch(state, false);
    if (regions.empty()) return out;
    const model::Document& doc = *tab->document;
    const model::NodeRecord n = model::node_by_id(doc, state.layer);
    const auto* vec = n ? std::get_if<model::Vector>(&n->kind) : nullptr;
    if (!vec) return out;
    // The regions as the layer draws them: with its corners rounded.
    const std::optional<model::VectorNetwork> rounded = model::round_vector_network_corners(vec->network);
    const model::VectorNetwork& net = rounded ? *rounded : vec->network;
    const geom::Affine to_page = model::node_transform_to_page(doc, state.layer);
    for (std::size_t r : regions) {
        std::optional<geom::Path> path = model::region_path(net, r);
        if (!path) continue;
        // Mapped before flattening, so that `tolerance` is measured in page units whatever the
        // layer's scale.
        geom::apply_affine(*path, to_page);
        std::vector<geom::Point> ring;
        auto finish = [&] {
            // A loop that returns to its start by a line: the outline closes it anyway.
            if (ring.size() > 1 && ring.back().x == ring.front().x && ring.back().y == ring.front().y)
                ring.pop_back();
            // Fewer than three points enclose no area. The clear below makes the moved-from ring
            // ready for the next loop.
            if (ring.size() >= 3) out.push_back(std::move(ring));
            ring.clear();
        };
        geom::flatten(*path, tolerance, [&](const geom::PathEl& el) {
            if (const auto* m = std::get_if<geom::MoveTo>(&el)) {
                finish();
                ring.push_back(m->p);
            } else if (const auto* l = std::get_if<geom::LineTo>(&el)) {
                ring.push_back(l->p);
            } else {
                finish();
            }
        });
        // Stores the last loop when the path ends without a close.
        finish();
    }
    return out;
}

std::vector<geom::Line> vector_hint_segments(const Session& s, const geom::Affine& page_to_screen,
                                             const geom::Rect& clip) {
    std::vector<geom::Line> out;
    if (!vector_edit_tab(s)) return out;
    if (const auto& cut = s.tools.overlay.cut_line) {
        const geom::Line line{page_to_screen.apply(cut->first), page_to_screen.apply(cut->second)};
        // A press without movement has equal ends and draws nothing; the finite test keeps bad
        // coordinates out of the clipping arithmetic.
        if (finite(line.p0) && finite(line.p1) && (line.p0.x != line.p1.x || line.p0.y != line.p1.y))
            if (const auto inside = clip_to_rect(line, clip)) out.push_back(*inside);
    }
    return out;
}

}  // namespace brendosta::engine

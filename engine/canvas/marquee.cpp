/*
 * Finds where a marquee begins and turns its box into a list of layers. The start found by the
 * first function goes into the request, where it limits a shallow marquee to one container; a deep
 * marquee ignores it. Both paths then share the step that drops duplicates and, when adding,
 * toggles against the base.
 */
#include "engine/canvas/marquee.h"

#include <algorithm>
#include <unordered_set>

#include "model/hit_test.h"
#include "model/node_geometry.h"
#include "model/outlines.h"
#include "model/tree.h"

namespace brendosta::engine {

MarqueeStart marquee_container(const model::Document& doc, NodeId page, geom::Point start) {
    MarqueeStart out{false, page};
    auto hit = model::hit_test_page(doc, page, start, 0);
    if (!hit) return out;
    NodeId top = *hit;
    // Climbs from the layer hit to its ancestor directly under the page; a broken parent chain
    // falls back to the page.
    for (std::size_t step = 0; step < model::kMaxUpSteps; ++step) {
        auto n = model::node_by_id(doc, top);
        if (!n || !n->parent) return out;
        if (*n->parent == page) break;
        top = *n->parent;
    }
    auto bounds = model::node_page_bounds(doc, top);
    // A child can stick out of its top-level layer, so a hit on it may lie outside that layer's
    // bounds; the marquee then starts on the page.
    if (bounds && bounds->contains(start)) out = {true, top};
    return out;
}

std::vector<NodeId> marquee_select(const model::Document& doc, NodeId page, const MarqueeRequest& request) {
    std::vector<NodeId> hits;
    if (request.deep) {
        hits = model::layers_in_rect_deep(doc, page, request.box);
    } else {
        std::optional<NodeId> container;
        if (request.start.inside) container = request.start.container;
        hits = model::layers_in_rect(doc, page, container, request.box);
        if (!request.start.inside) {
            std::erase_if(hits, [&](NodeId id) {
                auto n = model::node_by_id(doc, id);
                if (!n || !model::is_frame_like_or_section(n->kind)) return false;
                auto b = model::node_page_bounds(doc, id);
                const geom::Rect& box = request.box;
                // Shared edges count as enclosed: for a box spanning 0–100, a frame at 10–100
                // stays and one at 10–120 goes.
                return !b || !(b->x0 >= box.x0 && b->x1 <= box.x1 && b->y0 >= box.y0 && b->y1 <= box.y1);
            });
        }
    }
    std::vector<NodeId> out;
    std::unordered_set<NodeId> seen;
    if (!request.add) {
        for (NodeId id : hits)
            if (seen.insert(id).second) out.push_back(id);
        return out;
    }
    // Base 1, 2 with hits 2, 3 gives 1, 3: the layer in both lists is dropped.
    std::unordered_set<NodeId> hit_set(hits.begin(), hits.end());
    std::unordered_set<NodeId> base_set(request.base.begin(), request.base.end());
    for (NodeId id : request.base)
        if (!hit_set.count(id) && seen.insert(id).second) out.push_back(id);
    for (NodeId id : hits)
        if (!base_set.count(id) && seen.insert(id).second) out.push_back(id);
    return out;
}

}  // namespace brendosta::engine

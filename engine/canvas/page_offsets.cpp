/*
 * Moves a layer by a page-space offset, converting it to the parent's space, where the layer's
 * translation is kept.
 */
#include "engine/canvas/page_offsets.h"

#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {

EngineResult<void> move_by_page_offset(model::Document& doc, model::NodeId id, double dx, double dy) {
    auto n = model::node_by_id(doc, id);
    if (!n) return fail(NoSuchNode{id});
    geom::Affine parent = n->parent ? model::node_transform_to_page(doc, *n->parent) : geom::Affine{};
    // An offset has no position, so only the linear part matters: under a parent scaled by 2, dx
    // 10 becomes 5.
    parent.e = 0;
    parent.f = 0;
    geom::Vec2 local = parent.inverse().apply(geom::Vec2{dx, dy});
    model::Node* w = model::node_mut(doc, id);
    w->transform.e += local.x;
    w->transform.f += local.y;
    return {};
}

}  // namespace brendosta::engine

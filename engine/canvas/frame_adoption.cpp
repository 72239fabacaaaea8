#include "engine/canvas/frame_adoption.h"

#include "engine/params/doc_errors.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {

EngineResult<void> adopt_enclosed_layers(model::Document& doc, model::NodeId frame) {
    const model::NodeRecord f = model::node_by_id(doc, frame);
    if (!f) return fail(NoSuchNode{frame});
    if (!f->parent) return {};
    const model::NodeRecord parent = model::node_by_id(doc, *f->parent);
    if (!parent || parent->layout) return {};
    const auto box = model::node_page_bounds(doc, frame);
    if (!box) return {};
    const bool section = model::is_kind<model::Section>(f->kind);
    std::vector<model::NodeId> taken;
    for (model::NodeId id : parent->children) {
        if (id == frame) continue;
        const model::NodeRecord n = model::node_by_id(doc, id);
        if (!n || (model::is_kind<model::Section>(n->kind) && !section)) continue;
        const auto b = model::node_page_bounds(doc, id);
        if (b && b->x0 >= box->x0 && b->y0 >= box->y0 && b->x1 <= box->x1 && b->y1 <= box->y1)
            taken.push_back(id);
    }
    for (model::NodeId id : taken)
        if (auto r = model::move_node(doc, id, frame); !r) return fail(engine_error_from_doc(r.error()));
    return {};
}

}  // namespace brendosta::engine

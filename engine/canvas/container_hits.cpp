/*
 * Finds containers under a page point by walking the layer tree depth first, later children before
 * earlier ones. Two recursive searches share the hit test and the instance flag: layer_at_point
 * takes the deepest container hit, while drop_container_at also tracks whether a stack lies above
 * and may hand the point back to it. The on-page functions start either search at each child of a
 * page, so the page itself is never the answer.
 */
#include "engine/canvas/container_hits.h"

#include <algorithm>

#include "engine/instance_rules.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

bool skipped(std::span<const NodeId> skip, NodeId id) {
    return std::find(skip.begin(), skip.end(), id) != skip.end();
}

bool is_slot_frame(const model::Document& doc, NodeId id) {
    return slot_property_of(doc, id).has_value();
}

// Inside the page box and inside the layer's own rectangle.
bool hits(const model::Document& doc, const model::Node& n, double x, double y) {
    auto b = model::node_page_bounds(doc, n.id);
    // Both tests exclude the far edges, so a point on the border shared by two adjoining boxes
    // falls in only one of them.
    if (!b || !(b->x0 <= x && x < b->x1 && b->y0 <= y && y < b->y1)) return false;
    // The page box of a rotated layer is larger than the layer, so the point is also taken back
    // into the layer's own coordinates.
    const geom::Point local = model::node_transform_to_page(doc, n.id).inverse().apply(geom::Point{x, y});
    return local.x >= 0 && local.x < n.width && local.y >= 0 && local.y < n.height;
}

bool layer_container(const model::NodeKind& k) {
    return model::is_kind<model::Frame>(k) || model::is_kind<model::Section>(k) ||
           model::is_kind<model::Component>(k) || model::is_kind<model::ComponentSet>(k) ||
           model::is_kind<model::Instance>(k);
}

bool drop_frame_like(const model::NodeKind& k) {
    return model::is_kind<model::Frame>(k) || model::is_kind<model::Component>(k) ||
           model::is_kind<model::ComponentSet>(k) || model::is_kind<model::Instance>(k) ||
           model::is_kind<model::Section>(k);
}

}  // namespace

bool in_instance_content(const model::Document& doc, NodeId id, bool inherited) {
    auto n = model::node_by_id(doc, id);
    const bool instance = n && model::is_kind<model::Instance>(n->kind);
    if (!inherited) return instance;
    // A slot frame clears an inherited flag for itself and its children, and an instance nested in
    // that slot sets it again.
    return instance || !is_slot_frame(doc, id);
}

std::optional<NodeId> layer_at_point(const model::Document& doc, NodeId id, double x, double y,
                                     std::span<const NodeId> skip, std::size_t depth, bool inside_instance) {
    // A skipped id cuts off its whole subtree, so nothing inside a skipped layer can be found
    // either.
    if (depth > kMaxContainerHitDepth || skipped(skip, id)) return std::nullopt;
    auto n = model::node_by_id(doc, id);
    if (!n || !n->visible || n->locked) return std::nullopt;
    const bool container = layer_container(n->kind);
    const bool hit = container && hits(doc, *n, x, y);
    // A missed container ends the search below it, so children reaching outside its rectangle are
    // not found there. Layers of other kinds are searched without a hit test.
    if (container && !hit) return std::nullopt;
    const bool flag = in_instance_content(doc, id, inside_instance);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
        if (auto found = layer_at_point(doc, *it, x, y, skip, depth + 1, flag)) return found;
    // Reached only when no child matched. Instance content is refused here, after the children,
    // because a slot deeper down may still accept the point.
    if (hit && !flag) return id;
    return std::nullopt;
}

std::optional<NodeId> drop_container_at(const model::Document& doc, NodeId id, double x, double y,
                                        std::span<const NodeId> skip, bool in_stack, bool inside_instance,
                                        std::size_t depth) {
    if (depth > kMaxContainerHitDepth || skipped(skip, id)) return std::nullopt;
    auto n = model::node_by_id(doc, id);
    if (!n || !n->visible || n->locked) return std::nullopt;
    const bool flag = in_instance_content(doc, id, inside_instance);
    if (!drop_frame_like(n->kind)) {
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            if (auto found = drop_container_at(doc, *it, x, y, skip, in_stack, flag, depth + 1)) return found;
        return std::nullopt;
    }
    if (!hits(doc, *n, x, y)) return std::nullopt;
    const bool stack = static_cast<bool>(n->layout);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
        if (auto found = drop_container_at(doc, *it, x, y, skip, in_stack || stack, flag, depth + 1))
            return found;
    if (flag) return std::nullopt;
    // For a plain frame B inside a stack A, a point over B gives nothing here, and the search
    // returns to A, which answers with itself. If B is a slot frame, B is the answer.
    if (stack || !in_stack) return id;
    return is_slot_frame(doc, id) ? std::optional<NodeId>(id) : std::nullopt;
}

std::optional<NodeId> layer_at_point_on_page(const model::Document& doc, NodeId page, double x, double y,
                                             std::span<const NodeId> skip) {
    auto p = model::node_by_id(doc, page);
    if (!p) return std::nullopt;
    for (auto it = p->children.rbegin(); it != p->children.rend(); ++it)
        if (auto found = layer_at_point(doc, *it, x, y, skip)) return found;
    return std::nullopt;
}

std::optional<NodeId> drop_container_on_page(const model::Document& doc, NodeId page, double x, double y,
                                             std::span<const NodeId> skip) {
    auto p = model::node_by_id(doc, page);
    if (!p) return std::nullopt;
    for (auto it = p->children.rbegin(); it != p->children.rend(); ++it)
        if (auto found = drop_container_at(doc, *it, x, y, skip)) return found;
    return std::nullopt;
}

}  // namespace brendosta::engine

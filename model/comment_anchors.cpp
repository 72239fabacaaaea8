#include "model/comment_anchors.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/node_geometry.h"
#include "model/outlines.h"
#include "model/tree.h"

namespace brendosta::model {
namespace {

// The whole numbers a JSON value can name a layer with; none for anything else.
std::optional<NodeId> anchor_id_value(const json::Json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer()) {
        const std::int64_t i = v.get<std::int64_t>();
        if (i < 0) return std::nullopt;
        return static_cast<NodeId>(i);
    }
    if (v.is_number_float()) {
        const double f = v.get<double>();
        // 2^64: the first whole number past the id range.
        if (!(f >= 0) || f >= 18446744073709551616.0 || std::floor(f) != f) return std::nullopt;
        return static_cast<NodeId>(f);
    }
    if (v.is_string()) {
        auto id = parse_node_id(v.get<std::string>());
        if (id) return *id;
    }
    return std::nullopt;
}

bool enters_for_anchor(const NodeKind& kind) {
    return is_frame_like_or_section(kind) || is_group_like(kind);
}

// The innermost visible frame-like layer under the point, passing through groups and boolean layers.
std::optional<NodeId> frame_under_point(const Document& doc, NodeId page, geom::Point point) {
    std::optional<NodeId> found;
    const Node* at = doc.nodes.find(page);
    geom::Affine at_page;  // a page's own transform does not place its children
    // Each round goes one level down; the budget ends the descent in a damaged, cyclic tree.
    for (std::size_t round = 0; at != nullptr && round < walk_budget(doc); ++round) {
        const Node* next = nullptr;
        geom::Affine next_page;
        for (auto it = at->children.rbegin(); it != at->children.rend(); ++it) {
            const Node* c = doc.nodes.find(*it);
            if (c == nullptr || !c->visible || !enters_for_anchor(c->kind)) continue;
            const geom::Affine page_of_child = at_page * c->transform;
            const geom::Point local = inverse_unchecked(page_of_child).apply(point);
            if (local.x >= 0 && local.x <= c->width && local.y >= 0 && local.y <= c->height) {
                next = c;
                next_page = page_of_child;
                break;
            }
        }
        if (next == nullptr) break;
        if (is_frame_like_or_section(next->kind)) found = next->id;
        at = next;
        at_page = next_page;
    }
    return found;
}

// A layer added, removed or moved to another parent: only such a change can take a pin's layer away
// or to another page, and only a move to another parent can change the page of a layer that stayed.
// Visits the records that differ, not the whole tree.
struct TreeShapeChange {
    bool any = false;
    bool reparented = false;
    std::vector<NodeId> removed;  // ascending; complete only when nothing was reparented
};
TreeShapeChange tree_shape_change(const Document& doc, const Document& previous) {
    TreeShapeChange change;
    if (doc.nodes.same_as(previous.nodes)) return change;
    doc.nodes.diff(previous.nodes, [&](std::uint64_t, const Node* now, const Node* was) {
        if (now == nullptr || was == nullptr) {
            change.any = true;
            if (now == nullptr) change.removed.push_back(was->id);
        } else if (now->parent != was->parent) {
            change.any = change.reparented = true;
        }
        return !change.reparented;
    });
    return change;
}

}  // namespace

std::optional<NodeId> resolve_comment_anchor(const Document& doc, NodeId page, geom::Point point,
                                             const json::Json& anchor) {
    if (anchor.is_boolean()) {
        if (!anchor.get<bool>()) return std::nullopt;
        return frame_under_point(doc, page, point);
    }
    auto id = anchor_id_value(anchor);
    if (!id || *id == page || !doc.nodes.contains(*id)) return std::nullopt;
    if (page_of_node(doc, *id) != page) return std::nullopt;
    return id;
}

geom::Point to_anchor_local(const Document& doc, std::optional<NodeId> anchor, geom::Point page_point) {
    if (!anchor) return page_point;
    return inverse_unchecked(node_transform_to_page(doc, *anchor)).apply(page_point);
}

std::optional<NodeId> comment_thread_frame(const Document& doc, const Comment& thread) {
    if (thread.anchor && doc.nodes.contains(*thread.anchor)) {
        std::vector<NodeId> chain{*thread.anchor};
        for (NodeId a : ancestor_ids(doc, *thread.anchor))
            chain.push_back(a);
        for (std::size_t i = 0; i < chain.size(); ++i) {
            const Node* n = doc.nodes.find(chain[i]);
            if (n == nullptr || !is_kind<Page>(n->kind)) continue;
            if (i == 0) return std::nullopt;
            const Node* top = doc.nodes.find(chain[i - 1]);
            if (top == nullptr || !is_frame_like_or_section(top->kind)) return std::nullopt;
            return chain[i - 1];
        }
        return std::nullopt;
    }
    const geom::Point p = comment_page_position(doc, thread);
    const Node* page = doc.nodes.find(thread.page);
    if (page == nullptr) return std::nullopt;
    for (auto it = page->children.rbegin(); it != page->children.rend(); ++it) {
        const Node* c = doc.nodes.find(*it);
        if (c == nullptr || !c->visible || !is_frame_like_or_section(c->kind)) continue;
        auto b = node_page_bounds(doc, *it);
        if (b && b->x0 <= p.x && p.x < b->x1 && b->y0 <= p.y && p.y < b->y1) return *it;
    }
    return std::nullopt;
}

void sync_comment_anchors(Document& doc, const Document& previous) {
    if (doc.comments.empty()) return;
    const TreeShapeChange shape = tree_shape_change(doc, previous);
    if (!shape.any) return;
    // Without a move to another parent only the pins of removed layers can change.
    auto may_change = [&](NodeId anchor) {
        return shape.reparented || std::binary_search(shape.removed.begin(), shape.removed.end(), anchor);
    };
    doc.comments.update_where([&](const Comment& thread) {
        std::optional<Comment> update;
        if (thread.anchor && may_change(*thread.anchor)) {
            const NodeId anchor = *thread.anchor;
            if (doc.nodes.contains(anchor)) {
                auto page = page_of_node(doc, anchor);
                if (page && *page != thread.page) {
                    update = thread;
                    update->page = *page;
                }
            } else if (previous.nodes.contains(anchor)) {
                const geom::Point p =
                    node_transform_to_page(previous, anchor).apply(geom::Point{thread.x, thread.y});
                update = thread;
                update->anchor.reset();
                geom::Point stored = p;
                for (NodeId a : ancestor_ids(previous, anchor)) {
                    const Node* n = doc.nodes.find(a);
                    if (n == nullptr || is_kind<Page>(n->kind) || page_of_node(doc, a) != thread.page)
                        continue;
                    update->anchor = a;
                    stored = to_anchor_local(doc, a, p);
                    break;
                }
                update->x = stored.x;
                update->y = stored.y;
            }
        }
        return update;
    });
}

}  // namespace brendosta::model

/*
 * Wraps components in a new component set and enlarges a set whose children reach past its right
 * or bottom edge. Building unites the page bounds of the components, adds a margin, converts the
 * box to the parent's coordinates, inserts the set there and then moves the components in. Growing
 * works in the set's own coordinates and changes only width and height, so the set's origin and
 * its children stay where they are.
 */
#include "engine/components/component_sets.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/components/component_properties.h"
#include "engine/instance_rules.h"
#include "engine/layers/layer_queries.h"
#include "engine/params/doc_errors.h"
#include "geom/affine.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

constexpr double kSetMargin = 20;

const model::Node* find(const model::Document& doc, NodeId id) {
    return doc.nodes.find(id);
}

// The larger of the two; NaN never replaces a number.
double larger(double a, double b) {
    // std::max returns its first argument when a comparison with NaN fails, so the result would
    // depend on argument order without these checks.
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::max(a, b);
}
double smaller(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::min(a, b);
}

}  // namespace

EngineResult<NodeId> build_component_set(model::Document& doc, std::span<const NodeId> ids) {
    constexpr std::string_view command = "component.combineVariants";
    if (ids.empty()) return invalid_params(command, "nothing selected");
    // The last component decides the new set's parent and its place among the siblings.
    const NodeId anchor = ids.back();
    const model::Node* a = find(doc, anchor);
    if (!a) return fail(NoSuchNode{anchor});
    if (!a->parent) return invalid_params(command, "the component has no parent");
    const NodeId parent = *a->parent;
    // The parent is tested together with itself, because it may be the instance.
    if (enclosing_instance(doc, anchor) || enclosing_instance_or_self(doc, parent))
        return unavailable(command, "components inside an instance can't be combined");

    std::optional<geom::Rect> box;
    for (NodeId id : ids) {
        auto b = model::node_page_bounds(doc, id);
        if (!b) continue;
        if (!box) {
            box = *b;
            continue;
        }
        box->x0 = smaller(box->x0, b->x0);
        box->y0 = smaller(box->y0, b->y0);
        box->x1 = larger(box->x1, b->x1);
        box->y1 = larger(box->y1, b->y1);
    }
    // Bounds from x 100 to 300 become 80 to 320. When no component has bounds, the box is 40 by 40
    // around the page origin.
    geom::Rect page_box = box ? geom::Rect{box->x0 - kSetMargin, box->y0 - kSetMargin, box->x1 + kSetMargin,
                                           box->y1 + kSetMargin}
                              : geom::Rect{-kSetMargin, -kSetMargin, kSetMargin, kSetMargin};
    const geom::Affine to_page = model::node_transform_to_page(doc, parent);
    // The set's transform is relative to its parent, so the page box has to be brought into the
    // parent's space before its corner and size are used.
    const geom::Rect local = geom::transform_rect_bounds(page_box, model::inverse_unchecked(to_page));

    std::string name = "Component";
    if (const model::Node* first = find(doc, ids.front())) {
        // A first component called "Button/Primary" names the set "Button". An empty name or one
        // with a comma leaves "Component".
        std::string candidate = variant_property_name(first->name);
        if (!candidate.empty() && candidate.find(',') == std::string::npos) name = std::move(candidate);
    }
    const NodeId id = model::take_new_id(doc);
    model::Node set =
        model::new_node(id, model::ComponentSet{}, std::move(name), local.x1 - local.x0, local.y1 - local.y0);
    set.transform = geom::Affine::translate(local.x0, local.y0);
    set.fills.clear();
    auto at = model::index_in_parent(doc, anchor);
    if (auto ins =
            model::insert_node(doc, std::move(set), parent, at ? std::optional(*at + 1) : std::nullopt);
        !ins)
        return fail(engine_error_from_doc(ins.error()));
    // The set must already be in the tree here, as it becomes the parent of each component.
    for (NodeId c : ids)
        if (auto moved = model::move_node(doc, c, id); !moved)
            return fail(engine_error_from_doc(moved.error()));
    return id;
}

void grow_set_to_fit(model::Document& doc, NodeId set) {
    const model::Node* s = find(doc, set);
    if (!s) return;
    // Starting from the present size means the set can only grow.
    double w = s->width, h = s->height;
    for (NodeId c : s->children) {
        const model::Node* child = find(doc, c);
        if (!child) continue;
        // The child's transform is applied, so a turned child counts with its full extent. A plain
        // child 100 wide at x 50 ends at 150 and needs a width of 170.
        const geom::Rect b =
            geom::transform_rect_bounds(geom::Rect{0, 0, child->width, child->height}, child->transform);
        w = larger(w, b.x1 + kSetMargin);
        h = larger(h, b.y1 + kSetMargin);
    }
    // Leaving here avoids asking for a mutable node when nothing has changed.
    if (w == s->width && h == s->height) return;
    model::Node* m = model::node_mut(doc, set);
    m->width = w;
    m->height = h;
}

}  // namespace brendosta::engine

/*
 * Duplicates layers: a main component copied anywhere but directly into a component set becomes an
 * instance of itself, while other layers are copied with their whole subtree. Giving a copy inside
 * a set its own variant name and place is a separate step, which the duplication does not run
 * itself.
 */
#include "engine/components/layer_copies.h"

#include <set>

#include <fmt/format.h>

#include "engine/components/component_sets.h"
#include "engine/components/instance_links.h"
#include "engine/components/variant_names.h"
#include "engine/params/doc_errors.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

constexpr double kVariantGap = 20;
constexpr std::size_t kMaxVariantCounter = 10001;

}  // namespace

// A parent that is not found counts as not being a set, so a component then still answers true; a
// missing layer answers false.
bool copies_as_instance(const model::Document& doc, NodeId layer, NodeId parent) {
    const model::Node* n = doc.nodes.find(layer);
    if (!n || !model::is_kind<model::Component>(n->kind)) return false;
    const model::Node* p = doc.nodes.find(parent);
    return !p || !model::is_kind<model::ComponentSet>(p->kind);
}

EngineResult<NodeId> instance_with_transform(model::Document& doc, NodeId main, NodeId parent,
                                             const geom::Affine& transform,
                                             std::optional<std::size_t> index) {
    auto made = create_instance(doc, main, parent, transform.e, transform.f, index);
    if (!made) return made;
    // Rotation and flips come along with the place; the instance keeps the main's size.
    model::node_mut(doc, *made)->transform = transform;
    return made;
}

EngineResult<NodeId> duplicate_layer(model::Document& doc, NodeId layer, NodeId parent,
                                     std::optional<std::size_t> index) {
    const model::Node* n = doc.nodes.find(layer);
    if (!n) return fail(NoSuchNode{layer});
    if (copies_as_instance(doc, layer, parent))
        return instance_with_transform(doc, layer, parent, n->transform, index);
    auto copy = model::copy_subtree_into(doc, layer, parent, index);
    if (!copy) return fail(engine_error_from_doc(copy.error()));
    return *copy;
}

void settle_copied_variant(model::Document& doc, NodeId set, NodeId copy) {
    const model::Node* s = doc.nodes.find(set);
    const model::Node* c = doc.nodes.find(copy);
    if (!s || !c || !model::is_kind<model::ComponentSet>(s->kind)) return;
    const std::vector<std::string> order = variant_property_order(doc, set);
    std::set<VariantNameValues> existing;
    double bottom = 0;
    bool any = false;
    for (NodeId id : s->children) {
        const model::Node* child = doc.nodes.find(id);
        if (!child) continue;
        // The copy's own values go in before it is skipped below, so its present name counts as
        // taken, but its bounds must not push it below itself.
        existing.insert(variant_values_of_name(child->name));
        if (id == copy) continue;
        const geom::Rect b =
            geom::transform_rect_bounds(geom::Rect{0, 0, child->width, child->height}, child->transform);
        // The first sibling sets the edge even when negative; otherwise the initial 0 would win
        // for a set whose variants all lie above it.
        if (!any || b.y1 > bottom) bottom = b.y1;
        any = true;
    }
    VariantNameValues wanted = variant_values_of_name(c->name);
    const std::string property = order.empty() ? std::string("Property 1") : order.front();
    // Only the first property changes. With Size=S, Size=L and a copy of Size=S, two distinct
    // value sets exist, so Variant3 is tried first, then Variant4 if taken. At the counter limit
    // the last name is kept even if taken.
    for (std::size_t k = existing.size() + 1;; ++k) {
        wanted[property] = fmt::format("Variant{}", k);
        if (!existing.contains(wanted) || k >= kMaxVariantCounter) break;
    }
    model::Node* w = model::node_mut(doc, copy);
    w->name = variant_name_from_values(wanted, order);
    w->transform.f = bottom + kVariantGap;
    // Runs last because the fit depends on the copy's new position.
    grow_set_to_fit(doc, set);
}

}  // namespace brendosta::engine

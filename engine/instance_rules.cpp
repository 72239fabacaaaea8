/*
 * Compares a document before and after an edit and refuses changes to what an instance takes from
 * its main component. `instance_rule_refusal` goes over the touched layers twice: first for
 * changed child lists, then for locked properties, each compared with the same property of the
 * layer's source. A property change passes when the source layer's property changed too, and a
 * move also passes when layout explains it. The lookups beneath walk up the ancestors, and a
 * filled slot cuts the walk, so its content counts as outside the instance.
 */
#include "engine/instance_rules.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/layers/layer_queries.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::Document;
using model::Node;

// Slack for width and height only; transforms are compared exactly.
constexpr double kLayoutTolerance = 0.000001;

bool fills_slot(const Node& n) {
    return n.overrides->contains("slot");
}

// Starting at 0 lets the layer itself count, starting at 1 only what lies around it. Ids missing
// from the document are passed over.
std::optional<NodeId> first_instance(const Document& doc, const std::vector<NodeId>& chain,
                                     std::size_t from) {
    for (std::size_t i = from; i < chain.size(); ++i) {
        auto n = model::node_by_id(doc, chain[i]);
        if (n && model::is_kind<model::Instance>(n->kind)) return chain[i];
    }
    return std::nullopt;
}

bool same_mode(const model::OptionalBox<model::AutoLayout>& a,
               const model::OptionalBox<model::AutoLayout>& b) {
    // Two absent layouts count as the same; one absent and one present do not.
    if (!a || !b) return !a && !b;
    return a->mode == b->mode;
}

// The settings an instance takes from its main; gap, padding and alignment are overrides.
bool same_layout_settings(const model::OptionalBox<model::AutoLayout>& a,
                          const model::OptionalBox<model::AutoLayout>& b) {
    if (!a || !b) return !a && !b;
    return a->mode == b->mode && a->wrap == b->wrap && a->grid_columns == b->grid_columns &&
           a->grid_rows == b->grid_rows && a->column_tracks == b->column_tracks &&
           a->row_tracks == b->row_tracks && a->strokes_included == b->strokes_included &&
           a->reverse_z == b->reverse_z;
}

// Sizing and limits are the "resizing" override group, not the place.
bool same_place(const model::ChildLayout& a, const model::ChildLayout& b) {
    return a.absolute == b.absolute && a.grid_column == b.grid_column && a.grid_row == b.grid_row &&
           a.grid_column_span == b.grid_column_span && a.grid_row_span == b.grid_row_span &&
           a.grid_align_h == b.grid_align_h && a.grid_align_v == b.grid_align_v;
}

bool same_transform(const geom::Affine& a, const geom::Affine& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.e == b.e && a.f == b.f;
}

bool differs(double a, double b) {
    // Negated so that a NaN difference counts as a change; a plain greater-than would be false for
    // it. Widths of 100 and 100.0000005 are the same.
    return !(std::abs(a - b) <= kLayoutTolerance);
}

// Inside an instance and not inside one of its slots.
bool in_locked_part(const Document& doc, NodeId id) {
    // A slot frame counts as its own slot, so its child list may change although the frame sits in
    // an instance.
    return enclosing_instance_or_self(doc, id) && !enclosing_slot_frame(doc, id);
}

}  // namespace

std::vector<NodeId> instance_scope_chain(const Document& doc, NodeId id) {
    // The layer goes in without the slot test, so a filled slot frame still finds the instance
    // around it; only the layers below it are cut off.
    std::vector<NodeId> chain{id};
    for (NodeId a : model::ancestor_ids(doc, id)) {
        auto n = model::node_by_id(doc, a);
        if (n && fills_slot(*n)) break;
        chain.push_back(a);
    }
    return chain;
}

std::optional<NodeId> enclosing_instance_or_self(const Document& doc, NodeId id) {
    return first_instance(doc, instance_scope_chain(doc, id), 0);
}

std::optional<NodeId> instance_around(const Document& doc, NodeId id) {
    return first_instance(doc, instance_scope_chain(doc, id), 1);
}

std::optional<std::pair<std::string, model::PropSlot>> slot_property_of(const Document& doc, NodeId id) {
    NodeId at = id;
    // The hop count also ends a walk over source links that form a loop. Hops 0 to 16 look at no
    // more than 17 frames.
    for (int hops = 0;; ++hops) {
        auto n = model::node_by_id(doc, at);
        if (!n || !model::is_kind<model::Frame>(n->kind)) return std::nullopt;
        if (auto bound = n->prop_refs->find("slot"); bound != n->prop_refs->end()) {
            // Resolved in the component holding the bound frame, never in an instance.
            auto main = enclosing_component_or_self(doc, at);
            // A binding that does not resolve ends the search; the frame's source is not tried
            // after it.
            if (!main) return std::nullopt;
            auto m = model::node_by_id(doc, *main);
            const auto* component = m ? std::get_if<model::Component>(&m->kind) : nullptr;
            if (!component) return std::nullopt;
            auto def = component->props.find(bound->second);
            if (def == component->props.end()) return std::nullopt;
            const auto* slot = std::get_if<model::PropSlot>(&def->second);
            if (!slot) return std::nullopt;
            return std::pair{bound->second, *slot};
        }
        if (!n->source || hops >= kMaxSlotSourceHops) return std::nullopt;
        at = *n->source;
    }
}

std::optional<NodeId> enclosing_slot_frame(const Document& doc, NodeId id) {
    std::vector<NodeId> chain{id};
    for (NodeId a : model::ancestor_ids(doc, id))
        chain.push_back(a);
    for (NodeId c : chain) {
        auto n = model::node_by_id(doc, c);
        // Tested before the slot, so a layer of an instance placed inside a slot stays locked by
        // that nested instance.
        if (n && model::is_kind<model::Instance>(n->kind)) return std::nullopt;
        if (slot_property_of(doc, c)) return c;
    }
    return std::nullopt;
}

bool in_exempt_subtree(const Document& before, const Document& after, NodeId id,
                       std::span<const NodeId> exempt) {
    // Both documents are asked because a layer that was moved or removed may lie under the root in
    // only one of them.
    for (NodeId root : exempt)
        if (model::is_same_or_ancestor(after, root, id) || model::is_same_or_ancestor(before, root, id))
            return true;
    return false;
}

std::optional<std::string> structure_change_in_instance(const Document& before, const Document& after,
                                                        std::span<const NodeId> exempt) {
    for (NodeId id : after.touched) {
        if (!exempt.empty() && in_exempt_subtree(before, after, id, exempt)) continue;
        auto was = model::node_by_id(before, id);
        auto now = model::node_by_id(after, id);
        // A layer that was added or removed exists in one document only and is skipped here; the
        // change shows in its parent's child list.
        if (!was || !now || was->children == now->children) continue;
        if (model::in_library_components_page(after, id)) continue;
        // The layer must be locked on both sides, so one whose instance was detached by this same
        // edit passes.
        if (!in_locked_part(before, id) || !in_locked_part(after, id)) continue;
        std::string name;
        if (auto inst = enclosing_instance_or_self(after, id))
            if (auto n = model::node_by_id(after, *inst)) name = n->name;
        return fmt::format(
            "layers can't be added, removed or reordered inside the instance \"{}\": edit its main "
            "component, or detach the instance first",
            name);
    }
    return std::nullopt;
}

std::optional<std::string_view> locked_instance_change(const Document& before, const Document& after,
                                                       NodeId id) {
    auto l_before = model::node_by_id(before, id);
    auto l_after = model::node_by_id(after, id);
    if (!l_before || !l_after) return std::nullopt;
    if (model::in_library_components_page(after, id)) return std::nullopt;
    // With a different source the layer follows another main layer, so the two states have no
    // common base to compare.
    if (l_before->source != l_after->source || !l_after->source) return std::nullopt;
    if (!enclosing_instance_or_self(before, id) || !enclosing_instance_or_self(after, id))
        return std::nullopt;
    auto m_before = model::node_by_id(before, *l_after->source);
    auto m_after = model::node_by_id(after, *l_after->source);
    if (!m_before || !m_after) return std::nullopt;

    // Tells whether the finer settings still need comparing: not when neither state has a layout,
    // nor when the layer lost its layout while its main's mode changed.
    bool settings = true;
    if (!l_before->layout && !l_after->layout) {
        settings = false;
    } else if (!same_mode(l_before->layout, l_after->layout)) {
        // Asks only whether the main's mode changed, not whether the layer now matches it. A layer
        // going from horizontal to vertical is refused while its main stays horizontal, and passes
        // if the main's mode changed too.
        if (same_mode(m_before->layout, m_after->layout)) return "The auto layout direction";
        if (!l_after->layout) settings = false;
    }
    if (settings && !same_layout_settings(l_before->layout, l_after->layout) &&
        same_layout_settings(m_before->layout, m_after->layout))
        return "This auto layout setting";

    // The rules below need another instance around the layer, so an instance that is not nested
    // can be moved and constrained freely.
    if (!instance_around(before, id) || !instance_around(after, id)) return std::nullopt;
    // The layout test comes last because it walks the ancestors, and it looks the layer up in
    // `after`, where the new parent and layout apply.
    if (!same_transform(l_before->transform, l_after->transform) &&
        same_transform(m_before->transform, m_after->transform) &&
        !change_explained_by_layout(after, before, id, LayoutChange::position))
        return "A layer's position";
    if (!(l_before->constraints == l_after->constraints) && m_before->constraints == m_after->constraints)
        return "A layer's constraints";
    if (!same_place(*l_before->child_layout, *l_after->child_layout) &&
        same_place(*m_before->child_layout, *m_after->child_layout))
        return "A layer's place in auto layout";
    return std::nullopt;
}

std::optional<std::string> instance_rule_refusal(const Document& before, const Document& after,
                                                 std::span<const NodeId> exempt) {
    const model::ComponentIndex& index = before.component_index;
    // An index built from another node tree proves nothing about this one, so in that case the
    // layers are checked even if it is empty.
    if (index.indexed.same_as(before.nodes) && index.by_main.empty()) return std::nullopt;
    if (auto refusal = structure_change_in_instance(before, after, exempt)) return refusal;
    for (NodeId touched : after.touched) {
        if (!exempt.empty() && in_exempt_subtree(before, after, touched, exempt)) continue;
        if (auto locked = locked_instance_change(before, after, touched))
            return fmt::format(
                "{} comes from the main component in an instance: edit the main component, or "
                "detach the instance",
                *locked);
    }
    return std::nullopt;
}

bool change_explained_by_layout(const Document& a, const Document& b, NodeId id, LayoutChange key) {
    // A resized ancestor at any depth explains the change: a parent going from 200 to 240 wide can
    // shift what it holds. Ancestors present in only one document are ignored.
    for (NodeId up : model::ancestor_ids(a, id)) {
        auto in_a = model::node_by_id(a, up);
        auto in_b = model::node_by_id(b, up);
        if (!in_a || !in_b) continue;
        if (differs(in_a->width, in_b->width) || differs(in_a->height, in_b->height)) return true;
    }
    auto n = model::node_by_id(a, id);
    // A layer that can't be looked up counts as explained, so it gives no ground for a refusal.
    if (!n) return true;
    if (key == LayoutChange::size) {
        const auto* text = std::get_if<model::Text>(&n->kind);
        if (!text) return false;
        auto other = model::node_by_id(b, id);
        if (!other) return true;
        switch ((*text)->auto_resize) {
            case model::TextAutoResize::widthAndHeight:
                return true;
            case model::TextAutoResize::height:
                // Here only the height follows the text. A change in height alone is explained,
                // but going from 120 to 150 wide is an edit of the layer's own.
                return !differs(n->width, other->width);
            case model::TextAutoResize::none:
            case model::TextAutoResize::truncate:
                return false;
        }
        return false;
    }
    // An absolute child keeps its own position even under an auto-layout parent, so the parent
    // can't explain its move.
    if (!n->parent || n->child_layout->absolute) return false;
    auto parent = model::node_by_id(a, *n->parent);
    return parent && parent->layout;
}

bool locked_by_instance(const Document& doc, NodeId id) {
    return in_locked_part(doc, id);
}

}  // namespace brendosta::engine

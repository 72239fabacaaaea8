/*
 * Gives command handlers a fresh document, layer copies, per-character styles and look-ups over
 * the node tree. The property functions form a chain: property_owner climbs from a layer to its
 * nearest component, then looks at that component's parent for a set, and the kind and id it
 * returns are what property_targets takes to list the components to edit. Documents passed in are
 * only read.
 */
#include "engine/support/doc_ops.h"

#include <set>

#include "model/tree.h"

namespace brendosta::engine {

model::Document new_file_document(std::string name) {
    model::Document doc = model::new_document(std::move(name));
    NodeId page = model::add_page(doc, "Page 1");
    doc.current_page = page;
    return doc;
}

model::Document new_file_document(std::string_view name) {
    return new_file_document(std::string(name));
}

model::Node copy_node(const model::Node& node) {
    return node;
}

std::vector<model::TextStyle> char_styles_in_range(const model::TextData& text, std::uint64_t start,
                                                   std::uint64_t end) {
    std::vector<model::TextStyle> out;
    // Besides the empty case, this keeps the unsigned end - start below from wrapping round to a
    // huge reserve.
    if (end <= start) return out;
    // Positions past the text still get a style; the caller bounds the range by the text.
    out.reserve(static_cast<std::size_t>(end - start));
    // With runs [0,3) and [5,8), the range [2,6) gives the first run's style, the base style
    // twice, then the second run's style.
    for (std::uint64_t p = start; p < end; ++p) {
        const model::TextStyle* style = &text.style;
        for (const model::StyleRun& run : text.runs) {
            if (run.start <= p && p < run.end) {
                style = &run.style;
                break;
            }
        }
        out.push_back(*style);
    }
    return out;
}

bool same_id_set(const std::vector<NodeId>& a, const std::vector<NodeId>& b) {
    return std::set<NodeId>(a.begin(), a.end()) == std::set<NodeId>(b.begin(), b.end());
}

std::optional<NodeId> enclosing_component_or_self(const model::Document& doc, NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    if (!n) return std::nullopt;
    if (model::is_kind<model::Component>(n->kind)) return id;
    for (NodeId a : model::ancestor_ids(doc, id)) {
        const model::Node* an = doc.nodes.find(a);
        if (an && model::is_kind<model::Component>(an->kind)) return a;
    }
    return std::nullopt;
}

PropertyOwner property_owner(const model::Document& doc, NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    if (!n) return {};
    // Tested before the climb, which accepts Component nodes only and would pass over the set
    // itself.
    if (model::is_kind<model::ComponentSet>(n->kind)) return {PropertyOwnerKind::set, id};
    auto component = enclosing_component_or_self(doc, id);
    if (!component) return {};
    const model::Node* c = doc.nodes.find(*component);
    // Only the direct parent counts: a component in a frame inside a set is its own owner.
    if (c && c->parent) {
        const model::Node* parent = doc.nodes.find(*c->parent);
        if (parent && model::is_kind<model::ComponentSet>(parent->kind))
            return {PropertyOwnerKind::set, parent->id};
    }
    return {PropertyOwnerKind::component, *component};
}

std::vector<NodeId> property_targets(PropertyOwnerKind kind, NodeId id, const model::Document& doc) {
    switch (kind) {
        case PropertyOwnerKind::none:
            return {};
        case PropertyOwnerKind::component:
            return {id};
        case PropertyOwnerKind::set:
            break;
    }
    std::vector<NodeId> out;
    const model::Node* set = doc.nodes.find(id);
    if (!set) return out;
    for (NodeId child : set->children) {
        const model::Node* c = doc.nodes.find(child);
        if (c && model::is_kind<model::Component>(c->kind)) out.push_back(child);
    }
    return out;
}

// A scale of 2 with a move of (10, 4) has determinant 4 and gives a scale of 0.5 with a move of
// (-5, -2), so (12, 6) goes back to (1, 1).
geom::Affine invert_transform(const geom::Affine& m) {
    const double det = m.a * m.d - m.b * m.c;
    const double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
    return {ia, ib, ic, id, -(ia * m.e + ic * m.f), -(ib * m.e + id * m.f)};
}

}  // namespace brendosta::engine

/*
 * Tests a layer's parent against a set of ids and collects the layers that have no parent.
 */
#include "model/json/change_filters.h"

namespace brendosta::model::json {

bool has_parent_outside(const Document& doc, const std::set<NodeId>& excluded, NodeId id) {
    const Node* node = doc.nodes.find(id);
    if (!node) return false;
    // Absence is tested first, so the parent is dereferenced only when present.
    return !node->parent || !excluded.contains(*node->parent);
}

void add_parentless_nodes(const NodeMap& nodes, std::set<NodeId>& ids) {
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        const Node& n = it.value();
        if (!n.parent) ids.insert(n.id);
    }
}

}  // namespace brendosta::model::json

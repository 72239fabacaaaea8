/*
 * Walks each visible root's subtree with an explicit stack rather than recursion, so nesting depth
 * can't exhaust the call stack, and stops at the first layer past the limit.
 */
#include "model/export_depth.h"

#include <utility>
#include <vector>

#include "model/node_geometry.h"

namespace brendosta::model {

std::optional<DeepLayer> check_export_depth(const Document& doc, std::span<const NodeId> roots) {
    std::size_t budget = walk_budget(doc);
    for (NodeId root : roots) {
        const Node* r = doc.nodes.find(root);
        if (!r || !r->visible) continue;
        std::vector<std::pair<const Node*, std::size_t>> stack{{r, 0}};
        while (!stack.empty()) {
            auto [n, level] = stack.back();
            stack.pop_back();
            if (level > kMaxExportDepth) return DeepLayer{root, n->id};
            // One budget covers all roots together; running out gives the same answer as finding
            // nothing.
            if (budget-- == 0) return std::nullopt;
            // Pushed last to first so the first child is popped first.
            for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) {
                const Node* c = doc.nodes.find(*it);
                if (c && c->visible) stack.emplace_back(c, level + 1);
            }
        }
    }
    return std::nullopt;
}

}  // namespace brendosta::model

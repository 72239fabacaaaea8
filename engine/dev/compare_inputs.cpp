#include "engine/dev/compare_inputs.h"

#include <algorithm>
#include <map>
#include <memory>

#include "model/tree.h"

namespace brendosta::engine {

std::optional<model::Document> dev_snapshot_if_changed(const model::Document& doc, NodeId id) {
    const model::Node* layer = doc.nodes.find(id);
    if (!layer || layer->dev_status != model::DevStatus::readyForDev || !layer->dev_changed)
        return std::nullopt;
    const model::DevSnapshot* snapshot = doc.dev_snapshots.find(id);
    if (!snapshot || snapshot->nodes.empty() || !snapshot->nodes.front() || snapshot->nodes.front()->id != id)
        return std::nullopt;

    model::Document out = doc;
    std::vector<NodeId> now = model::node_and_descendants(doc, id);
    std::set<NodeId> removed(now.begin(), now.end());
    std::map<NodeId, const model::Node*> records;
    const std::size_t count = std::min(snapshot->nodes.size(), model::kMaxSnapshotNodes);
    for (std::size_t i = 0; i < count; ++i) {
        if (const auto& rec = snapshot->nodes[i]) records.emplace(rec->id, rec.get());
    }
    // A layer that has since moved out of the subtree stays where it now is, and so does what hangs below it
    // in the snapshot.
    auto usable = [&](NodeId c) {
        return records.contains(c) && (removed.contains(c) || !doc.nodes.contains(c));
    };
    for (NodeId gone : removed)
        out.nodes.erase(gone);
    std::set<NodeId> placed;
    std::vector<NodeId> queue = {id};
    while (!queue.empty()) {
        NodeId at = queue.back();
        queue.pop_back();
        if (!placed.insert(at).second) continue;
        auto node = std::make_shared<model::Node>(*records.at(at));
        model::erase_if(node->children, [&](NodeId c) { return !usable(c) || placed.contains(c); });
        if (at == id) node->parent = layer->parent;  // hangs where the layer hangs now
        for (NodeId c : node->children)
            queue.push_back(c);
        out.nodes.insert_or_assign(at, std::move(node));
    }
    model::reset_lazy_values(out);
    return out;
}

std::string with_qualifier(std::string_view text, std::optional<std::string_view> qualifier,
                           std::optional<std::string_view> other_qualifier) {
    if (!qualifier || (other_qualifier && *other_qualifier == *qualifier)) return std::string(text);
    std::string out(text);
    out += " (";
    out += *qualifier;
    out += ")";
    return out;
}

std::set<NodeId> subtree_id_set(const model::Document& doc, NodeId id) {
    if (!doc.nodes.contains(id)) return {};
    std::vector<NodeId> ids = model::node_and_descendants(doc, id);
    if (ids.size() > kMaxSubtreeIdSet) ids.resize(kMaxSubtreeIdSet);
    return std::set<NodeId>(ids.begin(), ids.end());
}

}  // namespace brendosta::engine

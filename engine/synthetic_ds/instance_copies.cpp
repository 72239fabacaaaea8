#include "engine/synthetic_ds/instance_copies.h"

#include <algorithm>
#include <unordered_set>

#include "model/tree.h"

namespace brendosta::synthetic_ds {
namespace {

// Ids one kept build may span; a larger build is rebuilt each time.
constexpr NodeId kMaxKeptIds = 1 << 16;

bool in_range(NodeId id, NodeId first, NodeId end) {
    return id >= first && id < end;
}

}  // namespace

void InstanceCopies::keep(const model::Document& doc, const std::string& key, NodeId root, NodeId first,
                          double x, double y, std::span<const NodeId> edited) {
    if (has(key)) return;
    const NodeId end = doc.next_id;
    const model::IdRange space = model::client_id_range(doc.client_id);
    // The counter must have run straight from `first` to `end` without reaching the end of the space.
    if (end <= first || end - first > kMaxKeptIds || first < space.first || end - 1 >= space.last) return;
    const model::Node* top = doc.nodes.find(root);
    if (top == nullptr || !top->parent || !model::is_kind<model::Instance>(top->kind) ||
        !doc.touched.contains(*top->parent) || top->transform.e != x || top->transform.f != y)
        return;
    Kept k{root, first, end, {}, {}, {}, {}};
    const std::vector<NodeId> ids = model::node_and_descendants(doc, root);
    std::unordered_set<NodeId> mine;
    for (NodeId id : ids) {
        if (!in_range(id, first, end) || !mine.insert(id).second) return;
        k.layers.push_back(*doc.nodes.find(id));
        if (!doc.touched.contains(id)) k.untouched.push_back(id);
    }
    // Every id in the range is one of the instance's layers or was let go again: the build took them
    // all, skipping none held by another layer.
    for (NodeId id = first; id < end; ++id) {
        if (mine.contains(id)) continue;
        if (doc.nodes.contains(id)) return;
        if (doc.touched.contains(id)) k.gone.push_back(id);
    }
    for (NodeId id : edited) {
        if (!in_range(id, first, end)) return;
        k.edited.push_back(id);
    }
    kept_.emplace(key, std::move(k));
}

std::optional<NodeId> InstanceCopies::place(model::Document& doc, const std::string& key, NodeId parent,
                                            double x, double y, std::vector<NodeId>* edited) {
    auto it = kept_.find(key);
    if (it == kept_.end()) return std::nullopt;
    const Kept& k = it->second;
    const NodeId span = k.end - k.first;
    const NodeId at = doc.next_id;
    const model::IdRange space = model::client_id_range(doc.client_id);
    // The ids the build would take from here: free, and short of the end of the space.
    if (at < space.first || at > space.last || space.last - at <= span) return std::nullopt;
    for (NodeId id = at; id < at + span; ++id)
        if (doc.nodes.contains(id)) return std::nullopt;
    const auto copy = [&](NodeId id) { return id - k.first + at; };
    model::IdMap ids;
    for (NodeId id = k.first; id < k.end; ++id)
        ids.emplace_hint(ids.end(), id, copy(id));
    std::vector<model::Node> layers = k.layers;
    layers.front().transform.e = x;
    layers.front().transform.f = y;
    if (!model::insert_subtree(doc, std::move(layers), ids, k.root, parent)) return std::nullopt;
    doc.next_id = at + span;
    for (NodeId id : k.untouched)
        doc.touched.erase(copy(id));
    for (NodeId id : k.gone)
        doc.touched.insert(copy(id));
    if (edited)
        for (NodeId id : k.edited)
            edited->push_back(copy(id));
    return copy(k.root);
}

}  // namespace brendosta::synthetic_ds

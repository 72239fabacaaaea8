#include "engine/synthetic_ds/instance_copies.h"

#include <algorithm>
#include <unordered_set>

#include "model/paint.h"
#include "model/tree.h"

namespace brendosta::synthetic_ds {
namespace {

// Ids one kept build may span; a larger build is rebuilt each time.
constexpr NodeId kMaxKeptIds = 1 << 16;

bool in_range(NodeId id, NodeId first, NodeId end) {
    return id >= first && id < end;
}

// Whether the layer points at an id of the range other than through its parent and children: a copy of
// such a layer would have to be pointed at the copies.
bool refers_into(const model::Node& n, NodeId first, NodeId end) {
    if (!n.interactions.empty()) return true;
    if (n.source && in_range(*n.source, first, end)) return true;
    if (const auto* i = std::get_if<model::Instance>(&n.kind); i && in_range(i->component, first, end))
        return true;
    for (const auto* paints : {&n.fills, &n.strokes})
        for (const model::Paint& p : *paints)
            if (model::paint_is<model::PatternPaint>(p.kind)) return true;
    return false;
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
        const model::Node& n = *doc.nodes.find(id);
        if (refers_into(n, first, end)) return;
        k.layers.push_back(model::node_by_id(doc, id));
        if (!doc.touched.contains(id)) k.untouched.push_back(id);
    }
    k.parent_kind = doc.nodes.find(*top->parent)->kind.index();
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
    // A parent of the kind the kept instance had holds children as that one did.
    const model::Node* p = doc.nodes.find(parent);
    if (p == nullptr || p->kind.index() != k.parent_kind) return std::nullopt;
    const auto copy = [&](NodeId id) { return id - k.first + at; };
    std::vector<NodeId> children;
    for (const model::NodeRecord& kept : k.layers) {
        auto n = std::make_shared<model::Node>(*kept);
        n->id = copy(kept->id);
        if (kept->id == k.root) {
            n->parent = parent;
            n->transform.e = x;
            n->transform.f = y;
        } else {
            n->parent = copy(*kept->parent);
        }
        children.clear();
        for (NodeId c : kept->children)
            children.push_back(copy(c));
        n->children.assign(children.begin(), children.end());
        const NodeId id = n->id;
        doc.nodes.insert_or_assign(id, std::move(n));
        model::record_change(doc, id);
    }
    model::node_mut(doc, parent)->children.push_back(copy(k.root));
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

#include "engine/components/component_cycles.h"

#include <map>
#include <set>

#include <fmt/format.h>

#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::Document;
using model::Node;
using model::NodeId;

// Mains looked at from one instance before the answer is taken as no cycle.
constexpr std::size_t kMaxReach = 100'000;

// The mains of the instances in each component's subtree.
std::map<NodeId, std::set<NodeId>> shown_mains(const Document& doc) {
    std::map<NodeId, std::set<NodeId>> out;
    for (const auto& [id, n] : doc.nodes) {
        const auto* inst = std::get_if<model::Instance>(&n.kind);
        if (!inst) continue;
        for (NodeId a : model::ancestor_ids(doc, id)) {
            const Node* an = doc.nodes.find(a);
            if (an && model::is_kind<model::Component>(an->kind)) out[a].insert(inst->component);
        }
    }
    return out;
}

bool reaches(const std::map<NodeId, std::set<NodeId>>& shows, NodeId from, NodeId target) {
    std::set<NodeId> seen{from};
    std::vector<NodeId> queue{from};
    while (!queue.empty() && seen.size() < kMaxReach) {
        NodeId at = queue.back();
        queue.pop_back();
        if (at == target) return true;
        auto it = shows.find(at);
        if (it == shows.end()) continue;
        for (NodeId next : it->second)
            if (seen.insert(next).second) queue.push_back(next);
    }
    return false;
}

}  // namespace

std::vector<std::string> cut_component_cycles(Document& doc) {
    std::vector<std::string> notes;
    auto shows = shown_mains(doc);
    if (shows.empty()) return notes;
    // The instance closes a cycle: its main shows a main component that holds it.
    auto closes = [&](NodeId id, NodeId main) {
        for (NodeId a : model::ancestor_ids(doc, id)) {
            const Node* an = doc.nodes.find(a);
            if (an && model::is_kind<model::Component>(an->kind) && reaches(shows, main, a)) return true;
        }
        return false;
    };
    std::vector<std::pair<NodeId, NodeId>> suspects;
    for (const auto& [id, n] : doc.nodes)
        if (const auto* inst = std::get_if<model::Instance>(&n.kind); inst && closes(id, inst->component))
            suspects.emplace_back(id, inst->component);
    for (const auto& [id, main] : suspects) {
        // An earlier cut may have broken this cycle already.
        if (!closes(id, main)) continue;
        Node* n = model::node_mut(doc, id);
        n->kind = model::Frame{};
        n->source.reset();
        n->overrides->clear();
        notes.push_back(
            fmt::format("the instance {} showed a main component it lies inside; it is now a frame", id));
        shows = shown_mains(doc);
    }
    return notes;
}

}  // namespace brendosta::engine

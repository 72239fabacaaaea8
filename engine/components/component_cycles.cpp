#include "engine/components/component_cycles.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::Document;
using model::Node;
using model::NodeId;

constexpr std::int32_t kNone = -1;

// The graph over main components: an edge from each component to the components nested directly in
// it, and one from a component to the main of each instance whose nearest enclosing component it is.
// A component shows (through its instances, at any depth) exactly what it reaches here, so an
// instance closes a cycle exactly when its edge lies on one: when both ends share a strongly
// connected part.
struct MainGraph {
    std::vector<NodeId> components;  // ascending
    struct Edge {
        std::int32_t to;
        std::int32_t instance;  // index into `instances`, or kNone for a nesting edge
    };
    std::vector<std::vector<Edge>> out;
    struct InstanceEdge {
        NodeId id;
        std::int32_t from;
        std::int32_t to;
        bool alive = true;
    };
    std::vector<InstanceEdge> instances;  // in node order

    std::int32_t index_of(NodeId id) const {
        auto it = std::lower_bound(components.begin(), components.end(), id);
        return it != components.end() && *it == id ? static_cast<std::int32_t>(it - components.begin())
                                                   : kNone;
    }
};

MainGraph build_graph(const Document& doc) {
    MainGraph g;
    std::vector<NodeId> ids;
    ids.reserve(doc.nodes.size());
    for (const auto& [id, n] : doc.nodes) {
        ids.push_back(id);
        if (model::is_kind<model::Component>(n.kind)) g.components.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    std::sort(g.components.begin(), g.components.end());
    g.out.resize(g.components.size());
    auto position = [&](NodeId id) -> std::int32_t {
        auto it = std::lower_bound(ids.begin(), ids.end(), id);
        return it != ids.end() && *it == id ? static_cast<std::int32_t>(it - ids.begin()) : kNone;
    };

    // The nearest enclosing component of every node, each parent link followed once.
    constexpr std::int32_t kUnknown = -2;
    constexpr std::int32_t kOnPath = -3;
    std::vector<std::int32_t> enclosing(ids.size(), kUnknown);
    std::vector<std::int32_t> path;
    auto enclosing_of = [&](std::int32_t start) {
        if (enclosing[start] != kUnknown) return enclosing[start];
        path.clear();
        std::int32_t at = start;
        std::int32_t answer = kNone;
        while (true) {
            path.push_back(at);
            enclosing[at] = kOnPath;
            const Node* n = doc.nodes.find(ids[at]);
            const std::int32_t up = n && n->parent ? position(*n->parent) : kNone;
            if (up == kNone) break;
            const Node* p = doc.nodes.find(ids[up]);
            if (model::is_kind<model::Component>(p->kind)) {
                answer = g.index_of(ids[up]);
                break;
            }
            if (enclosing[up] == kOnPath) break;  // a loop of parent links without a component
            if (enclosing[up] != kUnknown) {
                answer = enclosing[up];
                break;
            }
            at = up;
        }
        for (std::int32_t p : path)
            enclosing[p] = answer;
        return answer;
    };

    for (const auto& [id, n] : doc.nodes) {
        const std::int32_t here = position(id);
        if (const auto* inst = std::get_if<model::Instance>(&n.kind)) {
            const std::int32_t from = enclosing_of(here);
            const std::int32_t to = g.index_of(inst->component);
            if (from != kNone && to != kNone) {
                g.out[from].push_back({to, static_cast<std::int32_t>(g.instances.size())});
                g.instances.push_back({id, from, to});
            }
        } else if (model::is_kind<model::Component>(n.kind)) {
            const std::int32_t from = enclosing_of(here);
            if (from != kNone) g.out[from].push_back({g.index_of(id), kNone});
        }
    }
    return g;
}

// Strongly connected parts over the edges still alive, found again for the components of one part
// (of all when `label` is kNone): each part found gets a fresh label. The work is that of the part and
// its edges; the scratch arrays are sized once and only the entries used are reset.
struct PartSplitter {
    const MainGraph& g;
    std::vector<std::int32_t> part;
    std::vector<std::vector<std::int32_t>> members;
    std::vector<std::int32_t> index, low;
    std::vector<bool> on_stack;
    std::vector<std::int32_t> stack;
    struct Frame {
        std::int32_t v;
        std::size_t next;
    };
    std::vector<Frame> calls;

    explicit PartSplitter(const MainGraph& graph)
        : g(graph),
          part(graph.components.size(), kNone),
          index(graph.components.size(), kNone),
          low(graph.components.size(), 0),
          on_stack(graph.components.size(), false) {}

    void split(std::int32_t label) {
        std::vector<std::int32_t> roots;
        if (label == kNone) {
            roots.resize(g.components.size());
            for (std::size_t v = 0; v < roots.size(); ++v)
                roots[v] = static_cast<std::int32_t>(v);
        } else {
            roots = std::move(members[label]);
            members[label].clear();
        }
        const std::size_t first_new = members.size();
        std::int32_t counter = 0;
        for (std::int32_t root : roots) {
            if (index[root] != kNone) continue;
            index[root] = low[root] = counter++;
            stack.push_back(root);
            on_stack[root] = true;
            calls.push_back({root, 0});
            while (!calls.empty()) {
                Frame& f = calls.back();
                const auto& edges = g.out[f.v];
                if (f.next < edges.size()) {
                    const auto& e = edges[f.next++];
                    if (e.instance != kNone && !g.instances[e.instance].alive) continue;
                    const std::int32_t w = e.to;
                    if (part[w] != label) continue;  // outside the part being split
                    if (index[w] == kNone) {
                        index[w] = low[w] = counter++;
                        stack.push_back(w);
                        on_stack[w] = true;
                        calls.push_back({w, 0});
                    } else if (on_stack[w]) {
                        low[f.v] = std::min(low[f.v], index[w]);
                    }
                    continue;
                }
                const std::int32_t v = f.v;
                calls.pop_back();
                if (!calls.empty()) low[calls.back().v] = std::min(low[calls.back().v], low[v]);
                if (low[v] != index[v]) continue;
                std::vector<std::int32_t> found;
                while (true) {
                    const std::int32_t w = stack.back();
                    stack.pop_back();
                    on_stack[w] = false;
                    found.push_back(w);
                    if (w == v) break;
                }
                members.push_back(std::move(found));
            }
        }
        // Labels change only now, so that the walk above saw the old part throughout.
        for (std::size_t m = first_new; m < members.size(); ++m)
            for (std::int32_t w : members[m]) {
                part[w] = static_cast<std::int32_t>(m);
                index[w] = kNone;
            }
    }
};

}  // namespace

std::vector<std::string> cut_component_cycles(Document& doc) {
    std::vector<std::string> notes;
    MainGraph g = build_graph(doc);
    if (g.instances.empty()) return notes;
    PartSplitter parts(g);
    parts.split(kNone);
    const auto& part = parts.part;
    // Cuts go in node order; a cut may break the cycle of a later instance, so a part that lost an edge
    // is split again before it is asked.
    std::vector<bool> stale(parts.members.size(), false);
    for (auto& e : g.instances) {
        if (part[e.from] != part[e.to]) continue;
        if (stale[part[e.from]]) {
            parts.split(part[e.from]);
            stale.resize(parts.members.size(), false);
            if (part[e.from] != part[e.to]) continue;
        }
        e.alive = false;
        stale[part[e.from]] = true;
        Node* n = model::node_mut(doc, e.id);
        n->kind = model::Frame{};
        n->source.reset();
        n->overrides->clear();
        notes.push_back(
            fmt::format("the instance {} showed a main component it lies inside; it is now a frame", e.id));
    }
    return notes;
}

}  // namespace brendosta::engine

#include "engine/components/component_cycles.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <unordered_set>

#include <fmt/format.h>

#include "json/json_type.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::Document;
using model::Node;
using model::NodeId;

constexpr std::int32_t kNone = -1;
constexpr std::int32_t kUnknown = -2;
constexpr std::int32_t kOnPath = -3;

// Edges followed by one search for a main that the parts alone cannot settle (a copy inside an instance
// showing something its main does not), and layers walked below moved layers; past these the answer is
// taken as no cycle. The same bound holds the layers walked for an edit before the graph is built; past
// it the graph decides.
constexpr std::size_t kMaxReachWalk = 1'000'000;
constexpr std::size_t kMaxMovedWalk = 1'000'000;

std::optional<NodeId> main_of(const Node& n) {
    const auto* inst = std::get_if<model::Instance>(&n.kind);
    if (!inst) return std::nullopt;
    return inst->component;
}

// Whether some instance lies inside a layer a cycle could run through (a component, an instance, or the
// main of an instance: a file may name any layer so), or names itself as its main. Without one, no
// instance can show what it lies inside and the graph is not needed: so it is in most files, however many
// instances they hold. Each parent link is followed once.
bool some_instance_could_close_a_cycle(const Document& doc) {
    std::unordered_set<NodeId> mains;
    std::vector<NodeId> instances;
    for (const auto& [id, n] : doc.nodes)
        if (auto m = main_of(n)) {
            if (*m == id) return true;
            mains.insert(*m);
            instances.push_back(id);
        }
    std::unordered_set<NodeId> clear;  // layers with none of those at or above them
    std::vector<NodeId> path;
    for (NodeId id : instances) {
        path.clear();
        std::optional<NodeId> up = doc.nodes.find(id)->parent;
        while (up && !clear.contains(*up)) {
            const Node* p = doc.nodes.find(*up);
            if (p == nullptr) break;
            if (mains.contains(*up) || model::is_kind<model::Component>(p->kind) ||
                model::is_kind<model::Instance>(p->kind))
                return true;
            // A loop of parent links: the graph settles it.
            if (path.size() > doc.nodes.size()) return true;
            path.push_back(*up);
            up = p->parent;
        }
        clear.insert(path.begin(), path.end());
    }
    return false;
}

// What a main shows, as a graph. Every component, every main of an instance and every layer asked about
// has two nodes: itself as shown, and its layers. Shown leads to its layers; the layers of the nearest
// such layer above lead to its layers; and the layers of the nearest such layer at or above an instance
// lead to the instance's main as shown. A main as shown then reaches exactly the mains its layers show,
// directly or in turn, as shown (a component merely nested in one is reached only as layers). A
// component around an instance reaches the instance's main through the instance's own edge, so whether
// the main shows it back is whether both share a strongly connected part; the main of an instance around
// it need not, and is settled by the parts' order (a node reaches only parts found before its own) or,
// failing that, by a search.
class CycleJudge {
  public:
    explicit CycleJudge(const Document& doc, const std::vector<NodeId>& asked = {}) : doc_(doc) {
        build(asked);
        split(kNone);
        first_part_ = part_;
        fold_around_parts();
    }

    bool shows_enclosing(NodeId instance) {
        const Node* n = doc_.nodes.find(instance);
        auto main = n ? main_of(*n) : std::nullopt;
        if (!main) return false;
        if (*main == instance) return true;
        if (!n->parent) return false;
        const std::int32_t at = position(instance);
        const std::int32_t v = vertex_of(*main);
        if (at == kNone || v == kNone) return false;
        const std::int32_t m = shown(v);
        // What is around it can be shown by the main only if its part comes no later; a main around it
        // that is no component lies on the instance's own edge's cycle.
        const std::int32_t from = vertex_at_[at] != kNone ? vertex_at_[at] : up_vertex_[at];
        if (around_parts_[at] > first_part_[m] && !(from != kNone && same_part(layers(from), m)))
            return false;
        return shows_around_chain(*main, m, model::ancestor_ids(doc_, instance), true);
    }

    // Whether a layer of `main`, placed in `at`, would show a component that `at` or an ancestor is (a
    // main component) or shows (an instance). `main` must have been asked for at construction.
    bool shows_around(NodeId main, NodeId at) {
        const std::int32_t v = vertex_of(main);
        if (v == kNone) return false;
        const std::int32_t m = shown(v);
        std::vector<NodeId> chain{at};
        for (NodeId a : model::ancestor_ids(doc_, at))
            chain.push_back(a);
        return shows_around_chain(main, m, chain, false);
    }

    // The instance is now a frame: its edge goes, and the part it closed is split again when next asked.
    void cut(NodeId instance) {
        const std::int32_t i = instance_edge_of(instance);
        if (i == kNone || !instances_[i].alive) return;
        instances_[i].alive = false;
        const std::int32_t from = instances_[i].from, to = instances_[i].to;
        if (part_[from] == part_[to]) stale_[part_[from]] = true;
    }

    const std::vector<NodeId>& instances() const { return instance_ids_; }

  private:
    struct Edge {
        std::int32_t to;
        std::int32_t instance;  // index into `instances_`, or kNone for a layer nested in another
    };
    struct InstanceEdge {
        std::int32_t from;
        std::int32_t to;
        bool alive = true;
    };
    struct Frame {
        std::int32_t v;
        std::size_t next;
    };

    std::int32_t position(NodeId id) const {
        auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
        return it != ids_.end() && *it == id ? static_cast<std::int32_t>(it - ids_.begin()) : kNone;
    }
    std::int32_t vertex_of(NodeId id) const {
        auto it = std::lower_bound(vertices_.begin(), vertices_.end(), id);
        return it != vertices_.end() && *it == id ? static_cast<std::int32_t>(it - vertices_.begin()) : kNone;
    }
    static std::int32_t shown(std::int32_t vertex) { return 2 * vertex; }
    static std::int32_t layers(std::int32_t vertex) { return 2 * vertex + 1; }
    std::int32_t instance_edge_of(NodeId id) const {
        auto it = std::lower_bound(edge_ids_.begin(), edge_ids_.end(), id);
        return it != edge_ids_.end() && *it == id ? edge_index_[it - edge_ids_.begin()] : kNone;
    }

    // For every layer the nearest ancestor that `is` holds for (its position), each parent link followed
    // once; a loop of parent links ends the walk as a missing parent would.
    template <class Is>
    std::vector<std::int32_t> nearest_above(Is is) const {
        std::vector<std::int32_t> out(ids_.size(), kUnknown);
        std::vector<std::int32_t> path;
        for (std::size_t start = 0; start < ids_.size(); ++start) {
            if (out[start] != kUnknown) continue;
            path.clear();
            std::int32_t at = static_cast<std::int32_t>(start);
            std::int32_t answer = kNone;
            while (true) {
                path.push_back(at);
                out[at] = kOnPath;
                const std::int32_t up = parent_[at];
                if (up == kNone || out[up] == kOnPath) break;
                if (is(up)) {
                    answer = up;
                    break;
                }
                if (out[up] != kUnknown) {
                    answer = out[up];
                    break;
                }
                at = up;
            }
            for (std::int32_t p : path)
                out[p] = answer;
        }
        return out;
    }

    void build(const std::vector<NodeId>& asked) {
        ids_.reserve(doc_.nodes.size());
        std::vector<std::pair<NodeId, NodeId>> links;  // (layer, parent)
        links.reserve(doc_.nodes.size());
        for (const auto& [id, n] : doc_.nodes) {
            ids_.push_back(id);
            if (n.parent) links.emplace_back(id, *n.parent);
            if (model::is_kind<model::Component>(n.kind)) vertices_.push_back(id);
            if (auto m = main_of(n)) {
                vertices_.push_back(*m);
                instance_ids_.push_back(id);
            }
        }
        vertices_.insert(vertices_.end(), asked.begin(), asked.end());
        std::sort(ids_.begin(), ids_.end());
        std::sort(vertices_.begin(), vertices_.end());
        vertices_.erase(std::unique(vertices_.begin(), vertices_.end()), vertices_.end());
        parent_.assign(ids_.size(), kNone);
        vertex_at_.assign(ids_.size(), kNone);
        for (const auto& [id, parent] : links)
            parent_[position(id)] = position(parent);
        for (std::size_t i = 0, v = 0; i < ids_.size() && v < vertices_.size(); ++i) {
            while (v < vertices_.size() && vertices_[v] < ids_[i])
                ++v;
            if (v < vertices_.size() && vertices_[v] == ids_[i]) vertex_at_[i] = static_cast<std::int32_t>(v);
        }
        up_vertex_ = nearest_above([&](std::int32_t p) { return vertex_at_[p] != kNone; });
        for (auto& v : up_vertex_)
            if (v != kNone) v = vertex_at_[v];

        out_.resize(2 * vertices_.size());
        for (std::size_t v = 0; v < vertices_.size(); ++v)
            out_[shown(static_cast<std::int32_t>(v))].push_back(
                {layers(static_cast<std::int32_t>(v)), kNone});
        for (std::size_t i = 0; i < ids_.size(); ++i)
            if (vertex_at_[i] != kNone && up_vertex_[i] != kNone)
                out_[layers(up_vertex_[i])].push_back({layers(vertex_at_[i]), kNone});
        std::vector<std::pair<NodeId, std::int32_t>> by_id;
        by_id.reserve(instance_ids_.size());
        for (NodeId id : instance_ids_) {
            const std::int32_t at = position(id);
            const std::int32_t from = vertex_at_[at] != kNone ? vertex_at_[at] : up_vertex_[at];
            if (from == kNone) continue;
            const std::int32_t to = shown(vertex_of(*main_of(*doc_.nodes.find(id))));
            by_id.emplace_back(id, static_cast<std::int32_t>(instances_.size()));
            out_[layers(from)].push_back({to, static_cast<std::int32_t>(instances_.size())});
            instances_.push_back({layers(from), to});
        }
        std::sort(by_id.begin(), by_id.end());
        for (const auto& [id, i] : by_id) {
            edge_ids_.push_back(id);
            edge_index_.push_back(i);
        }
    }

    // For every layer, the earliest first part of what is around it: the components above it and the
    // mains of the instances above it, as shown.
    void fold_around_parts() {
        constexpr std::int32_t kLast = std::numeric_limits<std::int32_t>::max();
        around_parts_.assign(ids_.size(), kUnknown);
        std::vector<std::int32_t> path;
        for (std::size_t start = 0; start < ids_.size(); ++start) {
            if (around_parts_[start] != kUnknown) continue;
            path.clear();
            std::int32_t at = static_cast<std::int32_t>(start);
            std::int32_t base = kLast;
            while (true) {
                path.push_back(at);
                around_parts_[at] = kOnPath;
                const std::int32_t up = parent_[at];
                if (up == kNone || around_parts_[up] == kOnPath) break;
                if (around_parts_[up] != kUnknown) {
                    base = std::min(around_parts_[up], around_part(up));
                    break;
                }
                at = up;
            }
            // Down the path: each layer's value is its parent's combined with what the parent shows.
            for (auto it = path.rbegin(); it != path.rend(); ++it) {
                around_parts_[*it] = base;
                base = std::min(base, around_part(*it));
            }
        }
    }
    std::int32_t around_part(std::int32_t at) const {
        const Node* n = doc_.nodes.find(ids_[at]);
        if (model::is_kind<model::Component>(n->kind)) return first_part_[shown(vertex_at_[at])];
        auto m = main_of(*n);
        return m ? first_part_[shown(vertex_of(*m))] : std::numeric_limits<std::int32_t>::max();
    }

    // Whether `main` (node `m`) reaches what a layer of the chain is or shows. The components of the chain
    // are settled by the parts alone when they lead to `main`: when the chain is that of an instance of it.
    bool shows_around_chain(NodeId main, std::int32_t m, const std::vector<NodeId>& chain,
                            bool components_lead_to_main) {
        std::vector<std::int32_t> unsettled;
        for (NodeId a : chain) {
            const Node* an = doc_.nodes.find(a);
            if (!an) break;
            if (a == main) return true;
            std::int32_t around = kNone;
            const bool component = model::is_kind<model::Component>(an->kind);
            if (component)
                around = shown(vertex_of(a));
            else if (auto am = main_of(*an))
                around = shown(vertex_of(*am));
            if (around == kNone) continue;
            if (same_part(around, m)) return true;
            if (!(component && components_lead_to_main) && first_part_[around] <= first_part_[m])
                unsettled.push_back(around);
        }
        return !unsettled.empty() && reaches_any(m, unsettled);
    }

    // A search over the edges still alive, through no part found before the earliest of the targets. Only
    // instance edges enter a node as shown, so reaching one is showing it.
    bool reaches_any(std::int32_t from, const std::vector<std::int32_t>& targets) {
        std::int32_t floor = std::numeric_limits<std::int32_t>::max();
        ++stamp_;
        if (mark_.size() < out_.size()) mark_.assign(out_.size(), 0);
        for (std::int32_t t : targets) {
            floor = std::min(floor, first_part_[t]);
            mark_[t] = -stamp_;
        }
        if (mark_[from] == -stamp_) return true;
        std::vector<std::int32_t> queue{from};
        mark_[from] = stamp_;
        std::size_t looked = 0;
        while (!queue.empty()) {
            const std::int32_t v = queue.back();
            queue.pop_back();
            for (const Edge& e : out_[v]) {
                if (++looked > kMaxReachWalk) return false;
                if (e.instance != kNone && !instances_[e.instance].alive) continue;
                if (mark_[e.to] == -stamp_) return true;
                if (mark_[e.to] == stamp_ || first_part_[e.to] < floor) continue;
                mark_[e.to] = stamp_;
                queue.push_back(e.to);
            }
        }
        return false;
    }

    bool same_part(std::int32_t a, std::int32_t b) {
        while (stale_[part_[a]])
            split(part_[a]);
        while (stale_[part_[b]])
            split(part_[b]);
        return part_[a] == part_[b];
    }

    // Strongly connected parts over the edges still alive, found again for the vertices of one part (of
    // all when `label` is kNone): each part found gets a fresh label, in the order found, so that a part
    // reaches only parts labelled before it. The work is that of the part and its edges.
    void split(std::int32_t label) {
        const std::size_t count = out_.size();
        if (label == kNone) {
            part_.assign(count, kNone);
            index_.assign(count, kNone);
            low_.assign(count, 0);
            on_stack_.assign(count, false);
        }
        std::vector<std::int32_t> roots;
        if (label == kNone) {
            roots.resize(count);
            for (std::size_t v = 0; v < count; ++v)
                roots[v] = static_cast<std::int32_t>(v);
        } else {
            roots = std::move(members_[label]);
            members_[label].clear();
            stale_[label] = false;
        }
        const std::size_t first_new = members_.size();
        std::int32_t counter = 0;
        for (std::int32_t root : roots) {
            if (index_[root] != kNone) continue;
            index_[root] = low_[root] = counter++;
            stack_.push_back(root);
            on_stack_[root] = true;
            calls_.push_back({root, 0});
            while (!calls_.empty()) {
                Frame& f = calls_.back();
                const auto& edges = out_[f.v];
                if (f.next < edges.size()) {
                    const Edge& e = edges[f.next++];
                    if (e.instance != kNone && !instances_[e.instance].alive) continue;
                    const std::int32_t w = e.to;
                    if (part_[w] != label) continue;  // outside the part being split
                    if (index_[w] == kNone) {
                        index_[w] = low_[w] = counter++;
                        stack_.push_back(w);
                        on_stack_[w] = true;
                        calls_.push_back({w, 0});
                    } else if (on_stack_[w]) {
                        low_[f.v] = std::min(low_[f.v], index_[w]);
                    }
                    continue;
                }
                const std::int32_t v = f.v;
                calls_.pop_back();
                if (!calls_.empty()) low_[calls_.back().v] = std::min(low_[calls_.back().v], low_[v]);
                if (low_[v] != index_[v]) continue;
                std::vector<std::int32_t> found;
                while (true) {
                    const std::int32_t w = stack_.back();
                    stack_.pop_back();
                    on_stack_[w] = false;
                    found.push_back(w);
                    if (w == v) break;
                }
                members_.push_back(std::move(found));
            }
        }
        // Labels change only now, so that the walk above saw the old part throughout.
        stale_.resize(members_.size(), false);
        for (std::size_t m = first_new; m < members_.size(); ++m)
            for (std::int32_t w : members_[m]) {
                part_[w] = static_cast<std::int32_t>(m);
                index_[w] = kNone;
            }
    }

    const Document& doc_;
    std::vector<NodeId> ids_;  // ascending
    std::vector<std::int32_t> parent_;
    std::vector<NodeId> vertices_;  // ascending
    std::vector<std::int32_t> vertex_at_;
    std::vector<std::int32_t> up_vertex_;  // the nearest vertex strictly above each layer
    std::vector<std::int32_t> around_parts_;
    std::vector<NodeId> instance_ids_;  // in node order
    std::vector<std::vector<Edge>> out_;
    std::vector<InstanceEdge> instances_;
    std::vector<NodeId> edge_ids_;  // ascending, with their index in `instances_`
    std::vector<std::int32_t> edge_index_;

    std::vector<std::int32_t> part_, first_part_;
    std::vector<std::vector<std::int32_t>> members_;
    std::vector<bool> stale_;
    std::vector<std::int32_t> index_, low_;
    std::vector<bool> on_stack_;
    std::vector<std::int32_t> stack_;
    std::vector<Frame> calls_;
    std::vector<std::int32_t> mark_;
    std::int32_t stamp_ = 0;
};

// Whether none of the instances shows a component it lies inside, found by walking what their mains
// show, as far as the bound of one search: an edit that adds, moves or re-targets a few instances is
// settled by what their mains hold, without the graph of the whole document. False when some instance
// may close a cycle, or when the walk passed its bound: the graph then decides.
bool surely_no_new_cycle(const Document& doc, const std::vector<NodeId>& instances) {
    std::map<NodeId, std::set<NodeId>> shown_by;  // main -> itself and the mains it shows, in turn too
    std::size_t looked = 0;
    for (NodeId id : instances) {
        const Node* n = doc.nodes.find(id);
        const auto main = n ? main_of(*n) : std::nullopt;
        if (!main) continue;
        if (*main == id) return false;
        auto [at, fresh] = shown_by.try_emplace(*main);
        std::set<NodeId>& shown = at->second;
        if (fresh) {
            shown.insert(*main);
            std::vector<NodeId> queue{*main};
            while (!queue.empty()) {
                const NodeId from = queue.back();
                queue.pop_back();
                for (NodeId layer : model::node_and_descendants(doc, from)) {
                    if (++looked > kMaxReachWalk) return false;
                    const Node* l = doc.nodes.find(layer);
                    const auto m = l ? main_of(*l) : std::nullopt;
                    if (m && shown.insert(*m).second) queue.push_back(*m);
                }
            }
        }
        for (NodeId a : model::ancestor_ids(doc, id)) {
            const Node* an = doc.nodes.find(a);
            if (!an) break;
            std::optional<NodeId> around;
            if (a == *main || model::is_kind<model::Component>(an->kind))
                around = a;
            else
                around = main_of(*an);
            if (around && shown.contains(*around)) return false;
        }
    }
    return true;
}

}  // namespace

bool instance_shows_enclosing(const Document& doc, NodeId instance) {
    return CycleJudge(doc).shows_enclosing(instance);
}

std::optional<NodeId> new_component_cycle(const Document& before, const Document& after) {
    // An index that is current and lists no instance: nothing can show its enclosing component.
    if (after.component_index.indexed.same_as(after.nodes) && after.component_index.by_main.empty())
        return std::nullopt;
    std::vector<NodeId> judged;
    std::vector<NodeId> moved;
    after.nodes.diff(before.nodes, [&](std::uint64_t id, const Node* now, const Node* was) {
        if (!now) return true;
        const bool placed = !was || was->parent != now->parent;
        auto main = main_of(*now);
        if (main && (placed || main_of(*was) != main)) judged.push_back(id);
        if (was && placed) moved.push_back(id);  // the layers of a new one are new themselves
        return true;
    });
    if (judged.empty() && moved.empty()) return std::nullopt;
    // Instances below a moved layer moved with it.
    std::size_t walked = 0;
    for (NodeId m : moved) {
        for (NodeId id : model::node_and_descendants(after, m)) {
            if (++walked > kMaxMovedWalk) break;
            const Node* n = after.nodes.find(id);
            if (n && id != m && model::is_kind<model::Instance>(n->kind)) judged.push_back(id);
        }
    }
    if (judged.empty() || surely_no_new_cycle(after, judged)) return std::nullopt;
    CycleJudge judge(after);
    std::set<NodeId> done;
    // A loop the document held already (one the cut at opening could not see) is not this edit's: the
    // copies rebuilt inside it show the mains that were looping before.
    std::optional<std::set<NodeId>> looping_before;
    for (NodeId id : judged) {
        if (!done.insert(id).second || !judge.shows_enclosing(id)) continue;
        if (!looping_before) {
            looping_before.emplace();
            CycleJudge old(before);
            for (NodeId bid : old.instances())
                if (old.shows_enclosing(bid)) looping_before->insert(*main_of(*before.nodes.find(bid)));
        }
        if (!looping_before->contains(*main_of(*after.nodes.find(id)))) return id;
    }
    return std::nullopt;
}

std::vector<std::string> cut_component_cycles(Document& doc) {
    std::vector<std::string> notes;
    if (!some_instance_could_close_a_cycle(doc)) return notes;
    // Instance-swap values that would put the instance's own component inside it go back to their
    // default first, so that the copies they swapped are not swapped into a cycle again.
    struct Value {
        NodeId id;
        std::string name;
        NodeId shown;
    };
    std::vector<Value> asked;
    std::map<NodeId, std::set<std::string>> followed;  // main -> the properties its layers' mains follow
    for (const auto& [id, n] : doc.nodes) {
        const auto* inst = std::get_if<model::Instance>(&n.kind);
        if (!inst || inst->props.empty()) continue;
        const Node* m = doc.nodes.find(inst->component);
        const auto* c = m ? std::get_if<model::Component>(&m->kind) : nullptr;
        if (!c) continue;
        // Only a value that some layer of the main follows swaps anything.
        auto [at, fresh] = followed.try_emplace(inst->component);
        if (fresh)
            for (NodeId l : model::node_and_descendants(doc, inst->component))
                if (const Node* ln = doc.nodes.find(l))
                    if (auto it = ln->prop_refs->find("mainComponent"); it != ln->prop_refs->end())
                        at->second.insert(it->second);
        for (const auto& [name, def] : c->props) {
            if (!std::holds_alternative<model::PropInstanceSwap>(def) || !at->second.contains(name)) continue;
            auto it = inst->props.find(name);
            if (it == inst->props.end() || !it->second.get().is_number_unsigned()) continue;
            const NodeId shown = it->second.get().get<NodeId>();
            if (shown != std::get<model::PropInstanceSwap>(def).default_) asked.push_back({id, name, shown});
        }
    }
    std::vector<NodeId> shown_ids;
    for (const Value& v : asked)
        shown_ids.push_back(v.shown);
    CycleJudge judge(doc, shown_ids);
    if (judge.instances().empty()) return notes;
    std::vector<const Value*> values;
    for (const Value& v : asked)
        if (judge.shows_around(v.shown, v.id)) values.push_back(&v);
    // Values change no main, so the judge stays true for the cuts below.
    for (const Value* v : values) {
        Node* n = model::node_mut(doc, v->id);
        auto& inst = std::get<model::Instance>(n->kind);
        const Node* m = doc.nodes.find(inst.component);
        const auto& def = std::get<model::Component>(m->kind).props.at(v->name);
        inst.props[v->name] = model::PropValue(
            json::Json(static_cast<std::uint64_t>(std::get<model::PropInstanceSwap>(def).default_)));
        notes.push_back(fmt::format(
            "the instance {} showed a main component it lies inside through \"{}\"; the property is back "
            "to its default",
            v->id, v->name));
    }
    // Cuts go in node order; each is judged after the cuts before it, which may have broken its cycle.
    for (NodeId id : judge.instances()) {
        if (!judge.shows_enclosing(id)) continue;
        judge.cut(id);
        Node* n = model::node_mut(doc, id);
        n->kind = model::Frame{};
        n->source.reset();
        n->overrides->clear();
        n->prop_refs->clear();
        notes.push_back(
            fmt::format("the instance {} showed a main component it lies inside; it is now a frame", id));
    }
    return notes;
}

}  // namespace brendosta::engine

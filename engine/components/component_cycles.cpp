#include "engine/components/component_cycles.h"

#include <map>
#include <set>

#include <fmt/format.h>

#include "json/json_type.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::Document;
using model::Node;
using model::NodeId;

// Layers looked at while following what one main shows, and layers walked below moved layers; past
// these the answer is taken as no cycle.
constexpr std::size_t kMaxReachWalk = 1'000'000;
constexpr std::size_t kMaxMovedWalk = 1'000'000;

std::optional<NodeId> main_of(const Node& n) {
    const auto* inst = std::get_if<model::Instance>(&n.kind);
    if (!inst) return std::nullopt;
    return inst->component;
}

// Answers for one document, remembering what each main shows.
class CycleJudge {
  public:
    explicit CycleJudge(const Document& doc) : doc_(doc) {}

    bool shows_enclosing(NodeId instance) {
        const Node* n = doc_.nodes.find(instance);
        auto main = n ? main_of(*n) : std::nullopt;
        if (!main) return false;
        if (*main == instance) return true;
        return n->parent && shows_around(*main, *n->parent);
    }

    // Whether a layer of `main`, placed in `at`, would show a component that `at` or an ancestor is (a
    // main component) or shows (an instance).
    bool shows_around(NodeId main, NodeId at) {
        const std::set<NodeId>* shown = nullptr;
        std::vector<NodeId> chain{at};
        for (NodeId a : model::ancestor_ids(doc_, at))
            chain.push_back(a);
        for (NodeId a : chain) {
            const Node* an = doc_.nodes.find(a);
            if (!an) break;
            std::optional<NodeId> around;
            if (model::is_kind<model::Component>(an->kind) || a == main)
                around = a;
            else if (auto m = main_of(*an))
                around = *m;
            if (!around) continue;
            if (!shown) shown = &reach(main);
            if (shown->contains(*around)) return true;
        }
        return false;
    }

  private:
    // The main and every main it shows, directly or in turn.
    const std::set<NodeId>& reach(NodeId main) {
        auto [it, fresh] = reach_.try_emplace(main);
        if (!fresh) return it->second;
        std::set<NodeId>& seen = it->second;
        seen.insert(main);
        std::vector<NodeId> queue{main};
        std::size_t looked = 0;
        while (!queue.empty()) {
            NodeId at = queue.back();
            queue.pop_back();
            for (NodeId id : model::node_and_descendants(doc_, at)) {
                if (++looked > kMaxReachWalk) return seen;
                const Node* n = doc_.nodes.find(id);
                auto m = n ? main_of(*n) : std::nullopt;
                if (m && seen.insert(*m).second) queue.push_back(*m);
            }
        }
        return seen;
    }

    const Document& doc_;
    std::map<NodeId, std::set<NodeId>> reach_;
};

}  // namespace

bool instance_shows_enclosing(const Document& doc, NodeId instance) {
    return CycleJudge(doc).shows_enclosing(instance);
}

std::optional<NodeId> new_component_cycle(const Document& before, const Document& after) {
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
            for (const auto& [bid, n] : before.nodes)
                if (auto m = main_of(n); m && old.shows_enclosing(bid)) looping_before->insert(*m);
        }
        if (!looping_before->contains(*main_of(*after.nodes.find(id)))) return id;
    }
    return std::nullopt;
}

std::vector<std::string> cut_component_cycles(Document& doc) {
    std::vector<std::string> notes;
    // Instance-swap values that would put the instance's own component inside it go back to their
    // default first, so that the copies they swapped are not swapped into a cycle again.
    std::vector<std::pair<NodeId, std::string>> values;
    std::vector<NodeId> suspects;
    std::map<NodeId, std::set<std::string>> followed;  // main -> the properties its layers' mains follow
    {
        CycleJudge judge(doc);
        for (const auto& [id, n] : doc.nodes) {
            const auto* inst = std::get_if<model::Instance>(&n.kind);
            if (!inst) continue;
            if (judge.shows_enclosing(id)) suspects.push_back(id);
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
                if (!std::holds_alternative<model::PropInstanceSwap>(def) || !at->second.contains(name))
                    continue;
                auto it = inst->props.find(name);
                if (it == inst->props.end() || !it->second.get().is_number_unsigned()) continue;
                const NodeId shown = it->second.get().get<NodeId>();
                if (shown != std::get<model::PropInstanceSwap>(def).default_ && judge.shows_around(shown, id))
                    values.emplace_back(id, name);
            }
        }
    }
    for (const auto& [id, name] : values) {
        Node* n = model::node_mut(doc, id);
        auto& inst = std::get<model::Instance>(n->kind);
        const Node* m = doc.nodes.find(inst.component);
        const auto& def = std::get<model::Component>(m->kind).props.at(name);
        inst.props[name] = model::PropValue(
            json::Json(static_cast<std::uint64_t>(std::get<model::PropInstanceSwap>(def).default_)));
        notes.push_back(fmt::format(
            "the instance {} showed a main component it lies inside through \"{}\"; the property is back "
            "to its default",
            id, name));
    }
    for (NodeId id : suspects) {
        // An earlier cut may have broken this cycle already.
        if (!instance_shows_enclosing(doc, id)) continue;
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

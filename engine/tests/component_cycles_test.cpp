#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include <fmt/format.h>

#include "engine/components/component_cycles.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::Document;
using model::Node;
using model::NodeId;

// The first form of the cut: a search from every instance's main, the mains found again after each
// cut. Slow but plain; the graph form must agree with it on every document.
std::vector<std::string> cut_by_search(Document& doc) {
    auto shown_mains = [&] {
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
    };
    auto reaches = [](const std::map<NodeId, std::set<NodeId>>& shows, NodeId from, NodeId target) {
        std::set<NodeId> seen{from};
        std::vector<NodeId> queue{from};
        while (!queue.empty()) {
            NodeId at = queue.back();
            queue.pop_back();
            if (at == target) return true;
            auto it = shows.find(at);
            if (it == shows.end()) continue;
            for (NodeId next : it->second)
                if (seen.insert(next).second) queue.push_back(next);
        }
        return false;
    };
    std::vector<std::string> notes;
    auto shows = shown_mains();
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
        if (!closes(id, main)) continue;
        Node* n = model::node_mut(doc, id);
        n->kind = model::Frame{};
        n->source.reset();
        n->overrides->clear();
        notes.push_back(
            fmt::format("the instance {} showed a main component it lies inside; it is now a frame", id));
        shows = shown_mains();
    }
    return notes;
}

NodeId add(Document& doc, NodeId parent, model::NodeKind kind) {
    return *model::add_new_node(doc, parent, std::move(kind), "Layer", 0, 0, 10, 10);
}

std::string note_for(NodeId id) {
    return fmt::format("the instance {} showed a main component it lies inside; it is now a frame", id);
}

TEST(ComponentCycles, CutsTheFirstInstanceOfEachCycleOnly) {
    Document doc = model::new_document("Doc");
    const NodeId page = model::add_page(doc, "Page");
    const NodeId a = add(doc, page, model::Component{});
    const NodeId b = add(doc, page, model::Component{});
    const NodeId b_in_a = add(doc, a, model::Instance{b, {}});
    const NodeId a_in_b = add(doc, b, model::Instance{a, {}});
    // A component nested in another shows its own enclosing main through a frame.
    const NodeId c = add(doc, page, model::Component{});
    const NodeId inner = add(doc, c, model::Component{});
    const NodeId frame = add(doc, inner, model::Frame{});
    const NodeId c_in_inner = add(doc, frame, model::Instance{c, {}});
    // A main of its own twice over: both go, as each alone closes the cycle.
    const NodeId d = add(doc, page, model::Component{});
    const NodeId d1 = add(doc, d, model::Instance{d, {}});
    const NodeId d2 = add(doc, d, model::Instance{d, {}});
    // No cycle: an instance of a main beside it, and one whose main is gone.
    const NodeId fine = add(doc, page, model::Instance{a, {}});
    const NodeId orphan = add(doc, c, model::Instance{9999, {}});
    const std::vector<std::string> expected = {note_for(b_in_a), note_for(c_in_inner), note_for(d1),
                                               note_for(d2)};
    EXPECT_EQ(cut_component_cycles(doc), expected);
    for (NodeId id : {b_in_a, c_in_inner, d1, d2})
        EXPECT_TRUE(model::is_kind<model::Frame>(model::node_by_id(doc, id)->kind)) << id;
    for (NodeId id : {a_in_b, fine, orphan})
        EXPECT_TRUE(model::is_kind<model::Instance>(model::node_by_id(doc, id)->kind)) << id;
    EXPECT_EQ(cut_component_cycles(doc), std::vector<std::string>{});
}

// Random documents: components on the page or nested in components, frames and instances anywhere,
// mains drawn from the components (now and then a missing one). Both forms cut the same instances
// with the same notes.
TEST(ComponentCycles, AgreesWithTheSearchOnRandomDocuments) {
    std::mt19937 rng(88);
    std::size_t with_cuts = 0;
    for (int round = 0; round < 400; ++round) {
        Document doc = model::new_document("Doc");
        const NodeId page = model::add_page(doc, "Page");
        std::vector<NodeId> containers{page};
        std::vector<NodeId> components;
        auto pick = [&](const std::vector<NodeId>& from) {
            return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
        };
        const int count = std::uniform_int_distribution<int>(1, 12)(rng);
        for (int i = 0; i < count; ++i) {
            const NodeId c = add(doc, pick(containers), model::Component{});
            components.push_back(c);
            containers.push_back(c);
        }
        const int frames = std::uniform_int_distribution<int>(0, 6)(rng);
        for (int i = 0; i < frames; ++i)
            containers.push_back(add(doc, pick(containers), model::Frame{}));
        const int instances = std::uniform_int_distribution<int>(0, 3 * count)(rng);
        for (int i = 0; i < instances; ++i) {
            const NodeId main = rng() % 16 == 0 ? NodeId{123456} : pick(components);
            const NodeId inst = add(doc, pick(containers), model::Instance{main, {}});
            if (rng() % 4 == 0) containers.push_back(inst);
        }
        Document copy = doc;
        const auto expected = cut_by_search(copy);
        const auto got = cut_component_cycles(doc);
        ASSERT_EQ(got, expected) << "round " << round;
        for (const auto& [id, n] : copy.nodes)
            ASSERT_EQ(model::node_by_id(doc, id)->kind.index(), n.kind.index()) << "round " << round;
        with_cuts += expected.empty() ? 0 : 1;
    }
    // The rounds must exercise cuts, not only documents without cycles.
    EXPECT_GT(with_cuts, 100u);
}

}  // namespace
}  // namespace brendosta::engine

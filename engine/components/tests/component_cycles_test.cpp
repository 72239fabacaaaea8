#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>

#include <fmt/format.h>

#include "engine/components/component_cycles.h"
#include "json/json_type.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::Document;
using model::Node;
using model::NodeId;

// The cut as first written: one walk over what each main shows, kept as a set per main, asked again
// after each cut. Slow but plain; the graph form must agree with it on every document.
constexpr std::size_t kMaxReachWalk = 1'000'000;

std::optional<NodeId> main_of(const Node& n) {
    const auto* inst = std::get_if<model::Instance>(&n.kind);
    if (!inst) return std::nullopt;
    return inst->component;
}

class ReferenceJudge {
  public:
    explicit ReferenceJudge(const Document& doc) : doc_(doc) {}

    bool shows_enclosing(NodeId instance) {
        const Node* n = doc_.nodes.find(instance);
        auto main = n ? main_of(*n) : std::nullopt;
        if (!main) return false;
        if (*main == instance) return true;
        return n->parent && shows_around(*main, *n->parent);
    }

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

std::vector<std::string> cut_by_search(Document& doc) {
    std::vector<std::string> notes;
    std::vector<std::pair<NodeId, std::string>> values;
    std::vector<NodeId> suspects;
    std::map<NodeId, std::set<std::string>> followed;
    {
        ReferenceJudge judge(doc);
        for (const auto& [id, n] : doc.nodes) {
            const auto* inst = std::get_if<model::Instance>(&n.kind);
            if (!inst) continue;
            if (judge.shows_enclosing(id)) suspects.push_back(id);
            const Node* m = doc.nodes.find(inst->component);
            const auto* c = m ? std::get_if<model::Component>(&m->kind) : nullptr;
            if (!c) continue;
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
        if (!ReferenceJudge(doc).shows_enclosing(id)) continue;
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

// Files whose instances lie in no component still get their cycles cut where a layer that is no
// component closes one: a frame named as the main of an instance inside it, an instance inside an instance
// of the same main. Instances on plain frames are passed over untouched.
TEST(ComponentCycles, CyclesOutsideComponentsAreStillCut) {
    Document doc = model::new_document("Doc");
    const NodeId page = model::add_page(doc, "Page");
    const NodeId frame = add(doc, page, model::Frame{});
    const NodeId in_frame = add(doc, frame, model::Instance{frame, {}});
    const NodeId card = add(doc, page, model::Component{});
    const NodeId outer = add(doc, page, model::Instance{card, {}});
    const NodeId inner = add(doc, outer, model::Instance{card, {}});
    const NodeId plain = add(doc, page, model::Frame{});
    const NodeId fine = add(doc, plain, model::Instance{card, {}});
    EXPECT_EQ(cut_component_cycles(doc), (std::vector<std::string>{note_for(in_frame), note_for(inner)}));
    EXPECT_TRUE(model::is_kind<model::Instance>(model::node_by_id(doc, outer)->kind));
    EXPECT_TRUE(model::is_kind<model::Instance>(model::node_by_id(doc, fine)->kind));
    Document flat = model::new_document("Flat");
    const NodeId flat_page = model::add_page(flat, "Page");
    const NodeId main = add(flat, flat_page, model::Component{});
    for (int i = 0; i < 3; ++i)
        add(flat, add(flat, flat_page, model::Frame{}), model::Instance{main, {}});
    const Document before = flat;
    EXPECT_EQ(cut_component_cycles(flat), std::vector<std::string>{});
    EXPECT_EQ(flat.nodes.size(), before.nodes.size());
}

// A long chain closed at its top is one cycle: the first of its instances goes, the rest stay. The
// walk from every instance would follow the whole chain each time.
TEST(ComponentCycles, CutsALongClosedChainOnce) {
    constexpr int kLength = 20000;
    Document doc = model::new_document("Doc");
    const NodeId page = model::add_page(doc, "Page");
    std::vector<NodeId> chain;
    for (int i = 0; i < kLength; ++i)
        chain.push_back(add(doc, page, model::Component{}));
    std::vector<NodeId> links;
    for (int i = 1; i < kLength; ++i)
        links.push_back(add(doc, chain[i], model::Instance{chain[i - 1], {}}));
    const NodeId closing = add(doc, chain[0], model::Instance{chain.back(), {}});
    EXPECT_EQ(cut_component_cycles(doc), std::vector<std::string>{note_for(links[0])});
    EXPECT_TRUE(model::is_kind<model::Instance>(model::node_by_id(doc, closing)->kind));
    EXPECT_FALSE(instance_shows_enclosing(doc, closing));
}

// Random documents: components on the page or nested in components, frames and instances anywhere,
// mains drawn from the components (now and then a missing one, a frame or an instance), instances
// holding layers of their own (as copies swapped inside an instance do), and instance-swap values
// naming any layer, followed by some of the instances.
Document random_document(std::mt19937& rng) {
    Document doc = model::new_document("Doc");
    const NodeId page = model::add_page(doc, "Page");
    std::vector<NodeId> containers{page};
    std::vector<NodeId> components;
    std::vector<NodeId> all;
    auto pick = [&](const std::vector<NodeId>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
    };
    const int count = std::uniform_int_distribution<int>(1, 12)(rng);
    const int frames = std::uniform_int_distribution<int>(0, 6)(rng);
    for (int made = 0, framed = 0; made < count || framed < frames;) {
        if (framed < frames && (made == count || rng() % 3 == 0)) {
            const NodeId id = add(doc, pick(containers), model::Frame{});
            containers.push_back(id);
            all.push_back(id);
            ++framed;
            continue;
        }
        model::Component c;
        if (rng() % 3 == 0)
            c.props["P"] = model::PropInstanceSwap{components.empty() ? 0 : pick(components), {}};
        const NodeId id = add(doc, pick(containers), std::move(c));
        components.push_back(id);
        containers.push_back(id);
        all.push_back(id);
        ++made;
    }
    const int instances = std::uniform_int_distribution<int>(0, 3 * count)(rng);
    for (int i = 0; i < instances; ++i) {
        const unsigned roll = rng() % 16;
        const NodeId main = roll == 0 ? NodeId{123456} : roll < 4 ? pick(all) : pick(components);
        model::Instance inst{main, {}};
        if (rng() % 3 == 0)
            inst.props["P"] = model::PropValue(json::Json(static_cast<std::uint64_t>(pick(all))));
        const NodeId id = add(doc, pick(containers), std::move(inst));
        if (rng() % 2 == 0) model::node_mut(doc, id)->prop_refs->emplace("mainComponent", "P");
        all.push_back(id);
        if (rng() % 3 == 0) containers.push_back(id);
    }
    return doc;
}

TEST(ComponentCycles, AgreesWithTheSearchOnRandomDocuments) {
    std::mt19937 rng(88);
    std::size_t with_cuts = 0, with_values = 0;
    for (int round = 0; round < 2000; ++round) {
        Document doc = random_document(rng);
        Document copy = doc;
        const auto expected = cut_by_search(copy);
        const auto got = cut_component_cycles(doc);
        ASSERT_EQ(got, expected) << "round " << round;
        for (const auto& [id, n] : copy.nodes)
            ASSERT_EQ(*model::node_by_id(doc, id), n) << "round " << round << " layer " << id;
        with_cuts += expected.empty() ? 0 : 1;
        with_values += std::any_of(expected.begin(), expected.end(), [](const std::string& note) {
            return note.find("through") != std::string::npos;
        });
    }
    // The rounds must exercise cuts and values, not only documents without cycles.
    EXPECT_GT(with_cuts, 500u);
    EXPECT_GT(with_values, 50u);
}

// The single question and the check of an edit agree with the walk too: each instance alone, and an
// edit that gives one instance another main.
TEST(ComponentCycles, EditChecksAgreeWithTheSearch) {
    std::mt19937 rng(87);
    std::size_t refused = 0;
    for (int round = 0; round < 1000; ++round) {
        Document before = random_document(rng);
        ReferenceJudge judge(before);
        std::vector<NodeId> instances, layers;
        for (const auto& [id, n] : before.nodes) {
            layers.push_back(id);
            if (model::is_kind<model::Instance>(n.kind)) instances.push_back(id);
        }
        for (NodeId id : instances)
            ASSERT_EQ(instance_shows_enclosing(before, id), judge.shows_enclosing(id)) << "round " << round;
        if (instances.empty()) continue;
        Document after = before;
        const NodeId changed = instances[rng() % instances.size()];
        std::get<model::Instance>(model::node_mut(after, changed)->kind).component =
            layers[rng() % layers.size()];
        // The reference answer: the edited instance, when it loops now and its new main did not loop
        // before.
        std::set<NodeId> looping_before;
        for (NodeId id : instances)
            if (judge.shows_enclosing(id))
                looping_before.insert(std::get<model::Instance>(before.nodes.find(id)->kind).component);
        const NodeId was = std::get<model::Instance>(before.nodes.find(changed)->kind).component;
        const NodeId main = std::get<model::Instance>(after.nodes.find(changed)->kind).component;
        std::optional<NodeId> expected;
        if (main != was && ReferenceJudge(after).shows_enclosing(changed) && !looping_before.contains(main))
            expected = changed;
        ASSERT_EQ(new_component_cycle(before, after), expected) << "round " << round;
        refused += expected ? 1 : 0;
    }
    EXPECT_GT(refused, 50u);
}

// Edits that add an instance, move a layer (and the instances below it) or give an instance another
// main: the check answers one of the instances the edit placed or re-targeted that loops now and whose
// main did not loop before, and none when there is none. Most of these edits close no cycle and are
// settled by what their mains hold; the others go to the graph.
TEST(ComponentCycles, EditsThatAddMoveOrRetargetAgreeWithTheSearch) {
    std::mt19937 rng(86);
    std::size_t refused = 0, allowed = 0;
    for (int round = 0; round < 1500; ++round) {
        const Document before = random_document(rng);
        std::vector<NodeId> instances, layers;
        for (const auto& [id, n] : before.nodes) {
            if (model::is_kind<model::Page>(n.kind)) continue;
            layers.push_back(id);
            if (model::is_kind<model::Instance>(n.kind)) instances.push_back(id);
        }
        Document after = before;
        std::vector<NodeId> placed;  // the instances the edit added, moved or re-targeted
        const unsigned edit = rng() % 3;
        if (edit == 0) {
            const NodeId parent = rng() % 4 == 0 ? before.pages[0] : layers[rng() % layers.size()];
            placed.push_back(add(after, parent, model::Instance{layers[rng() % layers.size()], {}}));
        } else if (edit == 1) {
            const NodeId moved = layers[rng() % layers.size()];
            const NodeId into = rng() % 4 == 0 ? before.pages[0] : layers[rng() % layers.size()];
            const auto below = model::node_and_descendants(before, moved);
            if (std::find(below.begin(), below.end(), into) != below.end() ||
                before.nodes.find(moved)->parent == into || !model::move_node(after, moved, into))
                continue;
            for (NodeId id : below)
                if (model::is_kind<model::Instance>(after.nodes.find(id)->kind)) placed.push_back(id);
        } else {
            if (instances.empty()) continue;
            const NodeId changed = instances[rng() % instances.size()];
            NodeId& main = std::get<model::Instance>(model::node_mut(after, changed)->kind).component;
            const NodeId was = main;
            main = layers[rng() % layers.size()];
            if (main != was) placed.push_back(changed);
        }
        ReferenceJudge judge_before(before), judge_after(after);
        std::set<NodeId> looping_before;
        for (NodeId id : instances)
            if (judge_before.shows_enclosing(id))
                looping_before.insert(std::get<model::Instance>(before.nodes.find(id)->kind).component);
        std::set<NodeId> expected;
        for (NodeId id : placed)
            if (judge_after.shows_enclosing(id) &&
                !looping_before.contains(std::get<model::Instance>(after.nodes.find(id)->kind).component))
                expected.insert(id);
        const auto got = new_component_cycle(before, after);
        ASSERT_EQ(got.has_value(), !expected.empty()) << "round " << round << " edit " << edit;
        if (got) {
            ASSERT_TRUE(expected.contains(*got)) << "round " << round << " edit " << edit;
        }
        (got ? refused : allowed) += 1;
    }
    // Both answers must come up often, from the graph and from the walk alike.
    EXPECT_GT(refused, 100u);
    EXPECT_GT(allowed, 500u);
}

}  // namespace
}  // namespace brendosta::engine

// Random trees of components, frames and instances nested in one another, each imported and checked
// against the rules read off the JSON directly: a plain walk up the tree for the components around an
// instance, and one reachability search per instance for the nesting check.

#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "format/rest/rest_file.h"
#include "format/rest/tests/rest_trees.h"
#include "model/tree.h"

namespace brendosta::format::rest {
namespace {

using json = brendosta::json::Json;

// Both counts run on through all the layers of a round, so ids such as "C0" and "L0" never repeat
// within it.
struct Generated {
    json layers = json::array();
    int components = 0;
    int others = 0;
};

// Layers are named by their ids, so the imported ones can be found again.
json random_layer(std::mt19937& rng, Generated& g, int depth) {
    // From depth 4 on only rectangles and instances are made. An instance can still have children
    // there, but on average a layer then has 0.75 of them (half are instances, with 1.5 each), so
    // the tree dies out.
    const int pick = static_cast<int>(rng() % (depth >= 4 ? 2 : 5));
    json node;
    if (pick == 0) {
        node = testing::layer("RECTANGLE", "L" + std::to_string(g.others++));
    } else if (pick == 1) {
        // Mains named by id: components made so far or later, a plain layer, or none at all.
        const auto target = rng() % 9;
        // Seven targets in nine name a component from C0 to C11, which this round may never make;
        // one names L0 to L3, which is never a component; one names nothing at all.
        std::string main = target < 7   ? "C" + std::to_string(rng() % 12)
                           : target < 8 ? "L" + std::to_string(rng() % 4)
                                        : "missing";
        node = testing::instance_of("L" + std::to_string(g.others++), main);
        // The property holds the instance's own id, so a value that ended up on the wrong instance
        // would show in the test.
        node["componentProperties"] = {{"Label", {{"type", "TEXT"}, {"value", node["id"]}}}};
        node["overrides"] = json::array({{{"id", node["id"]}, {"overriddenFields", {"opacity"}}}});
    } else {
        node = pick == 4 || pick == 3 ? testing::layer("COMPONENT", "C" + std::to_string(g.components++))
                                      : testing::layer("FRAME", "L" + std::to_string(g.others++));
    }
    // Rectangles stay without children; every other layer gets zero to three.
    if (pick >= 1)
        for (auto n = rng() % 4; n > 0; --n)
            node["children"].push_back(random_layer(rng, g, depth + 1));
    node["name"] = node["id"];
    return node;
}

// An instance id goes into just one of the two, so together they cover every instance of the tree.
struct Expected {
    std::map<std::string, std::string> instance_of;  // instance id -> main id, for those that link
    std::set<std::string> frames;                    // instance ids that stay frames
};

// The rules applied to the JSON without the import's shortcuts.
Expected expected_links(const json& roots) {
    struct Layer {
        std::string type, main;
        std::vector<std::string> ancestors;  // nearest first
    };
    std::map<std::string, Layer> layers;
    std::vector<std::string> order;
    // The ancestors are passed by value: each layer adds its own id to its own copy, so siblings
    // don't see one another as ancestors. The layer is stored before that id is added and is not
    // its own ancestor.
    std::function<void(const json&, std::vector<std::string>)> visit = [&](const json& n,
                                                                           std::vector<std::string> up) {
        const std::string id = n["id"];
        Layer l{n["type"], n.value("componentId", ""), up};
        if (!layers.contains(id)) layers.emplace(id, l);
        order.push_back(id);
        up.insert(up.begin(), id);
        for (const json& c : n["children"])
            visit(c, up);
    };
    for (const json& r : roots)
        visit(r, {});
    auto is_component = [&](const std::string& id) {
        auto it = layers.find(id);
        return it != layers.end() && it->second.type == "COMPONENT";
    };
    struct Candidate {
        std::string id, main, enclosing;
    };
    std::vector<Candidate> candidates;
    Expected out;
    for (const std::string& id : order) {
        const Layer& l = layers.at(id);
        if (l.type != "INSTANCE") continue;
        // The main is looked for among all ancestors, not just the nearest component. With C0
        // holding C1 and C1 holding an instance of C0, the enclosing component is C1, yet the
        // instance sits inside its main and stays a frame.
        bool inside_main = false;
        std::string enclosing;
        for (const std::string& a : l.ancestors) {
            inside_main = inside_main || a == l.main;
            if (enclosing.empty() && is_component(a)) enclosing = a;
        }
        if (!is_component(l.main) || inside_main) {
            out.frames.insert(id);
            continue;
        }
        candidates.push_back({id, l.main, enclosing});
    }
    // An edge runs from a component to the main of an instance whose nearest component it is.
    // Edges of all candidates go in before any is judged, so the result doesn't depend on the
    // order of the layers.
    std::multimap<std::string, std::string> edges;
    for (const Candidate& c : candidates)
        if (!c.enclosing.empty()) edges.emplace(c.enclosing, c.main);
    // Each component is queued once, so the search ends even when the edges form a ring.
    auto reaches = [&](const std::string& from, const std::string& to) {
        std::set<std::string> seen{from};
        std::vector<std::string> work{from};
        while (!work.empty()) {
            const std::string at = work.back();
            work.pop_back();
            if (at == to) return true;
            for (auto [e, end] = edges.equal_range(at); e != end; ++e)
                if (seen.insert(e->second).second) work.push_back(e->second);
        }
        return false;
    };
    for (const Candidate& c : candidates) {
        // Linking is refused when the main leads back to the enclosing component. If C0 holds an
        // instance of C1 and C1 holds one of C0, each edge closes the ring and both instances stay
        // frames. An instance outside any component can't close one and links.
        if (!c.enclosing.empty() && reaches(c.main, c.enclosing))
            out.frames.insert(c.id);
        else
            out.instance_of.emplace(c.id, c.main);
    }
    return out;
}

// The seed is fixed and std::mt19937 gives the same numbers everywhere, so the round printed by a
// failure can be run again.
TEST(RestInstanceLinks, RandomNestingsLinkAsTheRulesSay) {
    std::mt19937 rng(64);
    for (int round = 0; round < 200; ++round) {
        Generated g;
        for (int i = 0; i < 6; ++i)
            g.layers.push_back(random_layer(rng, g, 0));
        const json tree = testing::page_of(g.layers);
        const Expected expected = expected_links(g.layers);
        auto r = import_rest_api_json(tree, nullptr, {});
        ASSERT_TRUE(r);
        const model::Document& doc = r->document;
        // Imported nodes have ids of their own, so names lead back to the JSON. A layer the import
        // lost makes the at() calls below throw, which fails the test.
        std::map<std::string, model::NodeId> by_name;
        for (const auto& [id, node] : doc.nodes)
            by_name.emplace(node.name, id);
        for (const auto& [rest_id, main] : expected.instance_of) {
            const model::Node* n = doc.nodes.find(by_name.at(rest_id));
            const auto* instance = std::get_if<model::Instance>(&n->kind);
            ASSERT_NE(instance, nullptr) << "round " << round << ", " << rest_id;
            EXPECT_EQ(instance->component, by_name.at(main)) << "round " << round << ", " << rest_id;
            EXPECT_EQ(n->source, by_name.at(main));
            ASSERT_TRUE(instance->props.contains("Label"));
            EXPECT_EQ(instance->props.at("Label"), model::PropValue(json(rest_id)));
            EXPECT_TRUE(n->overrides->contains("opacity")) << "round " << round << ", " << rest_id;
        }
        for (const std::string& rest_id : expected.frames) {
            const model::Node* n = doc.nodes.find(by_name.at(rest_id));
            EXPECT_TRUE(model::is_kind<model::Frame>(n->kind)) << "round " << round << ", " << rest_id;
            // The JSON gave this instance an "opacity" override too; staying a frame, it must not
            // keep it.
            EXPECT_TRUE(n->overrides->empty());
        }
    }
}

}  // namespace
}  // namespace brendosta::format::rest

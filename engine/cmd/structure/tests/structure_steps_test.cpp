#include "engine/cmd/structure/structure_steps.h"

#include <gtest/gtest.h>

#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Layers under a page, a rotated frame and a group; the target is a second frame.
struct Tree {
    model::Document doc = model::new_document("Doc");
    NodeId page = model::add_page(doc, "Page 1");
    NodeId rotated = *model::add_new_node(doc, page, model::Frame{}, "R", 50, 50, 100, 100);
    NodeId target = *model::add_new_node(doc, page, model::Frame{}, "T", 300, 0, 100, 100);
    std::vector<NodeId> layers;
    Tree() {
        model::node_mut(doc, rotated)->transform = geom::Affine{0, 1, -1, 0, 50, 50};
        layers.push_back(*model::add_new_node(doc, page, model::Rectangle{}, "a", 0, 0, 10, 10));
        layers.push_back(*model::add_new_node(doc, rotated, model::Rectangle{}, "b", 10, 20, 10, 10));
        layers.push_back(*model::add_new_node(doc, rotated, model::Rectangle{}, "c", 30, 20, 10, 10));
        layers.push_back(*model::add_new_node(doc, target, model::Rectangle{}, "d", 5, 5, 10, 10));
    }
};

// The same moves made one at a time by the tree's own move.
model::Document moved_one_by_one(Tree t, const std::vector<NodeId>& ids, std::optional<std::size_t> index) {
    for (std::size_t i = 0; i < ids.size(); ++i)
        (void)model::move_node(t.doc, ids[i], t.target, index ? std::optional(*index + i) : std::nullopt);
    return t.doc;
}

TEST(MoveLayersInto, MatchesOneMoveAtATime) {
    const Tree base;
    const NodeId a = base.layers[0], b = base.layers[1], c = base.layers[2], d = base.layers[3];
    const std::vector<std::pair<std::vector<NodeId>, std::optional<std::size_t>>> cases = {
        {{a, b, c}, std::nullopt},         // from two parents to the end
        {{b, a, b}, std::nullopt},         // a repeat ends where its last move puts it
        {{a, c}, 0},                       // at a position
        {{d, a}, std::nullopt},            // one already in the target
        {{a, d}, 0},                       // one already in the target, at a position
        {{a, base.target}, std::nullopt},  // the target itself: the tree's refusal
    };
    for (const auto& [ids, index] : cases) {
        Tree t = base;
        const model::Document expected = moved_one_by_one(base, ids, index);
        auto r = move_layers_into(t.doc, ids, t.target, index);
        if (std::find(ids.begin(), ids.end(), t.target) != ids.end()) {
            EXPECT_FALSE(r);
            continue;
        }
        ASSERT_TRUE(r) << r.error().text();
        EXPECT_EQ(model::node_by_id(t.doc, t.target)->children,
                  model::node_by_id(expected, t.target)->children);
        for (NodeId id : base.layers) {
            auto got = model::node_by_id(t.doc, id);
            auto want = model::node_by_id(expected, id);
            EXPECT_EQ(got->parent, want->parent) << id;
            EXPECT_EQ(got->transform, want->transform) << id;
        }
        EXPECT_EQ(model::node_by_id(t.doc, t.rotated)->children,
                  model::node_by_id(expected, t.rotated)->children);
        EXPECT_EQ(model::node_by_id(t.doc, t.page)->children, model::node_by_id(expected, t.page)->children);
    }
}

}  // namespace
}  // namespace brendosta::engine

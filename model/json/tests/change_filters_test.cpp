// The change model's small routines over layer ids and operations.

#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "model/document.h"
#include "model/json/change_filters.h"

namespace brendosta::model::json {
namespace {

Document tree_doc() {
    // 1 is a page, 5 a frame on it, 9 a rectangle in 5, 7 a frame on the page, 12 a text in 7.
    Document doc;
    auto add = [&](NodeId id, NodeKind kind, std::optional<NodeId> parent) {
        Node n = new_node(id, std::move(kind), "n", 1, 1);
        n.parent = parent;
        doc.nodes.insert_or_assign(id, std::make_shared<const Node>(std::move(n)));
    };
    add(1, Page{}, std::nullopt);
    add(5, Frame{}, 1);
    add(9, Rectangle{}, 5);
    add(7, Frame{}, 1);
    add(12, Rectangle{}, 7);
    add(30, Page{}, std::nullopt);
    return doc;
}

template <class Seq>
std::vector<NodeId> drain(Seq seq) {
    std::vector<NodeId> out;
    while (auto id = seq.next())
        out.push_back(*id);
    return out;
}

TEST(ChangeFilters, IdsWithParentOutside) {
    const Document doc = tree_doc();
    const std::set<NodeId> set{1, 5, 9, 12};
    EXPECT_EQ(drain(ids_with_parent_outside(set, doc, set)), (std::vector<NodeId>{1, 12}));
    // Only the direct parent counts: 9's grandparent 1 is in the set, its parent 5 is not.
    const std::set<NodeId> grand{1, 9};
    EXPECT_EQ(drain(ids_with_parent_outside(grand, doc, grand)), (std::vector<NodeId>{1, 9}));
    // Missing layers are never yielded; with nothing excluded every existing id is, in input order and
    // each time it comes.
    const std::vector<NodeId> input{12, 99, 5, 12};
    EXPECT_EQ(drain(ids_with_parent_outside(input, doc, {})), (std::vector<NodeId>{12, 5, 12}));
    // A page is yielded whatever the set holds.
    EXPECT_EQ(drain(ids_with_parent_outside(std::vector<NodeId>{30}, doc, {30, 1})),
              (std::vector<NodeId>{30}));
    EXPECT_TRUE(drain(ids_with_parent_outside(std::vector<NodeId>{1, 5}, Document{}, {})).empty());
    EXPECT_TRUE(drain(ids_with_parent_outside(std::vector<NodeId>{}, doc, {})).empty());
}

TEST(ChangeFilters, ParentlessNodes) {
    std::set<NodeId> ids{1, 400};
    add_parentless_nodes(tree_doc().nodes, ids);
    EXPECT_EQ(ids, (std::set<NodeId>{1, 30, 400}));
}

// Stand-ins for the change model's operations: a set of one property, and another kind.
struct SetOp {
    NodeId id;
    NodeProp prop;
    int tag;
};
struct DeleteOp {
    NodeId id;
};
using Op = std::variant<SetOp, DeleteOp>;

std::optional<std::pair<NodeId, NodeProp>> set_key(const Op& op) {
    if (const auto* s = std::get_if<SetOp>(&op)) return std::pair{s->id, s->prop};
    return std::nullopt;
}

std::vector<int> tags(const std::vector<Op>& ops) {
    std::vector<int> out;
    for (const auto& op : ops)
        out.push_back(std::holds_alternative<SetOp>(op) ? std::get<SetOp>(op).tag : -1);
    return out;
}

TEST(ChangeFilters, DropShadowedSets) {
    std::vector<Op> ops{SetOp{7, NodeProp::fills, 1}, SetOp{7, NodeProp::strokes, 2}, DeleteOp{7},
                        SetOp{8, NodeProp::fills, 3}, SetOp{7, NodeProp::fills, 4}};
    auto kept = ops;
    drop_shadowed_sets(kept, {{7, NodeProp::fills}}, set_key);
    EXPECT_EQ(tags(kept), (std::vector<int>{2, -1, 3}));
    auto untouched = ops;
    drop_shadowed_sets(untouched, {}, set_key);
    EXPECT_EQ(tags(untouched), tags(ops));
    std::vector<Op> deletes{DeleteOp{1}, DeleteOp{7}};
    drop_shadowed_sets(deletes, {{7, NodeProp::fills}, {1, NodeProp::name}}, set_key);
    EXPECT_EQ(deletes.size(), 2u);
}

TEST(ChangeFilters, RefusalReason) {
    EXPECT_EQ(kNoClientIdsLeft, "no client ids left in this session");
    EXPECT_EQ(kNoClientIdsLeft.size(), 34u);
}

}  // namespace
}  // namespace brendosta::model::json

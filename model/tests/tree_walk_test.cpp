/*
 * Checks the walks over a document's node tree, downwards, upwards and by page, on sound trees and
 * on damaged ones with cycles or dangling ids. The cases build a document with put, call a query
 * on it and compare the ids in exact order, so the order of a result is part of what is tested.
 * The later cases cover inherited modes, the difference between two documents, and a document
 * rebuilt from a stored subtree after the live one has moved on.
 */
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "model/document.h"
#include "model/tree.h"

namespace brendosta::model {
namespace {

using Ids = std::vector<NodeId>;

// Stores a record as a reader would, without checks.
void put(Document& doc, NodeId id, NodeKind kind, std::optional<NodeId> parent, Ids children = {},
         std::string name = "") {
    Node n = new_node(id, std::move(kind), std::move(name), 1, 1);
    // The parent and the child list are stored as given and the other node is not touched, so a
    // test has to state a link on both sides. Stating one side only, or an absent id, is how the
    // damaged trees are made.
    n.parent = parent;
    n.children = std::move(children);
    doc.nodes.insert_or_assign(id, std::make_shared<Node>(std::move(n)));
}

// Page 1 ─ 2 Frame ─ 3 Frame ─ 4 Rectangle
//        └ 5 Rectangle                (2 also lists a missing 9)
Document sample() {
    Document doc = new_document("f");
    put(doc, 1, Page{}, {}, {2, 5});
    put(doc, 2, Frame{}, 1, {3, 9});
    put(doc, 3, Frame{}, 2, {4});
    put(doc, 4, Rectangle{}, 3);
    put(doc, 5, Rectangle{}, 1);
    doc.pages = {1};
    return doc;
}

TEST(TreeWalk, DescendantsInPreOrder) {
    const Document doc = sample();
    EXPECT_EQ(node_and_descendants(doc, 1), (Ids{1, 2, 3, 4, 5}));
    EXPECT_EQ(node_and_descendants(doc, 3), (Ids{3, 4}));
    EXPECT_EQ(node_and_descendants(doc, 42), Ids{});
}

TEST(TreeWalk, DescendantsOfACycleStopAtTheBound) {
    Document doc = new_document("f");
    put(doc, 1, Group{}, 2, {2});
    put(doc, 2, Group{}, 1, {1});
    // Nodes 1 and 2 list each other, so only the bound ends this walk. The list comes back one id
    // longer than the bound.
    EXPECT_EQ(node_and_descendants(doc, 1).size(), kMaxSubtreeIds + 1);
}

TEST(TreeWalk, Ancestors) {
    const Document doc = sample();
    EXPECT_EQ(ancestor_ids(doc, 4), (Ids{3, 2, 1}));
    EXPECT_EQ(ancestor_ids(doc, 1), Ids{});
    EXPECT_EQ(ancestor_ids(doc, 42), Ids{});

    Document broken = sample();
    put(broken, 6, Rectangle{}, 77);
    EXPECT_EQ(ancestor_ids(broken, 6), (Ids{77}));  // the missing ancestor is listed and ends the walk

    Document cycle = new_document("f");
    put(cycle, 1, Group{}, 2, {2});
    put(cycle, 2, Group{}, 1, {1});
    // Going up, the list stops at exactly the bound, without the extra id of the downward walk.
    EXPECT_EQ(ancestor_ids(cycle, 1).size(), kMaxAncestors);
    EXPECT_FALSE(page_of_node(cycle, 1));
    // The possible ancestor comes first and the node second. Id 3 is nowhere in the cycle, so the
    // search has to give up rather than circle for ever.
    EXPECT_FALSE(is_same_or_ancestor(cycle, 3, 1));
    EXPECT_TRUE(is_same_or_ancestor(cycle, 2, 1));
}

TEST(TreeWalk, PositionPageAndAncestry) {
    const Document doc = sample();
    // Positions count from zero: the page lists {2, 5}, so 5 is at 1.
    EXPECT_EQ(index_in_parent(doc, 5), 1u);
    EXPECT_EQ(index_in_parent(doc, 1), std::nullopt);
    EXPECT_EQ(page_of_node(doc, 4), 1u);
    EXPECT_EQ(page_of_node(doc, 1), 1u);
    EXPECT_TRUE(is_same_or_ancestor(doc, 2, 4));
    EXPECT_TRUE(is_same_or_ancestor(doc, 4, 4));
    EXPECT_FALSE(is_same_or_ancestor(doc, 5, 4));

    Document detached = sample();
    put(detached, 6, Frame{}, {});
    put(detached, 7, Rectangle{}, 6);
    // The chain of 7 ends at frame 6, which has no parent and is not a page.
    EXPECT_FALSE(page_of_node(detached, 7));
    EXPECT_EQ(index_in_parent(detached, 7), std::nullopt);  // its parent does not list it
}

TEST(TreeWalk, NestedSectionsAreBounded) {
    Document doc = new_document("f");
    put(doc, 1, Page{}, {}, {2, 3});
    put(doc, 2, Section{}, 1, {4, 5});
    put(doc, 3, Frame{}, 1, {6});
    put(doc, 4, Section{}, 2);
    put(doc, 5, Frame{}, 2, {7});
    put(doc, 6, Section{}, 3);
    put(doc, 7, Section{}, 5);
    // Section 7 sits in frame 5 and section 6 in frame 3, and a frame ends the search even when it
    // is itself inside a section. The start is not part of the result.
    EXPECT_EQ(nested_sections(doc, 1), (Ids{2, 4}));  // only through sections

    // A chain of 70 sections: 64 levels below the start.
    Document deep = new_document("f");
    put(deep, 1, Page{}, {}, {2});
    for (NodeId id = 2; id <= 71; ++id)
        put(deep, id, Section{}, id - 1, id < 71 ? Ids{id + 1} : Ids{});
    // The sections have ids 2 to 71, so the six deepest are left out.
    EXPECT_EQ(nested_sections(deep, 1).size(), 64u);

    // A section listing itself twice would double at every level; the walk stays bounded.
    Document loop = new_document("f");
    put(loop, 1, Section{}, {}, {1, 1});
    // The limit of 64 levels would not help here, since two entries per level grow to 2^64; the
    // bound on the number of ids has to end the walk.
    EXPECT_EQ(nested_sections(loop, 1).size(), kMaxSubtreeIds + 1);
}

TEST(TreeWalk, NodesMatchingName) {
    Document doc = new_document("f");
    put(doc, 1, Page{}, {}, {2, 3}, "ÉCRAN page");
    put(doc, 2, Frame{}, 1, {}, "Écran principal");
    put(doc, 3, Frame{}, 1, {}, "Menu");
    put(doc, 4, Page{}, {}, {5}, "Other");
    put(doc, 5, Frame{}, 4, {}, "petit écran");
    doc.pages = {1, 4};
    // Case is ignored for accented letters too. Page 1 also contains the word but is not returned,
    // and an empty text matches the three frames and neither page.
    EXPECT_EQ(nodes_matching_name(doc, "ÉCRAN"), (Ids{2, 5}));
    EXPECT_EQ(nodes_matching_name(doc, "écran", NodeId{4}), (Ids{5}));
    EXPECT_EQ(nodes_matching_name(doc, ""), (Ids{2, 3, 5}));
}

TEST(TreeWalk, NextNumberedName) {
    Document doc = new_document("f");
    EXPECT_EQ(next_numbered_name(doc, "Frame"), "Frame 1");
    put(doc, 1, Frame{}, {}, {}, "Frame 2");
    put(doc, 2, Frame{}, {}, {}, "Frame 7");
    put(doc, 3, Frame{}, {}, {}, "Frame x");
    put(doc, 4, Frame{}, {}, {}, "Frame -9");
    put(doc, 5, Frame{}, {}, {}, "Frame +8");
    put(doc, 6, Frame{}, {}, {}, "Frame 99999999999999999999");
    // The sign in "+8" is accepted, so the highest number is 8 and the next is 9. "x" and "-9" do
    // not count, nor does the twenty-digit number, which does not fit in 64 bits.
    EXPECT_EQ(next_numbered_name(doc, "Frame"), "Frame 9");
    put(doc, 7, Frame{}, {}, {}, "Frame 18446744073709551615");
    put(doc, 8, Frame{}, {}, {}, "Frame 1");
    // One more than the largest 64-bit number would wrap round, so the smallest free number is
    // taken instead: 1 and 2 are in use, which gives 3.
    EXPECT_EQ(next_numbered_name(doc, "Frame"), "Frame 3");
}

TEST(TreeWalk, InheritedModes) {
    Document doc = new_document("f");
    put(doc, 1, Page{}, {}, {2, 10});
    put(doc, 10, Component{}, 1);
    put(doc, 2, Instance{10, {}}, 1, {3});
    put(doc, 3, Frame{}, 2, {4});
    put(doc, 4, Instance{10, {}}, 3);
    *doc.nodes.mutate(10)->var_modes = {{"c1", "component"}, {"c2", "component"}};
    *doc.nodes.mutate(1)->var_modes = {{"c1", "page"}, {"c3", "page"}};
    *doc.nodes.mutate(2)->var_modes = {{"c2", "instance"}};
    *doc.nodes.mutate(3)->var_modes = {{"c3", "frame"}};
    *doc.nodes.mutate(4)->var_modes = {{"c1", "own"}};

    // Page, then the instance's component under the instance's own choice, then the frame; last the
    // node's own component.
    EXPECT_EQ(inherited_modes(doc, 4),
              (ChosenModes{{"c1", "component"}, {"c2", "component"}, {"c3", "frame"}}));
    EXPECT_EQ(modes_at_node(doc, 4), (ChosenModes{{"c1", "own"}, {"c2", "component"}, {"c3", "frame"}}));
    // The node's own choice is left out: frame 3 sets c3 to "frame", yet the page's value is what
    // it inherits.
    EXPECT_EQ(inherited_modes(doc, 3),
              (ChosenModes{{"c1", "component"}, {"c2", "instance"}, {"c3", "page"}}));
    EXPECT_EQ(inherited_modes(doc, 42), ChosenModes{});
}

TEST(TreeWalk, DiffStopsPastTheLimit) {
    Document doc = sample();
    // The copy must keep its old records while doc is changed. If the renames reached it, only the
    // erased node 5 would differ.
    const Document before = doc;
    for (NodeId id : {2, 3, 4})
        doc.nodes.mutate(id)->name = "x";
    doc.nodes.erase(5);
    EXPECT_EQ(diff_node_ids(doc, before, 4), (Ids{2, 3, 4, 5}));
    EXPECT_EQ(diff_node_ids(before, doc, 4), (Ids{2, 3, 4, 5}));
    // Four nodes differ. Past the limit there is no result at all, not a shortened list.
    EXPECT_EQ(diff_node_ids(doc, before, 3), std::nullopt);
}

TEST(TreeSnapshot, SubtreeSnapshotAndTheDocumentShowingIt) {
    Document doc = sample();
    auto snap = subtree_snapshot(doc, 2);
    ASSERT_TRUE(snap);
    // Nodes 2, 3 and 4; the missing child 9 is skipped.
    ASSERT_EQ(snap->size(), 3u);
    EXPECT_EQ((*snap)[0], doc.nodes.get(2));  // shared records, not copies
    EXPECT_FALSE(subtree_snapshot(doc, 42));

    DevSnapshot stored;
    stored.nodes = *snap;
    doc.dev_snapshots.insert_or_assign(2, std::make_shared<DevSnapshot>(stored));

    // Since then: 4 deleted, 8 added under 3, 2 renamed.
    ASSERT_TRUE(delete_node(doc, 4));
    ASSERT_TRUE(insert_node(doc, new_node(8, Rectangle{}, "new", 1, 1), 3));
    node_mut(doc, 2)->name = "renamed";

    auto shown = doc_with_dev_snapshot(doc, 2);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->nodes.find(2)->name, "");
    EXPECT_TRUE(shown->nodes.contains(4));
    // The subtree is replaced as a whole: 4 comes back and 8, unknown to the snapshot, goes.
    EXPECT_FALSE(shown->nodes.contains(8));
    EXPECT_EQ(shown->nodes.find(2)->parent, 1u);
    EXPECT_TRUE(shown->dev_snapshots.empty());
    EXPECT_TRUE(shown->touched.empty());
    EXPECT_EQ(doc.nodes.find(2)->name, "renamed");  // the document itself is unchanged

    EXPECT_FALSE(doc_with_dev_snapshot(doc, 3));
    doc.dev_snapshots.insert_or_assign(3, std::make_shared<DevSnapshot>(stored));  // starts with another node
    EXPECT_FALSE(doc_with_dev_snapshot(doc, 3));
}

}  // namespace
}  // namespace brendosta::model

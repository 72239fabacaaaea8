/*
 * Exercises merging two edited copies of one base document. The tests edit a branch and a main
 * copy, diff both against the base, and apply one side's operations to the other side's document.
 * Changes that can't be combined become conflicts, named by a text such as "4/fills", and applying
 * fails until a side is chosen for each. Several tests apply the changes in both directions,
 * because the same choices should lead to the same result either way.
 */
#include "collab/branch_merge.h"

#include <gtest/gtest.h>

#include "json/value.h"
#include "model/tests/tree_fixture.h"
#include "model/tree.h"

namespace brendosta::collab {
namespace {

using model::Document;

// The paints differ in their red value alone, so a test can tell from that number which side a
// list element came from.
model::Paint paint(float r) {
    return model::paint_solid(model::Color{r, 0, 0, 1});
}

// The base document with its two copies. The expected conflict names contain the literal ids noted
// beside the nodes, so the order of the adds matters.
struct Three {
    model::PageFixture f;
    NodeId frame = 0, inner = 0, rect = 0, free = 0;
    Document branch, main;
    Three() {
        frame = f.add(f.page, model::Frame{}, 0, 0, 100, 100);   // 2
        inner = f.add(frame, model::Rectangle{}, 0, 0, 10, 10);  // 3
        rect = f.add(f.page, model::Rectangle{}, 0, 0, 10, 10);  // 4
        free = f.add(f.page, model::Rectangle{}, 0, 0, 10, 10);  // 5
        f.at(rect).fills = {paint(0.1f), paint(0.2f)};
        // Copied after the base is complete; a later edit to the base would look like a change
        // made by both sides.
        branch = f.doc;
        main = f.doc;
    }
    // Compares the copies as they are at the time of the call, so edits must come first. A failed
    // diff is reported as a test failure and yields an empty result.
    ThreeWayDiff diff() {
        auto d = three_way_diff(f.doc, branch, main);
        EXPECT_TRUE(d) << fmt_collab_error(d.error());
        return d ? std::move(*d) : ThreeWayDiff{};
    }
};

// Keeps the order of the conflicts, so comparing the result checks their order as well.
std::vector<std::string> conflict_keys(const ThreeWayDiff& d) {
    std::vector<std::string> out;
    for (const Conflict& c : d.conflicts)
        out.push_back(model::json::entry_key_text(c.key));
    return out;
}

TEST(BranchMerge, ListEditsOnBothSidesMerge) {
    Three t;
    model::node_mut(t.branch, t.rect)->fills[0] = paint(0.5f);
    model::node_mut(t.main, t.rect)->fills[1] = paint(0.6f);
    ThreeWayDiff d = t.diff();
    EXPECT_TRUE(d.conflicts.empty());
    // The side names whose operations are applied, and the document passed is the other side's. No
    // choices are needed without conflicts.
    auto merged = apply_side_changes(d, t.main, MergeSide::Branch, {});
    ASSERT_TRUE(merged) << fmt_collab_error(merged.error());
    EXPECT_EQ(merged->doc.nodes.find(t.rect)->fills, (std::vector<model::Paint>{paint(0.5f), paint(0.6f)}));
    // The opposite direction: the branch takes over main's change and must end with the same list.
    auto updated = apply_side_changes(d, t.branch, MergeSide::Main, {});
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->doc.nodes.find(t.rect)->fills, merged->doc.nodes.find(t.rect)->fills);
}

TEST(BranchMerge, MergingJsonLists) {
    const Json A("A"), B("B"), C("C"), D("D"), A2("A2"), A3("A3");
    using L = std::vector<Json>;
    struct Row {
        const char* what;
        L branch, main;
        std::optional<L> want;
    };
    // The base list is A, B throughout. Changes at different positions combine, and an equal
    // change or append on both sides counts once. A removal, or different values for the same
    // place, gives no merged list.
    const Row rows[] = {
        {"both changed other elements", {A2, B}, {A, D}, L{A2, D}},
        {"both appended the same", {A, B, C}, {A, B, C}, L{A, B, C}},
        {"appended differently", {A, B, C}, {A, B, D}, std::nullopt},
        {"one side removed", {A}, {A, B}, std::nullopt},
        {"one element changed two ways", {A2, B}, {A3, B}, std::nullopt},
        {"one element changed the same way", {A2, B}, {A2, B}, L{A2, B}},
        {"only main appended", {A2, B}, {A, B, C}, L{A2, B, C}},
    };
    for (const Row& r : rows) {
        auto got = merge_json_lists({A, B}, r.branch, r.main);
        ASSERT_EQ(got.has_value(), r.want.has_value()) << r.what;
        if (got) {
            EXPECT_EQ(*got, *r.want) << r.what;
        }
    }
    // The branch's 1.0 counts as a change from the integer 1. Main changes the same element to 2,
    // so the two sides clash; were 1 and 1.0 equal, the merge would give 2.
    EXPECT_FALSE(merge_json_lists({json::json_uint(1)}, {json::json_f64(1.0)}, {json::json_int(2)}));
}

TEST(BranchMerge, WhatIsNoConflict) {
    Three t;
    // Both sides make the same rename and the same deletion, while the document name and current
    // page may differ without a conflict.
    for (Document* d : {&t.branch, &t.main}) {
        model::node_mut(*d, t.free)->name = "Same";
        ASSERT_TRUE(model::delete_node(*d, t.inner));
        d->name = d == &t.branch ? "Branch name" : "Main name";
        d->current_page = std::nullopt;
    }
    ThreeWayDiff d = t.diff();
    EXPECT_TRUE(d.conflicts.empty());
    // The branch's new document name must not travel with the merge, so no document-level
    // operation may appear.
    for (const ChangeOp& op : d.branch_ops)
        EXPECT_FALSE(std::holds_alternative<SetDocOp>(op));
}

TEST(BranchMerge, ConflictsByKey) {
    Three t;
    model::node_mut(t.branch, t.free)->name = "B";
    model::node_mut(t.main, t.free)->name = "M";
    // One side moves the rectangle into the frame and the other reorders it on the page. Both
    // change its placement, so they meet under "4/parent".
    ASSERT_TRUE(model::move_node_for_op(t.branch, t.rect, t.frame, 1));
    ASSERT_TRUE(model::reorder_in_parent(t.main, t.rect, 0));
    // Removing an element on one side while the other changes one can't be merged, hence the
    // conflict on the fills.
    model::node_mut(t.branch, t.rect)->fills.pop_back();
    model::node_mut(t.main, t.rect)->fills[0] = paint(0.9f);
    ThreeWayDiff d = t.diff();
    EXPECT_EQ(conflict_keys(d), (std::vector<std::string>{"4/parent", "4/fills", "5/name"}));
    // Without choices the merge is refused, and the message lists all three conflicts rather than
    // the first alone.
    auto r = apply_side_changes(d, t.main, MergeSide::Branch, {});
    ASSERT_FALSE(r);
    EXPECT_EQ(fmt_collab_error(r.error()), "unresolved conflicts: 4/parent, 4/fills, 5/name");
    auto theirs = apply_side_changes(
        d, t.main, MergeSide::Branch,
        resolve_from_table(
            {{"4/parent", MergeSide::Main}, {"4/fills", MergeSide::Main}, {"5/name", MergeSide::Branch}}));
    ASSERT_TRUE(theirs) << fmt_collab_error(theirs.error());
    EXPECT_EQ(theirs->doc.nodes.find(t.free)->name, "B");
    EXPECT_EQ(theirs->doc.nodes.find(t.rect)->parent, t.f.page);
    // Main's fills were chosen, so both paints remain although the branch had removed one.
    EXPECT_EQ(theirs->doc.nodes.find(t.rect)->fills.size(), 2u);
}

TEST(BranchMerge, DeletionAgainstAnEdit) {
    for (MergeSide choice : {MergeSide::Branch, MergeSide::Main}) {
        SCOPED_TRACE(merge_side_name(choice));
        Three t;
        ASSERT_TRUE(model::delete_node(t.main, t.frame));
        // The edit is to the child, yet the conflict is reported on the deleted frame as
        // "2/layer", since the child went with it.
        model::node_mut(t.branch, t.inner)->name = "Renamed";
        ThreeWayDiff d = t.diff();
        ASSERT_EQ(d.conflicts.size(), 1u);
        const Conflict& c = d.conflicts[0];
        EXPECT_EQ(model::json::entry_key_text(c.key), "2/layer");
        EXPECT_EQ(c.deleted_by, MergeSide::Main);
        ASSERT_EQ(c.branch.size(), 1u);
        // A conflict stores positions in the side's operation list, not the operations themselves.
        EXPECT_TRUE(std::holds_alternative<SetOp>(d.branch_ops[c.branch[0]]));

        auto merged =
            apply_side_changes(d, t.main, MergeSide::Branch, resolve_from_table({{"2/layer", choice}}));
        ASSERT_TRUE(merged) << fmt_collab_error(merged.error());
        // Choosing the branch brings back the frame, its renamed child and its old place; choosing
        // main gives up the rename.
        if (choice == MergeSide::Branch) {
            ASSERT_TRUE(model::contains_node(merged->doc, t.frame));
            EXPECT_EQ(merged->doc.nodes.find(t.inner)->name, "Renamed");
            EXPECT_EQ(merged->doc.nodes.find(t.f.page)->children,
                      (std::vector<NodeId>{t.frame, t.rect, t.free}));  // back in its place
        } else {
            EXPECT_FALSE(model::contains_node(merged->doc, t.frame));
            EXPECT_FALSE(model::contains_node(merged->doc, t.inner));
        }
        // Updating the branch from main with the same choice.
        auto updated =
            apply_side_changes(d, t.branch, MergeSide::Main, resolve_from_table({{"2/layer", choice}}));
        ASSERT_TRUE(updated);
        // The branch still has the frame, so here the choice decides whether main's deletion is
        // carried out.
        EXPECT_EQ(model::contains_node(updated->doc, t.frame), choice == MergeSide::Branch);
    }
}

TEST(BranchMerge, CreationsInsideADeletedFrameAreHits) {
    Three t;
    ASSERT_TRUE(model::delete_node(t.main, t.frame));
    // A new frame inside the deleted one, with a rectangle inside that, shows that nested
    // creations count too: two operations, one conflict.
    const NodeId a = *model::add_new_node(t.branch, t.frame, model::Frame{}, "a", 0, 0, 5, 5);
    model::add_new_node(t.branch, a, model::Rectangle{}, "b", 0, 0, 1, 1);
    // Moved out before the deletion on the deleting side: edits to it are no hits.
    Three u;
    // The order matters: moved to the page first, the rectangle survives the deletion, so the
    // branch's rename has a node to apply to.
    ASSERT_TRUE(model::move_node_for_op(u.main, u.inner, u.f.page, 0));
    ASSERT_TRUE(model::delete_node(u.main, u.frame));
    model::node_mut(u.branch, u.inner)->name = "x";

    ThreeWayDiff d = t.diff();
    ASSERT_EQ(d.conflicts.size(), 1u);
    EXPECT_EQ(d.conflicts[0].branch.size(), 2u);
    for (std::size_t i : d.conflicts[0].branch)
        EXPECT_TRUE(std::holds_alternative<CreateOp>(d.branch_ops[i]));
    EXPECT_TRUE(u.diff().conflicts.empty());
}

TEST(BranchMerge, PreviewAndSideOps) {
    Three t;
    model::node_mut(t.branch, t.free)->name = "B";
    model::node_mut(t.main, t.free)->name = "M";
    ThreeWayDiff d = t.diff();
    ASSERT_EQ(d.conflicts.size(), 1u);
    // Takes operation positions instead of choices, so a conflict can be shown before it is
    // resolved. Main itself keeps the name "M".
    const Document preview = preview_side_changes(d, t.main, MergeSide::Branch, d.conflicts[0].branch);
    EXPECT_EQ(preview.nodes.find(t.free)->name, "B");
    EXPECT_EQ(t.main.nodes.find(t.free)->name, "M");
    // Main has a single operation, so position 99 is out of range and is passed over.
    EXPECT_EQ(side_ops_at(d, MergeSide::Main, {0, 99}).size(), 1u);
    EXPECT_EQ(index_ops_by_key(d.branch_ops).size(), 1u);
}

}  // namespace
}  // namespace brendosta::collab

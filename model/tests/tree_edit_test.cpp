/*
 * Exercises edits of the node tree: inserting, moving, reordering, deleting and copying nodes, and
 * writing single records. The tests start from one small document, apply an edit, and read back
 * child lists, parents, transforms and references; an empty list from check_tree means the
 * structure is consistent. Edits that can be refused return a DocError, compared by value or by
 * text. Edits also record the ids they write in the document's touched set, so tests that compare
 * that set exactly clear it first.
 */
#include <vector>

#include <gtest/gtest.h>

#include "model/document.h"
#include "model/tree.h"

namespace brendosta::model {
namespace {

using Ids = std::vector<NodeId>;

// A page with a frame holding three rectangles.
struct Fixture {
    // Members are initialized in the order they are declared, and each one uses those above it, so
    // this order must stay: the page needs the document, the frame needs the page and the
    // rectangles need the frame.
    Document doc = new_document("f");
    NodeId page = add_page(doc, "Page 1");
    NodeId frame = *add_new_node(doc, page, Frame{}, "Frame", 100, 50, 200, 200);
    NodeId r1 = *add_new_node(doc, frame, Rectangle{}, "R1", 0, 0, 10, 10);
    NodeId r2 = *add_new_node(doc, frame, Rectangle{}, "R2", 0, 0, 10, 10);
    NodeId r3 = *add_new_node(doc, frame, Rectangle{}, "R3", 0, 0, 10, 10);

    // The id must name an existing node, since the lookup result is used unchecked. The reference
    // points into the document, so tests call this again after each edit.
    const ChildList& children(NodeId id) const { return doc.nodes.find(id)->children; }
};

std::string error_text(const DocError& e) {
    return e.text();
}

TEST(TreeInsert, IndexRules) {
    Fixture f;
    // Index 99 is past the three children, so the node goes last, at position 3. Index 0 then puts
    // 91 in front, and leaving the index out appends 92 after 90.
    ASSERT_TRUE(insert_node(f.doc, new_node(90, Rectangle{}, "end", 1, 1), f.frame, 99));
    ASSERT_TRUE(insert_node(f.doc, new_node(91, Rectangle{}, "first", 1, 1), f.frame, 0));
    ASSERT_TRUE(insert_node(f.doc, new_node(92, Rectangle{}, "append", 1, 1), f.frame));
    EXPECT_EQ(f.children(f.frame), (Ids{91, f.r1, f.r2, f.r3, 90, 92}));
    EXPECT_EQ(f.doc.nodes.find(90)->parent, f.frame);
    EXPECT_TRUE(f.doc.touched.contains(90));
    EXPECT_EQ(check_tree(f.doc), std::vector<std::string>{});
}

TEST(TreeInsert, Refusals) {
    Fixture f;
    // A copy to compare with after the three refusals: a failed insertion must leave every node as
    // it was.
    const Document before = f.doc;
    auto under_rect = insert_node(f.doc, new_node(90, Frame{}, "x", 1, 1), f.r1);
    ASSERT_FALSE(under_rect);
    EXPECT_EQ(error_text(under_rect.error()), std::to_string(f.r1) + " can't contain children");
    // An id already in use is refused instead of overwriting, so r2 keeps its name below.
    auto existing = insert_node(f.doc, new_node(f.r2, Frame{}, "dup", 1, 1), f.frame);
    ASSERT_FALSE(existing);
    EXPECT_EQ(error_text(existing.error()), "node " + std::to_string(f.r2) + " already exists");
    auto missing = insert_node(f.doc, new_node(90, Frame{}, "x", 1, 1), 777);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), (DocError{NoSuchNode{777}}));
    EXPECT_EQ(error_text(missing.error()), "no such node 777");
    EXPECT_TRUE(f.doc.nodes == before.nodes);
    EXPECT_EQ(f.doc.nodes.find(f.r2)->name, "R2");

    // The id of a failed add_new_node is used up.
    const NodeId next = f.doc.next_id;
    EXPECT_FALSE(add_new_node(f.doc, f.r1, Rectangle{}, "x", 0, 0, 1, 1));
    EXPECT_EQ(f.doc.next_id, next + 1);
}

TEST(TreeInsert, InsertPage) {
    Fixture f;
    Node page = new_node(40, Page{}, "Remote", 0, 0);
    // The page arrives claiming a parent and a child that belongs to the frame. insert_page drops
    // both; keeping them would leave r1 listed under two parents.
    page.parent = f.frame;
    page.children = {f.r1};
    ASSERT_TRUE(insert_page(f.doc, page));
    EXPECT_EQ(f.doc.pages.back(), 40u);
    EXPECT_FALSE(f.doc.nodes.find(40)->parent);
    EXPECT_TRUE(f.doc.nodes.find(40)->children.empty());
    // The counter moves past the inserted id, so a node created later can't be given 40 again.
    EXPECT_EQ(f.doc.next_id, 41u);
    EXPECT_EQ(error_text(insert_page(f.doc, new_node(41, Frame{}, "", 0, 0)).error()), "41 is not a page");
    EXPECT_EQ(error_text(insert_page(f.doc, new_node(40, Page{}, "", 0, 0)).error()),
              "node 40 already exists");
}

TEST(TreeMove, WithinTheSameParentCountsPositionsBeforeTheMove) {
    Fixture f;
    const NodeId r4 = *add_new_node(f.doc, f.frame, Rectangle{}, "R4", 0, 0, 1, 1);
    // Index 3 is the gap before r4 in the list as it stands with r1 still in it. Once r1 is taken
    // out that gap is at 2, which gives r2, r3, r1, r4.
    ASSERT_TRUE(move_node(f.doc, f.r1, f.frame, 3));
    EXPECT_EQ(f.children(f.frame), (Ids{f.r2, f.r3, f.r1, r4}));
    ASSERT_TRUE(move_node(f.doc, f.r1, f.frame, 0));
    EXPECT_EQ(f.children(f.frame), (Ids{f.r1, f.r2, f.r3, r4}));
    ASSERT_TRUE(move_node(f.doc, f.r1, f.frame));
    EXPECT_EQ(f.children(f.frame), (Ids{f.r2, f.r3, r4, f.r1}));
}

TEST(TreeMove, KeepsThePlaceOnThePage) {
    Fixture f;
    // The frame doubles its children while the group does not scale, so the factor of 2 must end
    // up in r1's own transform for it to look the same after the move.
    node_mut(f.doc, f.frame)->transform = geom::Affine{2, 0, 0, 2, 100, 50};
    node_mut(f.doc, f.r1)->transform = geom::Affine{1, 0, 0, 1, 10, 20};
    const NodeId group = *add_new_node(f.doc, f.page, Group{}, "G", 30, 40, 1, 1);
    ASSERT_TRUE(move_node(f.doc, f.r1, group));
    const Node& moved = *f.doc.nodes.find(f.r1);
    EXPECT_EQ(moved.parent, group);
    // Page placement (2·10 + 100, 2·20 + 50) = (120, 90), seen from the group at (30, 40).
    EXPECT_EQ(moved.transform, (geom::Affine{2, 0, 0, 2, 90, 50}));
    EXPECT_EQ(f.children(f.frame), (Ids{f.r2, f.r3}));
    EXPECT_EQ(f.children(group), (Ids{f.r1}));
    EXPECT_EQ(check_tree(f.doc), std::vector<std::string>{});

    // A singular parent leaves a non-finite transform for the engine's check to refuse.
    node_mut(f.doc, group)->transform = geom::Affine{0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(move_node(f.doc, f.r2, group));
    EXPECT_FALSE(std::isfinite(f.doc.nodes.find(f.r2)->transform.a));
}

TEST(TreeMove, Refusals) {
    Fixture f;
    const NodeId inner = *add_new_node(f.doc, f.frame, Frame{}, "Inner", 0, 0, 1, 1);
    // Inner is a child of the frame, so this move would cut both off from the page in a loop.
    auto cycle = move_node(f.doc, f.frame, inner);
    ASSERT_FALSE(cycle);
    EXPECT_EQ(error_text(cycle.error()), "moving " + std::to_string(f.frame) + " into " +
                                             std::to_string(inner) + " would create a cycle");
    EXPECT_FALSE(move_node(f.doc, f.frame, f.frame));

    const NodeId section = *add_new_node(f.doc, f.page, Section{}, "S", 0, 0, 1, 1);
    const NodeId other = *add_new_node(f.doc, f.page, Section{}, "S2", 0, 0, 1, 1);
    // A section is refused under a frame, but the same section may go into another section and
    // back onto the page.
    auto into_frame = move_node(f.doc, section, f.frame);
    ASSERT_FALSE(into_frame);
    EXPECT_EQ(error_text(into_frame.error()),
              "sections go on the page or in other sections, not in frames or groups");
    EXPECT_TRUE(move_node(f.doc, section, other));
    EXPECT_TRUE(move_node(f.doc, section, f.page));

    const NodeId page2 = add_page(f.doc, "Page 2");
    EXPECT_EQ(error_text(move_node(f.doc, page2, f.frame).error()), "pages can't be moved into nodes");
    // Whichever side is missing, the target or the moved node, the error names the missing id.
    EXPECT_EQ(move_node(f.doc, f.r1, 999).error(), (DocError{NoSuchNode{999}}));
    EXPECT_EQ(move_node(f.doc, 999, f.frame).error(), (DocError{NoSuchNode{999}}));
    EXPECT_EQ(move_node(f.doc, f.r1, f.r2).error(), (DocError{CannotContainChildren{f.r2}}));
}

TEST(TreeMove, ForOpKeepsTransformAndClampsIndex) {
    Fixture f;
    node_mut(f.doc, f.r1)->transform = geom::Affine{1, 0, 0, 1, 5, 5};
    const NodeId group = *add_new_node(f.doc, f.page, Group{}, "G", 30, 40, 1, 1);
    // Unlike move_node, this leaves the transform as it is, so r1 keeps 5, 5 although its new
    // parent sits at 30, 40. Index 50 is cut to the end of the empty list.
    ASSERT_TRUE(move_node_for_op(f.doc, f.r1, group, 50));
    EXPECT_EQ(f.doc.nodes.find(f.r1)->transform, (geom::Affine{1, 0, 0, 1, 5, 5}));
    EXPECT_EQ(f.children(group), (Ids{f.r1}));
    // Sections are not limited for received moves.
    const NodeId section = *add_new_node(f.doc, f.page, Section{}, "S", 0, 0, 1, 1);
    EXPECT_TRUE(move_node_for_op(f.doc, section, f.frame, 0));
    EXPECT_EQ(f.children(f.frame).front(), section);
    // The section was moved into the frame just above, and that is what makes this a cycle. The
    // limit on cycles and on moving pages holds here too, only the one on sections does not.
    EXPECT_EQ(move_node_for_op(f.doc, f.frame, section, 0).error(),
              (DocError{WouldCreateCycle{f.frame, section}}));
    EXPECT_EQ(error_text(move_node_for_op(f.doc, f.page, f.frame, 0).error()),
              "pages can't be moved into nodes");
}

TEST(TreeReorder, MovesWithinTheParent) {
    Fixture f;
    ASSERT_TRUE(reorder_in_parent(f.doc, f.r3, 0));
    EXPECT_EQ(f.children(f.frame), (Ids{f.r3, f.r1, f.r2}));
    // An index past the end means the last place.
    ASSERT_TRUE(reorder_in_parent(f.doc, f.r3, 10));
    EXPECT_EQ(f.children(f.frame), (Ids{f.r1, f.r2, f.r3}));
    // A page has no parent to be reordered in, so the call is refused.
    EXPECT_EQ(error_text(reorder_in_parent(f.doc, f.page, 0).error()), "page");
    EXPECT_EQ(reorder_in_parent(f.doc, 999, 0).error(), (DocError{NoSuchNode{999}}));
}

TEST(TreeDelete, RemovesTheSubtreeAndKeepsOnePage) {
    Fixture f;
    // Building the fixture has marked nodes already, and the exact comparison below needs an empty
    // set.
    f.doc.touched.clear();
    ASSERT_TRUE(delete_node(f.doc, f.frame));
    EXPECT_FALSE(f.doc.nodes.contains(f.frame));
    EXPECT_FALSE(f.doc.nodes.contains(f.r2));
    EXPECT_TRUE(f.children(f.page).empty());
    // The page is marked because its child list changed, and the removed ids are marked too,
    // although their nodes no longer exist.
    EXPECT_EQ(f.doc.touched.to_vector(), (Ids{f.page, f.frame, f.r1, f.r2, f.r3}));
    EXPECT_EQ(delete_node(f.doc, f.frame).error(), (DocError{NoSuchNode{f.frame}}));

    // The only page can't be deleted. With two more added, the deletion below goes through.
    EXPECT_EQ(error_text(delete_node(f.doc, f.page).error()), "a file needs at least one page");
    const NodeId page2 = add_page(f.doc, "Page 2");
    const NodeId page3 = add_page(f.doc, "Page 3");
    f.doc.current_page = page2;
    ASSERT_TRUE(delete_node(f.doc, page2));
    EXPECT_EQ(f.doc.pages, (Ids{f.page, page3}));
    // Deleting the current page must not leave current_page on a node that is gone, so it moves to
    // a remaining page, here the first.
    EXPECT_EQ(f.doc.current_page, f.page);
    EXPECT_EQ(check_tree(f.doc), std::vector<std::string>{});
}

// Builds an action of the given kind with only its destination set, so one line of test code can
// cover several kinds.
template <class A>
Action to(NodeId dest) {
    A a;
    a.dest = dest;
    return Action{a};
}

NodeId action_dest(const Action& a) {
    return std::visit(
        [](const auto& k) -> NodeId {
            // The check is made at compile time for each kind of action, so kinds without a dest
            // field still compile. They return 0, which stands for no destination.
            if constexpr (requires { k.dest; })
                return k.dest;
            else
                return 0;
        },
        a.kind);
}

TEST(TreeCopy, CopiesMapReferencesInsideTheCopy) {
    Fixture f;
    const NodeId component = *add_new_node(f.doc, f.frame, Component{}, "C", 0, 0, 10, 10);
    Node instance = new_node(80, Instance{component, {}}, "I", 10, 10);
    Interaction click;
    Conditional branch;
    branch.blocks.push_back(ConditionalBlock{{}, {to<Navigate>(f.r3)}});
    // Five kinds of action point at r1, inside the copied frame. The sixth points at the page,
    // outside it, and the last hides a reference to r3 inside a conditional block.
    click.actions = {to<Navigate>(f.r1), to<ScrollTo>(f.r1),   to<OpenOverlay>(f.r1), to<SwapOverlay>(f.r1),
                     to<ChangeTo>(f.r1), to<Navigate>(f.page), Action{branch}};
    instance.interactions = {click};
    PatternPaint pattern;
    pattern.source = f.r2;
    instance.fills = {Paint{pattern}};
    PatternPaint outside;
    // The stroke pattern refers to the page, outside the copy, while the fill pattern above refers
    // to r2 inside it, so both outcomes are checked for paints.
    outside.source = f.page;
    instance.strokes = {Paint{outside}};
    ASSERT_TRUE(insert_node(f.doc, instance, f.frame));

    auto copy = copy_subtree_into(f.doc, f.frame, f.page, 0);
    ASSERT_TRUE(copy);
    const Node& root = *f.doc.nodes.find(*copy);
    EXPECT_EQ(root.parent, f.page);
    EXPECT_EQ(f.children(f.page).front(), *copy);
    // The copies keep the order r1, r2, r3, component, instance, and the checks below rely on it:
    // children[0] is the copy of r1 and children[3] that of the component.
    ASSERT_EQ(root.children.size(), 5u);
    const Node& r1_copy = *f.doc.nodes.find(root.children[0]);
    EXPECT_EQ(r1_copy.name, "R1");
    EXPECT_EQ(r1_copy.parent, *copy);
    const Node& i_copy = *f.doc.nodes.find(root.children[4]);
    // The copied instance must belong to the copied component, not to the original one.
    EXPECT_EQ(std::get<Instance>(i_copy.kind).component, root.children[3]);
    const auto& actions = i_copy.interactions[0].actions;
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(action_dest(actions[i]), root.children[0]) << i;
    EXPECT_EQ(action_dest(actions[5]), f.page);  // outside the copy: unchanged
    EXPECT_EQ(action_dest(std::get<Conditional>(actions[6].kind).blocks[0].actions[0]), root.children[2]);
    EXPECT_EQ(paint_get<PatternPaint>(i_copy.fills[0].kind).source, root.children[1]);
    EXPECT_EQ(paint_get<PatternPaint>(i_copy.strokes[0].kind).source, f.page);
    // The original keeps its references.
    EXPECT_EQ(action_dest(f.doc.nodes.find(80)->interactions[0].actions[0]), f.r1);
    EXPECT_EQ(check_tree(f.doc), std::vector<std::string>{});

    EXPECT_EQ(copy_subtree_into(f.doc, 999, f.page).error(), (DocError{NoSuchNode{999}}));
}

TEST(TreeCopy, SeveralSubtreesShareOneIdMap) {
    Fixture f;
    const NodeId component = *add_new_node(f.doc, f.page, Component{}, "C", 0, 0, 10, 10);
    const NodeId instance = *add_new_node(f.doc, f.page, Instance{component, {}}, "I", 0, 0, 10, 10);
    // The component lies outside the instance's own subtree. Copied in two separate calls, the new
    // instance would still refer to the original; in one call both share the id map, so it refers
    // to the new component.
    auto roots = copy_subtrees_into(f.doc, {component, instance}, f.frame);
    ASSERT_TRUE(roots);
    ASSERT_EQ(roots->size(), 2u);
    EXPECT_EQ(std::get<Instance>(f.doc.nodes.find((*roots)[1])->kind).component, (*roots)[0]);
    EXPECT_EQ(f.children(f.frame), (Ids{f.r1, f.r2, f.r3, (*roots)[0], (*roots)[1]}));
}

TEST(TreeCopy, InsertSubtreeNeverReplacesANode) {
    Fixture f;
    std::vector<Node> nodes = {*copy_of_node(f.doc, f.r1)};
    const Document before = f.doc;
    // The map gives the copy an id that r2 already has. The insertion is refused and no node
    // changes.
    auto clash = insert_subtree(f.doc, nodes, IdMap{{f.r1, f.r2}}, f.r1, f.page);
    ASSERT_FALSE(clash);
    EXPECT_EQ(error_text(clash.error()), "node " + std::to_string(f.r2) + " already exists");
    EXPECT_TRUE(f.doc.nodes == before.nodes);
    // The root has an entry in the map but is not among the given nodes, so it counts as missing.
    // The next call fails the same way for a root that the list does not hold.
    EXPECT_EQ(insert_subtree(f.doc, {}, IdMap{{f.r1, 70}}, f.r1, f.page).error(),
              (DocError{NoSuchNode{f.r1}}));
    EXPECT_EQ(insert_subtree(f.doc, nodes, IdMap{{f.r1, 70}}, f.r2, f.page).error(),
              (DocError{NoSuchNode{f.r2}}));
    auto ok = insert_subtree(f.doc, nodes, IdMap{{f.r1, 70}}, f.r1, f.page);
    ASSERT_TRUE(ok);
    // Inserting under id 70 moves the counter to 71, as insert_page does for a page.
    EXPECT_EQ(f.doc.next_id, 71u);
}

TEST(TreeAccess, NodeMutCopiesOnlyTheRecordItWrites) {
    Fixture f;
    f.doc.touched.clear();
    // The copy shares its records with the document until one of them is written, and this is what
    // the checks below observe.
    const Document snapshot = f.doc;
    Node* n = node_mut(f.doc, f.r2);
    ASSERT_NE(n, nullptr);
    n->name = "renamed";
    EXPECT_EQ(snapshot.nodes.find(f.r2)->name, "R2");
    EXPECT_EQ(f.doc.nodes.get(f.r1), snapshot.nodes.get(f.r1));
    // The frame's record stays shared although its child was written: a write to a node copies
    // neither its parent nor its siblings.
    EXPECT_EQ(f.doc.nodes.get(f.frame), snapshot.nodes.get(f.frame));
    EXPECT_EQ(f.doc.touched.to_vector(), (Ids{f.r2}));
    EXPECT_EQ(diff_node_ids(f.doc, snapshot, 10), (Ids{f.r2}));
    EXPECT_EQ(diff_node_ids(f.doc, f.doc, 10), Ids{});

    // A write that leaves the node equal is no difference, boxed parts included.
    Node* same = node_mut(f.doc, f.r3);
    // Writing through the boxed parts gives r3 a record of its own, but with equal contents. The
    // comparison therefore has to look at values and not only at whether the record is shared.
    same->stroke->weight = snapshot.nodes.find(f.r3)->stroke->weight;
    same->plugin_data->clear();
    EXPECT_EQ(diff_node_ids(f.doc, snapshot, 10), (Ids{f.r2}));
    // The last argument limits how many differences may be reported. One difference is over a
    // limit of 0, and the answer is then nullopt, not a shortened list.
    EXPECT_EQ(diff_node_ids(f.doc, snapshot, 0), std::nullopt);
    EXPECT_EQ(node_mut_or_error(f.doc, 999).error(), (DocError{NoSuchNode{999}}));

    // Putting back the shared record restores sharing and clears the mark.
    EXPECT_TRUE(replace_node(f.doc, snapshot.nodes.get(f.r3), false));
    EXPECT_EQ(f.doc.nodes.get(f.r3), snapshot.nodes.get(f.r3));
    EXPECT_FALSE(f.doc.touched.contains(f.r3));
    EXPECT_FALSE(replace_node(f.doc, snapshot.nodes.get(f.r2), false));  // no longer equal
    EXPECT_TRUE(f.doc.touched.contains(f.r2));
    // With true the mark on r2 stays even though the record put back is the one already there.
    // With false, an equal record cleared the mark of r3 above.
    EXPECT_TRUE(replace_node(f.doc, f.doc.nodes.get(f.r2), true));
    EXPECT_TRUE(f.doc.touched.contains(f.r2));
}

}  // namespace
}  // namespace brendosta::model

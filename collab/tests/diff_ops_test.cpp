/*
 * Checks how the difference between a keyed document and an edited copy becomes change operations.
 * Most tests build a scene, edit a copy of its document and pass both to a helper that diffs them,
 * applies the result to the old document and compares every layer with the target. The returned
 * texts are then matched exactly, so a needless operation or an unexpected position key fails too.
 * The diff also hands back a new keyed base, which the repeated-insert test feeds into the next
 * round. The last tests push keys to their limits, where the whole list must be keyed again.
 */
#include "collab/diff_ops.h"

#include <functional>

#include <gtest/gtest.h>

#include "collab/apply_ops.h"
#include "json/print.h"
#include "model/tests/tree_fixture.h"
#include "model/tree.h"

namespace brendosta::collab {
namespace {

using model::Document;

// The expected texts contain literal ids and keys, so the order of the add calls is part of the
// tests: the rectangles get ids 3 to 7 and the group 8. In their lists the rectangles are keyed a0
// to a4, and the frame and group a0 and a1 on the page.
struct Scene {
    model::PageFixture f;
    NodeId frame = 0;
    std::vector<NodeId> kids;  // five rectangles in the frame
    NodeId group = 0;          // a group of three on the page
    KeyedDocument keyed;
    Scene() {
        frame = f.add(f.page, model::Frame{}, 0, 0, 100, 100);
        for (int i = 0; i < 5; ++i)
            kids.push_back(f.add(frame, model::Rectangle{}, i, 0, 10, 10));
        group = f.add(f.page, model::Group{}, 0, 0, 10, 10);
        for (int i = 0; i < 3; ++i)
            f.add(group, model::Ellipse{}, 0, 0, 5, 5);
        // Keys are given last, once every layer is in its list.
        keyed = assign_position_keys(f.doc);
    }
};

std::string op_text(const ChangeOp& op) {
    return json::json_to_compact_text(op_to_json(op));
}

// Diffs, checks that applying the ops strictly to the base reaches the target node for node, and gives
// the ops as texts.
std::vector<std::string> diff_and_apply(const KeyedDocument& base, const Document& target,
                                        KeyedDocument* new_base = nullptr) {
    auto d = diff_to_ops(base, target);
    // A failed diff comes back as a single text, so a comparison with expected operations fails
    // and shows the reason. new_base is left untouched then.
    if (!d) return {"error: " + fmt_collab_error(d.error())};
    KeyedDocument copy = base;
    // The false asks for strict application: an operation that doesn't fit the document is an
    // error.
    auto applied = apply_ops(copy, d->ops, false);
    EXPECT_TRUE(applied) << fmt_collab_error(applied.error());
    EXPECT_EQ(copy.doc.pages, target.pages);
    // Equal counts together with finding every target id below rule out leftover layers in the
    // copy.
    EXPECT_EQ(copy.doc.nodes.size(), target.nodes.size());
    for (auto it = target.nodes.begin(); it != target.nodes.end(); ++it) {
        const model::Node* got = copy.doc.nodes.find(it.key());
        EXPECT_NE(got, nullptr) << it.key();
        // EXPECT lets the function go on after a miss, so the pointer must be tested before it is
        // read.
        if (got != nullptr) {
            EXPECT_EQ(*got, it.value()) << "node " << it.key();
        }
    }
    std::vector<std::string> out;
    for (const auto& op : d->ops)
        out.push_back(op_text(op));
    if (new_base) *new_base = std::move(d->base);
    return out;
}

using Texts = std::vector<std::string>;

TEST(DiffOps, IdenticalGivesNothing) {
    Scene s;
    auto d = diff_to_ops(s.keyed, s.keyed.doc);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->ops.empty());
    // An unchanged document must keep its keys too, or later diffs would start from positions no
    // other peer has.
    EXPECT_TRUE(d->base.keys.same_as(s.keyed.keys));
}

TEST(DiffOps, EditsGiveExactOps) {
    struct Row {
        const char* what;
        std::function<void(Document&, const Scene&)> edit;
        Texts want;
    };
    // Each edit should cost as few operations as possible. Moving the first child to the end
    // changes only its own key, to a5 after a4. Deleting the group names the group alone, not its
    // three children. Moving into another parent takes two, the parent and then the position, here
    // a3 after the group's a0 to a2.
    const Row rows[] = {
        {"rename",
         [](Document& d, const Scene& s) { model::node_mut(d, s.kids[1])->name = "New"; },
         {R"({"set":{"id":4,"prop":"name","value":"New"}})"}},
        {"move first child to the end",
         [](Document& d, const Scene& s) { ASSERT_TRUE(model::reorder_in_parent(d, s.kids[0], 4)); },
         {R"({"set":{"id":3,"prop":"position","value":"a5"}})"}},
        {"reverse five",
         [](Document& d, const Scene& s) {
             // The new order by id is 7, 6, 5, 4, 3. Layer 3 stays at a0 and the others count down
             // from it, giving Zw, Zx, Zy, Zz, a0 from front to back; capital letters sort before
             // small ones.
             model::node_mut(d, s.frame)->children.assign(s.kids.rbegin(), s.kids.rend());
         },
         // Only the last child keeps its key; the others get keys before it, listed by id.
         {R"({"set":{"id":4,"prop":"position","value":"Zz"}})",
          R"({"set":{"id":5,"prop":"position","value":"Zy"}})",
          R"({"set":{"id":6,"prop":"position","value":"Zx"}})",
          R"({"set":{"id":7,"prop":"position","value":"Zw"}})"}},
        {"delete a group of three",
         [](Document& d, const Scene& s) { ASSERT_TRUE(model::delete_node(d, s.group)); },
         {R"({"delete":{"id":8}})"}},
        {"move into the group",
         [](Document& d, const Scene& s) { ASSERT_TRUE(model::move_node_for_op(d, s.kids[2], s.group, 3)); },
         {R"({"set":{"id":5,"prop":"parent","value":8}})",
          R"({"set":{"id":5,"prop":"position","value":"a3"}})"}},
    };
    for (const Row& r : rows) {
        Scene s;
        Document target = s.keyed.doc;
        r.edit(target, s);
        EXPECT_EQ(diff_and_apply(s.keyed, target), r.want) << r.what;
    }
}

TEST(DiffOps, NewFrameWithChildrenComesParentFirst) {
    Scene s;
    Document target = s.keyed.doc;
    // Children get smaller ids than their frame: creation order still follows depth.
    model::Node frame = model::new_node(100, model::Frame{}, "", 0, 0);
    // The layers are put in by hand so that the test can choose their ids. Both directions have to
    // be set, the parent on the child and the child in the parent's list.
    frame.parent = s.f.page;
    for (NodeId id : {90, 91, 92}) {
        model::Node child = model::new_node(id, model::Rectangle{}, "", 0, 0);
        child.parent = 100;
        frame.children.push_back(id);
        target.nodes.insert_or_assign(id, std::make_shared<model::Node>(std::move(child)));
    }
    // The frame is stored after the loop because this copies it, and its list of children must be
    // full by then.
    target.nodes.insert_or_assign(100, std::make_shared<model::Node>(frame));
    model::node_mut(target, s.f.page)->children.push_back(100);
    const Texts ops = diff_and_apply(s.keyed, target);
    ASSERT_EQ(ops.size(), 4u);
    // The frame comes first although its id is the largest, since a child can't be created under a
    // missing parent. Its key a2 follows the two layers already on the page.
    EXPECT_EQ(ops[0],
              R"({"create":{"id":100,"kind":{"type":"frame"},"parent":1,"position":"a2","props":[]}})");
    EXPECT_TRUE(ops[1].find(R"("id":90,)") != std::string::npos &&
                ops[1].find(R"("position":"a0")") != std::string::npos)
        << ops[1];
    EXPECT_TRUE(ops[3].find(R"("id":92,)") != std::string::npos &&
                ops[3].find(R"("position":"a2")") != std::string::npos)
        << ops[3];
}

TEST(DiffOps, CreateCarriesOnlyWhatDiffersFromAFreshLayer) {
    // Name, width and height differ from a fresh rectangle and become properties. The parent has
    // its own place in the operation and isn't repeated among them.
    model::Node n = model::new_node(5, model::Rectangle{}, "Box", 0, 0);
    n.parent = 1;
    n.width = 20;
    n.height = 10;
    auto op = create_op_for_node(n, "a0");
    ASSERT_TRUE(op);
    EXPECT_EQ(
        op_text(*op),
        R"({"create":{"id":5,"kind":{"type":"rectangle"},"parent":1,"position":"a0","props":[["name","Box"],["width",20.0],["height",10.0]]}})");

    // A parentless layer in no list is keyed "a0".
    Scene s;
    Document target = s.keyed.doc;
    // The layer is in the map but in no list of children, so there are no neighbours to take a key
    // from.
    target.nodes.insert_or_assign(
        200, std::make_shared<model::Node>(model::new_node(200, model::Frame{}, "", 0, 0)));
    auto d = diff_to_ops(s.keyed, target);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->ops.size(), 1u);
    EXPECT_EQ(std::get<CreateOp>(d->ops[0]).position, "a0");
}

// A guest pasting two layers after a sibling keyed "z" x 128 (a peer's valid key) got "invalid position
// key ..." and its live session ended; the list is spread afresh instead.
TEST(DiffOps, InsertsNextToAKeyAtTheEdgeRespreadTheList) {
    Scene s;
    KeyedDocument base = s.keyed;
    const auto& kids = base.doc.nodes.find(s.frame)->children;
    // No key of up to 128 letters and digits sorts after this one, so the new layers can't simply
    // be keyed behind it.
    base.set_key(kids.back(), std::string(128, 'z'));
    Document target = base.doc;
    // The five rectangles hold indexes 0 to 4, so 5 and 6 put both layers after the edge key.
    ASSERT_TRUE(model::insert_node(target, model::new_node(600, model::Rectangle{}, "", 1, 1), s.frame, 5));
    ASSERT_TRUE(model::insert_node(target, model::new_node(601, model::Rectangle{}, "", 1, 1), s.frame, 6));
    KeyedDocument new_base;
    const Texts ops = diff_and_apply(base, target, &new_base);
    ASSERT_FALSE(ops.empty());
    EXPECT_FALSE(ops.front().starts_with("error")) << ops.front();
    // The whole list is checked, because siblings that didn't move may get new keys as well.
    for (NodeId id : new_base.doc.nodes.find(s.frame)->children)
        EXPECT_TRUE(validate_position_key(*new_base.key_of(id))) << id;
}

TEST(DiffOps, RepeatedInsertsAtOneGapRespreadTheList) {
    Scene s;
    KeyedDocument base = s.keyed;
    NodeId next = 500;
    bool respread = false;
    // Inserting at index 1 each time lands between the first child and the previous insert, so the
    // gap keeps narrowing and the keys grow. The limit of 1000 ends the loop if the list is never
    // spread, and the last check then fails.
    for (int round = 0; round < 1000 && !respread; ++round) {
        Document target = base.doc;
        ASSERT_TRUE(
            model::insert_node(target, model::new_node(next++, model::Rectangle{}, "", 1, 1), s.frame, 1));
        KeyedDocument new_base;
        const Texts ops = diff_and_apply(base, target, &new_base);
        ASSERT_FALSE(ops.empty());
        // A plain insert is one create. More operations mean that siblings were given new keys.
        if (ops.size() > 1) {
            respread = true;
            // Fresh keys for the whole list, strictly increasing and short again.
            const auto& children = new_base.doc.nodes.find(s.frame)->children;
            // With no bound on either side, this gives the keys a new list of that size would get,
            // and the spread must match them one by one.
            auto spread = keys_between(std::nullopt, std::nullopt, children.size());
            ASSERT_TRUE(spread);
            for (std::size_t i = 0; i < children.size(); ++i)
                EXPECT_EQ(*new_base.key_of(children[i]), (*spread)[i]);
        } else {
            // The id was advanced when the layer was made, so next - 1 is the layer just inserted.
            EXPECT_LE(new_base.key_of(next - 1)->size(), kRespreadKeyLength);
        }
        // The next round must start from the keys this diff handed out, or the gap would never
        // narrow.
        base = std::move(new_base);
    }
    EXPECT_TRUE(respread);
}

}  // namespace
}  // namespace brendosta::collab

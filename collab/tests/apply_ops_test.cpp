/*
 * Exercises applying change operations to a keyed document, as strict batches, as lenient batches
 * and one at a time. Most tests start from a fresh fixture, apply operations and compare either
 * the returned text or the resulting tree. Strict runs report the error of an operation that can't
 * apply, while lenient runs count it as skipped and carry on. Sibling and page order follows from
 * the position keys, which compare as bytes, so "Zz" comes before "a0" because capitals precede
 * small letters.
 */
#include "collab/apply_ops.h"

#include <algorithm>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "json/value.h"
#include "model/json/node_kind_codec.h"
#include "model/json/style_codec.h"
#include "model/tests/tree_fixture.h"
#include "model/tree.h"

namespace brendosta::collab {
namespace {

using model::NodeKind;

Json kind_json(const NodeKind& k) {
    return model::json::node_kind_to_value(k);
}

// A page with one frame that holds two rectangles. Ids are handed out in order, so the page is 1,
// the frame 2 and the rectangles 3 and 4; tables below use these numbers directly. The keys are
// "a0" for the page, "a0" for the frame, and "a0" and "a1" for the rectangles. Adding a node to
// the constructor would shift the literal ids.
struct Fixture {
    model::PageFixture f;
    NodeId frame = 0;
    NodeId a = 0;
    NodeId b = 0;
    KeyedDocument keyed;
    Fixture() {
        frame = f.add(f.page, model::Frame{}, 0, 0, 100, 100);
        a = f.add(frame, model::Rectangle{}, 0, 0, 10, 10);
        b = f.add(frame, model::Rectangle{}, 0, 0, 10, 10);
        // Must follow the last add, since later changes to the page fixture would not get keys in
        // the keyed document.
        keyed = assign_position_keys(f.doc);
    }
    // Folds the three outcomes into one text to compare: the error's message, "skipped N", or "ok"
    // when nothing was skipped.
    std::string apply(const ChangeBatch& ops, bool lenient = false) {
        auto r = apply_ops(keyed, ops, lenient);
        if (!r) return fmt_collab_error(r.error());
        return r->skipped ? fmt::format("skipped {}", r->skipped) : "ok";
    }
    const model::Node& node(NodeId id) const { return *keyed.doc.nodes.find(id); }
};

TEST(ApplyOps, CreateSetsKeyAndOrdersSiblings) {
    Fixture t;
    const Json rect = kind_json(model::Rectangle{});
    EXPECT_EQ(t.apply({CreateOp{50, rect, t.frame, "a1V", {{NodeProp::name, Json("x")}}},
                       CreateOp{40, rect, t.frame, "Zz", {}}}),
              "ok");
    // The order by key is "Zz", "a0", "a1", "a1V", so node 40 goes first and node 50 last,
    // although 50 was created first.
    EXPECT_EQ(t.node(t.frame).children, (std::vector<NodeId>{40, t.a, t.b, 50}));
    EXPECT_EQ(t.node(50).name, "x");
    EXPECT_EQ(*t.keyed.key_of(50), "a1V");

    // Siblings created with keys "a1" then "a0" leave the "a0" node first.
    Fixture u;
    EXPECT_EQ(u.apply({CreateOp{60, rect, u.a, "a1", {}}}),
              "3 can't contain children");  // the model refuses it itself
    Fixture v;
    // Nodes 61 and 62 name a parent created earlier in the same batch, so operations must take
    // effect in sequence.
    EXPECT_EQ(v.apply({CreateOp{60, kind_json(model::Group{}), v.f.page, "b00", {}},
                       CreateOp{61, rect, 60, "a1", {}}, CreateOp{62, rect, 60, "a0", {}}}),
              "ok");
    EXPECT_EQ(v.node(60).children, (std::vector<NodeId>{62, 61}));
}

TEST(ApplyOps, OperationErrors) {
    const Json rect = kind_json(model::Rectangle{});
    const Json page = kind_json(model::Page{});
    struct Row {
        ChangeOp op;
        std::string want;
    };
    // The expected text is matched as a prefix, which is why "width: " and "entry: " stop before
    // the decoder's own wording.
    const Row rows[] = {
        {CreateOp{70, rect, std::nullopt, "a0", {}}, "pages, and only pages, have no parent"},
        {CreateOp{70, page, NodeId{1}, "a0", {}}, "pages, and only pages, have no parent"},
        {CreateOp{70, rect, NodeId{1}, "a0", {{NodeProp::kind, rect}}},
         "a created node's kind is its own field"},
        {CreateOp{70, rect, NodeId{1}, "a0", {{NodeProp::parent, Json(1)}}}, "Parent is not a field"},
        {CreateOp{2, rect, NodeId{1}, "a0", {}}, "node 2 already exists"},
        {CreateOp{70, rect, NodeId{99}, "a0", {}}, "no such node 99"},
        {CreateOp{70, rect, NodeId{1}, "a00", {}}, "invalid position key a00"},
        {SetOp{2, NodeProp::kind, page}, "a node can't become or stop being a page"},
        {SetOp{1, NodeProp::parent, Json(2)}, "pages, and only pages, have no parent"},
        {SetOp{3, NodeProp::parent, Json(nullptr)}, "pages, and only pages, have no parent"},
        {SetOp{99, NodeProp::name, Json("x")}, "no such node 99"},
        {SetOp{3, NodeProp::width, Json("x")}, "width: "},
        {PutOp{StyleEntry{"S:1"}, Json::object()}, "entry: "},
        {DeleteOp{1}, "a file needs at least one page"},
        {PutOp{ImageEntry{"h"}, Json::object({{"width", 1}, {"height", 1}, {"bytes", "!!"}})},
         "image: invalid Base64"},
    };
    for (const Row& r : rows) {
        // A new fixture per row keeps one operation's effect on the document from reaching the
        // next row.
        Fixture t;
        std::vector<NodeId> deleted;
        // Calls the single-operation function directly, so the error comes without any batch
        // handling around it.
        auto e = apply_op(t.keyed, r.op, deleted);
        ASSERT_FALSE(e) << r.want;
        EXPECT_TRUE(fmt_collab_error(e.error()).starts_with(r.want)) << fmt_collab_error(e.error());
    }
}

TEST(ApplyOps, StrictChecksAndLenientBatches) {
    struct Row {
        ChangeBatch ops;
        std::string strict;
    };
    // A width of 1e9 is accepted and 2e9 refused. The last row turns the frame into a rectangle
    // while it still has children.
    const Row rows[] = {
        {{SetOp{3, NodeProp::width, json::json_f64(2e9)}}, "3 has an invalid size"},
        {{SetOp{3, NodeProp::width, json::json_f64(1e9)}}, "ok"},
        {{SetOp{3, NodeProp::transform, Json::array({1, 0, 0, 1, 2e9, 0})}}, "3 has an invalid transform"},
        {{SetOp{3, NodeProp::opacity, json::json_f64(1.5)}}, "3 has an invalid opacity"},
        {{SetOp{2, NodeProp::kind, kind_json(model::Rectangle{})}}, "2 can't contain layers"},
    };
    for (const Row& r : rows) {
        Fixture strict;
        EXPECT_EQ(strict.apply(r.ops), r.strict);
        Fixture lenient;
        // The same values pass a lenient batch with nothing skipped, so the range and containment
        // checks belong to strict mode.
        EXPECT_EQ(lenient.apply(r.ops, true), "ok");
    }
    Fixture t;
    // Node 99 doesn't exist. Its operation is counted and the one after it still applies, so both
    // the first and the third name are set.
    EXPECT_EQ(t.apply({SetOp{3, NodeProp::name, Json("one")}, SetOp{99, NodeProp::name, Json("x")},
                       SetOp{4, NodeProp::name, Json("three")}},
                      true),
              "skipped 1");
    EXPECT_EQ(t.node(3).name, "one");
    EXPECT_EQ(t.node(4).name, "three");
    // Deleting the last page is an error when applied alone, as in the table above; here it
    // becomes a skip.
    EXPECT_EQ(t.apply({DeleteOp{1}}, true), "skipped 1");
}

TEST(ApplyOps, DeleteMoveAndKind) {
    Fixture t;
    // Deleting the missing node 99 is no error even in a strict batch, and it adds nothing to the
    // deleted list.
    auto r = apply_ops(t.keyed, {DeleteOp{99}, DeleteOp{t.frame}}, false);
    ASSERT_TRUE(r);
    // The deleted list holds the whole subtree, with the parent before its children.
    EXPECT_EQ(r->deleted, (std::vector<NodeId>{t.frame, t.a, t.b}));
    EXPECT_EQ(t.keyed.key_of(t.a), nullptr);
    EXPECT_TRUE(r->touched.contains(t.frame));
    // The touched ids are handed over in the result, and the document's own set is left empty.
    EXPECT_TRUE(t.keyed.doc.touched.empty());

    Fixture m;
    // b keeps its key "a1" and lands after the page's frame ("a0").
    EXPECT_EQ(m.apply({SetOp{m.b, NodeProp::parent, Json(1)}}), "ok");
    EXPECT_EQ(m.node(1).children, (std::vector<NodeId>{m.frame, m.b}));
    // Changing the key alone reorders the siblings: "Zz" sorts before the frame's "a0".
    EXPECT_EQ(m.apply({SetOp{m.b, NodeProp::position, Json("Zz")}}), "ok");
    EXPECT_EQ(m.node(1).children, (std::vector<NodeId>{m.b, m.frame}));

    Fixture k;
    k.f.doc = k.keyed.doc;
    // The name is set before the kind changes, which shows that a new kind leaves the other fields
    // alone.
    EXPECT_EQ(k.apply({SetOp{k.a, NodeProp::name, Json("keep")},
                       SetOp{k.a, NodeProp::kind, kind_json(model::Ellipse{})}}),
              "ok");
    EXPECT_TRUE(model::is_kind<model::Ellipse>(k.node(k.a).kind));
    EXPECT_EQ(k.node(k.a).name, "keep");
}

TEST(ApplyOps, PagesAreListedByKeyAfterTheBatch) {
    Fixture t;
    const Json page = kind_json(model::Page{});
    EXPECT_EQ(
        t.apply({CreateOp{80, page, std::nullopt, "Zz", {}}, CreateOp{81, page, std::nullopt, "a0V", {}}}),
        "ok");
    // Page 1 has the key "a0", which falls between "Zz" and "a0V".
    EXPECT_EQ(t.keyed.doc.pages, (std::vector<NodeId>{80, 1, 81}));
    // "b00" sorts after "a0V", so page 80 moves from the front to the end.
    EXPECT_EQ(t.apply({SetOp{80, NodeProp::position, Json("b00")}}), "ok");
    EXPECT_EQ(t.keyed.doc.pages, (std::vector<NodeId>{1, 81, 80}));
}

TEST(ApplyOps, DocumentEntries) {
    Fixture t;
    auto style = [](std::string id, std::string name) {
        model::Style s;
        s.id = std::move(id);
        s.name = std::move(name);
        return s;
    };
    t.keyed.doc.styles.assign({style("a", "A"), style("b", "B"), style("c", "C")});
    // The unknown id "x" is ignored, and "c", which the list leaves out, keeps a place after the
    // listed ones, giving "bac".
    EXPECT_EQ(t.apply({SetDocOp{DocProp::styleOrder, Json::array({"b", "a", "x"})}}), "ok");
    std::string order;
    for (const auto& s : t.keyed.doc.styles)
        order += s.id;
    EXPECT_EQ(order, "bac");

    // The style carries the id "z" but is put at "a"; accepting it would leave the key and the
    // stored id at odds.
    EXPECT_EQ(t.apply({PutOp{StyleEntry{"a"}, model::json::style_to_value(style("z", "Z"))}}),
              "an entry's id must match the entry it is put at");
    EXPECT_EQ(t.apply({PutOp{StyleEntry{"a"}, model::json::style_to_value(style("a", "New"))}}), "ok");
    EXPECT_EQ(t.keyed.doc.styles.nth(1).name, "New");  // replaced where it stands
    // Removing an entry that isn't there succeeds, so just "b" goes and two of the three styles
    // remain.
    EXPECT_EQ(t.apply({RemoveOp{StyleEntry{"b"}}, RemoveOp{StyleEntry{"nothing"}}}), "ok");
    EXPECT_EQ(t.keyed.doc.styles.size(), 2u);

    EXPECT_EQ(
        t.apply({SetDocOp{DocProp::name, Json("Doc")}, SetDocOp{DocProp::colorProfile, Json("displayP3")}}),
        "ok");
    EXPECT_EQ(t.keyed.doc.name, "Doc");
    EXPECT_EQ(t.keyed.doc.color_profile, model::ColorProfile::displayP3);

    EXPECT_EQ(
        t.apply({PutOp{ImageEntry{"h"}, Json::object({{"width", 1}, {"height", 2}, {"bytes", "AAE="}})}}),
        "ok");
    ASSERT_NE(t.keyed.doc.images.find("h"), nullptr);
    // The four Base64 characters decode to two bytes, 0 and 1.
    EXPECT_EQ(*t.keyed.doc.images.find("h")->bytes, (model::ImageBytes{0, 1}));
}

TEST(ApplyOps, LibrariesRelistThePages) {
    // The page the libraries keep their components on is not listed, until libraries without it come.
    model::PageFixture f;
    // Called before the keys are assigned, so that the components page is part of the document
    // that receives them.
    const NodeId store = model::library_components_page(f.doc);
    KeyedDocument keyed = assign_position_keys(f.doc);
    ASSERT_EQ(keyed.doc.pages, (std::vector<NodeId>{f.page}));
    // With an empty set of libraries nothing claims the components page any more, so it joins the
    // page list. Its place in the list is not checked.
    auto r = apply_ops(keyed, {SetDocOp{DocProp::libraries, Json::object()}}, false);
    ASSERT_TRUE(r) << fmt_collab_error(r.error());
    EXPECT_EQ(keyed.doc.pages.size(), 2u);
    EXPECT_NE(std::find(keyed.doc.pages.begin(), keyed.doc.pages.end(), store), keyed.doc.pages.end());
}

TEST(ApplyOps, TryApplyKeepsOnlyWhatApplies) {
    Fixture t;
    // Kept for comparison: a failed attempt must leave both the nodes and the keys as they were.
    const KeyedDocument before = t.keyed;
    EXPECT_FALSE(try_apply_op(t.keyed, SetOp{99, NodeProp::name, Json("x")}));
    EXPECT_TRUE(t.keyed.doc.nodes.same_as(before.doc.nodes));
    EXPECT_TRUE(t.keyed.keys.same_as(before.keys));
    EXPECT_TRUE(try_apply_op(t.keyed, SetOp{t.a, NodeProp::name, Json("x")}));
    EXPECT_EQ(t.node(t.a).name, "x");
}

// A long batch into one parent (past the size where siblings are looked up by binary search) orders
// the children exactly as applying the same operations one by one.
TEST(ApplyOps, ManyCreatesIntoOneParentMatchOneByOne) {
    const Json rect = kind_json(model::Rectangle{});
    auto keys = keys_between(std::nullopt, std::nullopt, 60);
    ASSERT_TRUE(keys);
    ChangeBatch batch;
    for (std::size_t i = 0; i < 60; ++i) {
        // 37 and 60 share no factor, so each of the 60 keys is used once, in the order 0, 37, 14,
        // 51 and so on.
        const std::size_t k = (i * 37) % 60;  // keys out of order
        batch.push_back(CreateOp{100 + i, rect, NodeId{2}, (*keys)[k], {}});
        // Nodes 110, 111 and 112 were created at steps 10 to 12, so they exist when they are
        // re-keyed, moved out and deleted amid the creations.
        if (i == 45) batch.push_back(SetOp{110, NodeProp::position, Json("Zz")});
        if (i == 50) batch.push_back(SetOp{111, NodeProp::parent, Json(1)});
        if (i == 52) batch.push_back(DeleteOp{112});
    }
    // Key 3 already went to node 139, at step 39 (39 * 37 = 1443, which leaves 3), so 300 must
    // land right after it.
    batch.push_back(CreateOp{300, rect, NodeId{2}, (*keys)[3], {}});  // ties a key: the id decides
    Fixture whole, single;
    ASSERT_EQ(whole.apply(batch), "ok");
    std::vector<NodeId> deleted;
    // The reference result: the same operations, applied separately to a second fixture.
    for (const ChangeOp& op : batch)
        ASSERT_TRUE(apply_op(single.keyed, op, deleted));
    EXPECT_EQ(whole.node(2).children, single.node(2).children);
    // The two original rectangles and 60 creations, less 111 (moved) and 112 (deleted), plus node
    // 300, make 61.
    EXPECT_EQ(whole.node(2).children.size(), 2u + 60u - 2u + 1u);
    EXPECT_EQ(whole.node(2).children.front(), 110u);
}

}  // namespace
}  // namespace brendosta::collab

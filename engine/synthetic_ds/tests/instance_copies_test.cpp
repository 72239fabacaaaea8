#include <gtest/gtest.h>

#include "engine/components/instance_links.h"
#include "engine/new_file.h"
#include "engine/synthetic_ds/design_system.h"
#include "engine/synthetic_ds/instance_copies.h"
#include "model/tree.h"

namespace brendosta::synthetic_ds {
namespace {

struct Library {
    model::Document doc;
    SyntheticDesignSystem ds;
    NodeId screen = 0;
};

Library library() {
    Library l{engine::new_file_document(std::string("t")), {}, 0};
    auto ds = build_synthetic_design_system(l.doc, l.doc.pages.front(), {4, 2, 2, 2, 2});
    EXPECT_TRUE(ds) << (ds ? "" : ds.error());
    if (ds) l.ds = *ds;
    l.screen = *add_layer(l.doc, l.doc.pages.front(), model::Frame{}, "Screen", 0, 0, 1000, 1000);
    return l;
}

std::vector<NodeId> touched(const model::Document& doc) {
    return std::vector<NodeId>(doc.touched.begin(), doc.touched.end());
}

NodeId first_variant(const model::Document& doc, NodeId set) {
    return doc.nodes.find(set)->children.front();
}

// A copy of a kept instance leaves the document, its touched ids and its id counter as a second build
// of the same main does: plain and nested mains, nested instances three levels deep.
TEST(InstanceCopies, CopyEqualsABuildOfTheSameMain) {
    const Library base = library();
    const std::pair<const char*, NodeId> mains[] = {
        {"icon", base.ds.icons[1]},
        {"button", first_variant(base.doc, base.ds.button_set)},
        {"card", first_variant(base.doc, base.ds.card_set)},
        {"nav", first_variant(base.doc, base.ds.nav_set)},
    };
    for (const auto& [name, main] : mains) {
        SCOPED_TRACE(name);
        model::Document built = base.doc;
        model::Document copied = base.doc;
        InstanceCopies copies;
        for (model::Document* doc : {&built, &copied}) {
            const NodeId first = doc->next_id;
            auto inst = engine::create_instance(*doc, main, base.screen, 10, 20);
            ASSERT_TRUE(inst);
            if (doc == &copied) copies.keep(*doc, "k", *inst, first, 10, 20, {});
        }
        ASSERT_TRUE(copies.has("k"));
        const NodeId id = built.next_id;
        auto again = engine::create_instance(built, main, base.screen, 300, 40);
        ASSERT_TRUE(again);
        std::vector<NodeId> edited;
        auto copy = copies.place(copied, "k", base.screen, 300, 40, &edited);
        ASSERT_TRUE(copy);
        EXPECT_EQ(*copy, id);
        EXPECT_EQ(*again, id);
        EXPECT_TRUE(edited.empty());
        EXPECT_TRUE(model::same_saved_content(built, copied));
        EXPECT_EQ(built.next_id, copied.next_id);
        EXPECT_EQ(touched(built), touched(copied));
    }
}

// The edited ids recorded while the kept instance was built come back as those of the copy.
TEST(InstanceCopies, EditedIdsFollowTheCopy) {
    Library l = library();
    const NodeId main = first_variant(l.doc, l.ds.button_set);
    InstanceCopies copies;
    const NodeId first = l.doc.next_id;
    const NodeId inst = *engine::create_instance(l.doc, main, l.screen, 0, 0);
    const NodeId label = l.doc.nodes.find(inst)->children.back();
    const std::vector<NodeId> edited = {label, inst};
    copies.keep(l.doc, "k", inst, first, 0, 0, edited);
    std::vector<NodeId> out = {7};
    auto copy = copies.place(l.doc, "k", l.screen, 0, 0, &out);
    ASSERT_TRUE(copy);
    EXPECT_EQ(out, (std::vector<NodeId>{7, l.doc.nodes.find(*copy)->children.back(), *copy}));
}

// A build that skipped an id held by another layer, or one whose layers moved or point at each other,
// is not kept; a copy whose ids are not all free, or under a parent of another kind, is not placed and
// changes nothing.
TEST(InstanceCopies, RefusesIdsItCannotReproduce) {
    {
        Library l = library();
        const NodeId first = l.doc.next_id;
        model::Node foreign = model::new_node(first + 1, model::Frame{}, "Foreign", 10, 10);
        ASSERT_TRUE(model::insert_node(l.doc, std::move(foreign), l.screen));
        l.doc.next_id = first;
        const NodeId inst = *engine::create_instance(l.doc, l.ds.icons[0], l.screen, 0, 0);
        InstanceCopies copies;
        copies.keep(l.doc, "k", inst, first, 0, 0, {});
        EXPECT_FALSE(copies.has("k"));
    }
    {
        Library l = library();
        const NodeId first = l.doc.next_id;
        const NodeId inst = *engine::create_instance(l.doc, l.ds.icons[0], l.screen, 0, 0);
        InstanceCopies copies;
        copies.keep(l.doc, "moved", inst, first, 5, 0, {});
        EXPECT_FALSE(copies.has("moved"));
        const std::vector<NodeId> outside = {1};
        copies.keep(l.doc, "outside", inst, first, 0, 0, outside);
        EXPECT_FALSE(copies.has("outside"));
        copies.keep(l.doc, "k", inst, first, 0, 0, {});
        ASSERT_TRUE(copies.has("k"));
        model::Node foreign = model::new_node(l.doc.next_id + 1, model::Frame{}, "Foreign", 10, 10);
        ASSERT_TRUE(model::insert_node(l.doc, std::move(foreign), l.screen));
        l.doc.next_id -= 2;
        const model::Document before = l.doc;
        EXPECT_EQ(copies.place(l.doc, "k", l.screen, 0, 0, nullptr), std::nullopt);
        EXPECT_EQ(copies.place(l.doc, "missing", l.screen, 0, 0, nullptr), std::nullopt);
        EXPECT_TRUE(model::same_saved_content(before, l.doc));
        EXPECT_EQ(touched(before), touched(l.doc));
        l.doc.next_id += 2;
        EXPECT_EQ(copies.place(l.doc, "k", l.doc.pages.front(), 0, 0, nullptr), std::nullopt);
        EXPECT_TRUE(copies.place(l.doc, "k", l.screen, 0, 0, nullptr));
    }
    {
        // A layer pointing at another layer of the instance would need the copy's id.
        Library l = library();
        const NodeId first = l.doc.next_id;
        const NodeId inst = *engine::create_instance(l.doc, l.ds.icons[0], l.screen, 0, 0);
        const NodeId glyph = l.doc.nodes.find(inst)->children.front();
        model::node_mut(l.doc, glyph)->source = inst;
        InstanceCopies copies;
        copies.keep(l.doc, "k", inst, first, 0, 0, {});
        EXPECT_FALSE(copies.has("k"));
    }
}

}  // namespace
}  // namespace brendosta::synthetic_ds

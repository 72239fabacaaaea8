/*
 * Exercises helpers for comparing a layer with an earlier state: putting a qualifier after a name,
 * collecting the ids of a subtree up to a cap, and rebuilding the earlier document from a stored
 * snapshot. The snapshot is a list of nodes kept in doc.dev_snapshots under the layer's id. It is
 * laid over the present document, and only when the layer is both marked as changed and ready for
 * development.
 */
#include "engine/dev/compare_inputs.h"

#include <gtest/gtest.h>

#include "engine/new_file.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(DevSupport, WithQualifier) {
    // The qualifier is added only if it differs from the one compared with. With no third argument
    // it is shown, and without a qualifier the name stays bare.
    EXPECT_EQ(with_qualifier("Blue", "Brand", "Brand"), "Blue");
    EXPECT_EQ(with_qualifier("Blue", "Brand", "Legacy"), "Blue (Brand)");
    EXPECT_EQ(with_qualifier("Blue", "Brand"), "Blue (Brand)");
    EXPECT_EQ(with_qualifier("Blue", std::nullopt, "Legacy"), "Blue");
}

TEST(DevSupport, SubtreeIdSetIsBounded) {
    model::Document doc = new_file_document(std::string("d"));
    NodeId frame = *model::add_new_node(doc, doc.pages[0], model::Frame{}, "f", 0, 0, 1, 1);
    for (int i = 0; i < 50000; ++i)
        (void)model::add_new_node(doc, frame, model::Rectangle{}, "r", 0, 0, 1, 1);
    std::set<NodeId> ids = subtree_id_set(doc, frame);
    // The frame and its 50000 children make 50001 ids. The cap of 40000 includes the frame itself,
    // so 39999 children are kept.
    EXPECT_EQ(ids.size(), 40000u);
    EXPECT_TRUE(ids.contains(frame));
    EXPECT_TRUE(subtree_id_set(doc, 999999).empty());
}

TEST(DevSupport, SnapshotOnlyForChangedReadyLayers) {
    model::Document doc = new_file_document(std::string("d"));
    NodeId page = doc.pages[0];
    NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "Card", 0, 0, 10, 10);
    NodeId title = *model::add_new_node(doc, frame, model::Rectangle{}, "Title", 0, 0, 1, 1);
    NodeId moved = *model::add_new_node(doc, frame, model::Rectangle{}, "Moved", 0, 0, 1, 1);
    model::DevSnapshot snap;
    for (NodeId id : model::node_and_descendants(doc, frame))
        snap.nodes.push_back(doc.nodes.get(id));
    doc.dev_snapshots.insert_or_assign(frame, std::make_shared<model::DevSnapshot>(snap));

    // Since then: the title was renamed, a layer added and another moved out to the page.
    model::node_mut(doc, title)->name = "Heading";
    NodeId added = *model::add_new_node(doc, frame, model::Ellipse{}, "New", 0, 0, 1, 1);
    ASSERT_TRUE(model::move_node(doc, moved, page));
    model::Node* f = model::node_mut(doc, frame);
    f->dev_status = model::DevStatus::readyForDev;
    EXPECT_EQ(dev_snapshot_if_changed(doc, frame), std::nullopt);  // not changed since
    f = model::node_mut(doc, frame);
    f->dev_changed = true;
    f->dev_status = model::DevStatus::completed;
    // The changed mark alone is not enough: a completed layer gives no snapshot either.
    EXPECT_EQ(dev_snapshot_if_changed(doc, frame), std::nullopt);
    model::node_mut(doc, frame)->dev_status = model::DevStatus::readyForDev;

    auto then = dev_snapshot_if_changed(doc, frame);
    ASSERT_TRUE(then);
    EXPECT_EQ(then->nodes.find(title)->name, "Title");
    EXPECT_FALSE(then->nodes.contains(added));
    // "New" was not in the snapshot, and "Moved" now belongs to the page, so only the title is
    // left. Keeping "Moved" here would list it under two parents and break the tree check below.
    EXPECT_EQ(then->nodes.find(frame)->children, (std::vector<NodeId>{title}));
    EXPECT_EQ(then->nodes.find(moved)->parent, page);  // stays where it now is
    EXPECT_TRUE(model::check_tree(*then).empty());
    EXPECT_EQ(dev_snapshot_if_changed(doc, 999999), std::nullopt);
}

}  // namespace
}  // namespace brendosta::engine

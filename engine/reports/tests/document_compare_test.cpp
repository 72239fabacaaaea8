/*
 * Tests the comparison of two documents, which reports added, removed and changed layers with
 * their counts and its limits. Where the documents differ, a test builds the first, copies it and
 * edits the copy, so that layers keep their ids and can be matched by them. The rows of a changed
 * layer come from kDiff, a small stand-alone comparison of name and parent, so the tests do not
 * depend on the full inspection.
 */
#include "engine/reports/document_compare.h"

#include <gtest/gtest.h>

#include "engine/new_file.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Rows for a changed name or position, as the inspection would give them.
std::vector<ComparedProperty> name_and_place(const model::Document& a, const model::Document& b, NodeId id) {
    std::vector<ComparedProperty> rows;
    const model::Node* x = a.nodes.find(id);
    const model::Node* y = b.nodes.find(id);
    // A layer missing from either document has nothing to compare; past this line both pointers
    // can be used.
    if (!x || !y) return rows;
    if (x->name != y->name) rows.push_back({"name", x->name, y->name});
    // Where the parent links differ both are dereferenced, so such a layer needs a parent in both
    // documents.
    if (x->parent != y->parent)
        rows.push_back({"parent", std::to_string(*x->parent), std::to_string(*y->parent)});
    return rows;
}
const LayerPropertyDiff kDiff = name_and_place;

TEST(DocumentCompare, IdenticalDocuments) {
    model::Document doc = new_file_document(std::string("d"));
    (void)model::add_new_node(doc, doc.pages[0], model::Frame{}, "f", 0, 0, 10, 10);
    ChangeReport r = compare_documents(doc, doc, kDiff);
    EXPECT_TRUE(r.entries.empty());
    EXPECT_FALSE(r.changed);
    // The walk still runs to its end and the name is still filled in when there is nothing to
    // report.
    EXPECT_TRUE(r.complete_walk);
    EXPECT_FALSE(r.truncated);
    EXPECT_EQ(r.name, "d");
}

TEST(DocumentCompare, AddedPageRemovedFrameAndRenamedLayer) {
    model::Document first = new_file_document(std::string("v1"));
    NodeId page = first.pages[0];
    NodeId frame = *model::add_new_node(first, page, model::Frame{}, "Card", 0, 0, 10, 10);
    NodeId text = *model::add_new_node(first, page, model::Rectangle{}, "Box", 0, 0, 10, 10);
    // Three children make the frame a subtree of four layers, the number its entry must give
    // below.
    for (int i = 0; i < 3; ++i)
        (void)model::add_new_node(first, frame, model::Rectangle{}, "r", 0, 0, 1, 1);

    model::Document second = first;
    second.name = "v2";
    ASSERT_TRUE(model::delete_node(second, frame));
    model::node_mut(second, text)->name = "Boxed";
    NodeId added = model::add_page(second, "New");
    (void)model::add_new_node(second, added, model::Ellipse{}, "e", 0, 0, 1, 1);

    ChangeReport r = compare_documents(first, second, kDiff);
    EXPECT_EQ(r.name, "v2");
    // Three entries for all the edits: the children of the removed frame and the ellipse on the
    // new page get none of their own. The layer that stayed comes before the removed frame,
    // although the frame was made first, and the new page comes last.
    ASSERT_EQ(r.entries.size(), 3u);
    EXPECT_EQ(r.entries[0].id, text);
    EXPECT_EQ(r.entries[0].change, ChangeKind::changed);
    EXPECT_EQ(r.entries[0].kind_label, "RECTANGLE");
    EXPECT_EQ(r.entries[0].name, "Boxed");
    EXPECT_EQ(r.entries[0].rows, (std::vector<ComparedProperty>{{"name", "Box", "Boxed"}}));
    EXPECT_EQ(r.entries[1].id, frame);
    EXPECT_EQ(r.entries[1].change, ChangeKind::removed);
    EXPECT_EQ(r.entries[1].layers, 4u);
    EXPECT_EQ(r.entries[1].depth, 1u);
    EXPECT_EQ(r.entries[1].name, "Card");
    EXPECT_EQ(r.entries[2].id, added);
    EXPECT_EQ(r.entries[2].change, ChangeKind::added);
    EXPECT_EQ(r.entries[2].kind_label, "PAGE");
    EXPECT_EQ(r.entries[2].depth, 0u);
    // The page itself and its ellipse.
    EXPECT_EQ(r.entries[2].layers, 2u);
    // Counts are of entries, not layers: one added, one removed and one changed, though the
    // removed frame held four layers.
    EXPECT_EQ(r.counts, (std::array<std::size_t, 3>{1, 1, 1}));
    EXPECT_TRUE(r.changed);
}

TEST(DocumentCompare, MovedLayerIsNeitherAddedNorRemoved) {
    model::Document first = new_file_document(std::string("d"));
    NodeId page = first.pages[0];
    NodeId a = *model::add_new_node(first, page, model::Frame{}, "A", 0, 0, 10, 10);
    NodeId b = *model::add_new_node(first, page, model::Frame{}, "B", 0, 0, 10, 10);
    NodeId r = *model::add_new_node(first, a, model::Rectangle{}, "r", 0, 0, 1, 1);
    model::Document second = first;
    // The layer keeps its id, so it is matched across the two frames and kDiff gives it a "parent"
    // row, which makes it changed.
    ASSERT_TRUE(model::move_node(second, r, b));
    ChangeReport report = compare_documents(first, second, kDiff);
    ASSERT_EQ(report.entries.size(), 1u);
    EXPECT_EQ(report.entries[0].id, r);
    EXPECT_EQ(report.entries[0].change, ChangeKind::changed);
    // Page 0, frame 1, rectangle 2.
    EXPECT_EQ(report.entries[0].depth, 2u);
}

TEST(DocumentCompare, LargeRemovedFrameCountsUpTo40000) {
    model::Document first = new_file_document(std::string("d"));
    NodeId frame = *model::add_new_node(first, first.pages[0], model::Frame{}, "Big", 0, 0, 10, 10);
    for (int i = 0; i < 50000; ++i)
        (void)model::add_new_node(first, frame, model::Rectangle{}, "r", 0, 0, 1, 1);
    model::Document second = first;
    ASSERT_TRUE(model::delete_node(second, frame));
    ChangeReport r = compare_documents(first, second, kDiff);
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0].change, ChangeKind::removed);
    // The subtree has 50001 layers, but counting stops at 40000. The removal is still one entry.
    EXPECT_EQ(r.entries[0].layers, 40000u);
    EXPECT_EQ(r.counts[1], 1u);
}

TEST(DocumentCompare, TruncatesAfter2000Entries) {
    model::Document first = new_file_document(std::string("d"));
    model::Document second = first;
    // 100 more than the limit: the entries and the count of added ones both stop at 2000, and
    // `truncated` tells that more were left.
    for (int i = 0; i < 2100; ++i)
        (void)model::add_new_node(second, second.pages[0], model::Rectangle{}, "r", 0, 0, 1, 1);
    ChangeReport r = compare_documents(first, second, kDiff);
    EXPECT_EQ(r.entries.size(), 2000u);
    EXPECT_EQ(r.counts[0], 2000u);
    EXPECT_TRUE(r.truncated);
    EXPECT_TRUE(r.changed);
}

}  // namespace
}  // namespace brendosta::engine

/*
 * Checks when two documents count as the same snapshot and what a document copy shares with its
 * source. Nodes live in shared records, so equality can hold in two ways: both sides point at one
 * record, or separate records hold equal values. `unshared_copy` rules out the first way, and
 * `document_copy` keeps it until a node is written through `node_mut`. The tests use these two
 * copies to tell the paths apart, then go through images, the published library, development
 * snapshots and the remaining members.
 */
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "engine/snapshots.h"
#include "engine/tests/engine_fixture.h"
#include "json/json_type.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using testing::doc_with_rects;

// Children are counted from 0 while the fixture names its rects from 1, so index 20 is "r21". `at`
// throws when the index is out of range.
model::NodeId rect(const model::Document& doc, std::size_t i) {
    return model::node_by_id(doc, doc.pages.front())->children.at(i);
}

// A copy whose nodes are all new records: nothing is shared with the source.
model::Document unshared_copy(const model::Document& doc) {
    model::Document copy = doc;
    // The copied map would still point at the source's records, so it is replaced by an empty one
    // and filled with newly made nodes under the same ids.
    copy.nodes = model::NodeMap();
    for (auto [id, node] : doc.nodes)
        copy.nodes.insert_or_assign(id, std::make_shared<model::Node>(node));
    return copy;
}

TEST(DocumentEquality, NextIdTakesNoPart) {
    model::Document a = doc_with_rects(3);
    model::Document b = a;
    // Neither the id counter nor the set of touched nodes is content, so two documents that differ
    // only there are equal.
    b.next_id += 10;
    EXPECT_TRUE(document_snapshot_eq(a, b));
    b.touched.insert(rect(b, 0));  // bookkeeping neither
    EXPECT_TRUE(document_snapshot_eq(a, b));
}

TEST(DocumentEquality, NodesByValue) {
    const model::Document a = doc_with_rects(3);
    EXPECT_TRUE(document_snapshot_eq(a, unshared_copy(a)));

    struct Case {
        const char* what;
        std::function<void(model::Node&)> edit;
        bool equal;
    };
    const Case cases[] = {
        {"NaN opacity", [](model::Node& n) { n.opacity = std::numeric_limits<float>::quiet_NaN(); }, false},
        {"swapped fills",
         [](model::Node& n) {
             n.fills = {model::paint_solid({1, 0, 0, 1}), model::paint_solid({0, 1, 0, 1})};
         },
         false},
        {"same value again", [](model::Node& n) { n.width = 10; }, true},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh unshared copy, so an edit cannot leak into the next case
        // and the result comes from comparing values.
        model::Document b = unshared_copy(a);
        c.edit(*b.nodes.mutate(rect(b, 1)));
        EXPECT_EQ(document_snapshot_eq(a, b), c.equal) << c.what;
    }
}

TEST(DocumentEquality, FloatEdgeCases) {
    model::Document a = doc_with_rects(2);
    model::node_mut(a, rect(a, 0))->width = 0.0;
    model::Document b = unshared_copy(a);
    // 0.0 and -0.0 have different bits but compare equal as numbers, so a bytewise comparison of
    // nodes would fail here.
    model::node_mut(b, rect(b, 0))->width = -0.0;
    EXPECT_TRUE(document_snapshot_eq(a, b));

    // Swapped fills differ; a NaN differs from its unshared copy.
    model::node_mut(a, rect(a, 1))->fills = {model::paint_solid({1, 0, 0, 1}),
                                             model::paint_solid({0, 1, 0, 1})};
    model::Document swapped = unshared_copy(a);
    auto& fills = model::node_mut(swapped, rect(swapped, 1))->fills;
    std::swap(fills[0], fills[1]);
    EXPECT_FALSE(document_snapshot_eq(a, swapped));

    // NaN is not equal to itself, so a node holding one differs from any separate copy of itself,
    // even though nothing was edited.
    model::node_mut(a, rect(a, 1))->opacity = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(document_snapshot_eq(a, unshared_copy(a)));
    // A snapshot that shares the node (nothing was written) is equal: the shared record is skipped.
    EXPECT_TRUE(document_snapshot_eq(a, document_copy(a)));
}

TEST(DocumentEquality, KindsAndProps) {
    model::Document a = doc_with_rects(1);
    const model::NodeId id = rect(a, 0);
    model::node_mut(a, id)->kind = model::Star{5, 0.5};
    model::Document b = unshared_copy(a);
    // Both kinds carry the number 5, but a star and a polygon are different alternatives, so they
    // must not match.
    model::node_mut(b, id)->kind = model::Polygon{5};
    EXPECT_FALSE(document_snapshot_eq(a, b));

    model::node_mut(a, id)->kind = model::Instance{9, {{"n", model::PropValue(brendosta::json::Json(1))}}};
    b = unshared_copy(a);
    EXPECT_TRUE(document_snapshot_eq(a, b));
    // The integer 1 and the floating-point 1.0 are kept apart as property values, although they
    // are numerically equal.
    model::node_mut(b, id)->kind = model::Instance{9, {{"n", model::PropValue(brendosta::json::Json(1.0))}}};
    EXPECT_FALSE(document_snapshot_eq(a, b));
}

TEST(DocumentEquality, OnlyTheChangedNodeIsOpened) {
    model::Document a = doc_with_rects(50);
    model::Document b = document_copy(a);
    EXPECT_TRUE(document_snapshot_eq(a, b));
    // The write gives `b` its own record for this node; the other 49 rects stay shared with `a`.
    model::node_mut(b, rect(b, 20))->name = "renamed";
    EXPECT_FALSE(document_snapshot_eq(a, b));
    model::node_mut(b, rect(b, 20))->name = "r21";
    EXPECT_TRUE(document_snapshot_eq(a, b));  // an equal value in a new record
    // A node missing on one side with an extra one on the other: same count, different ids.
    model::Document c = document_copy(a);
    c.nodes.erase(rect(c, 3));
    // The node is read from `a` because `c` has just lost it. Equal counts are not enough: each id
    // must be found on the other side.
    c.nodes.insert_or_assign(9999, std::make_shared<model::Node>(*a.nodes.find(rect(a, 3))));
    EXPECT_FALSE(document_snapshot_eq(a, c));
}

TEST(DocumentEquality, ImagesAndPublishedLibrary) {
    model::Document a = doc_with_rects(1);
    // Images keep their bytes behind a shared pointer, so the cases below vary the pointer, the
    // bytes and the stored size in turn.
    auto bytes = std::make_shared<const model::ImageBytes>(model::ImageBytes{1, 2, 3});
    a.images.push_back(model::StoredImage{"h1", bytes, 4, 4});
    model::Document b = a;
    b.images = model::ImageStore();
    b.images.push_back(model::StoredImage{"h1", std::make_shared<const model::ImageBytes>(*bytes), 4, 4});
    EXPECT_TRUE(document_snapshot_eq(a, b));  // loaded apart, equal bytes
    b.images = model::ImageStore();
    // The key is still "h1", yet the images differ, so a matching key does not stand in for
    // comparing the bytes.
    b.images.push_back(
        model::StoredImage{"h1", std::make_shared<const model::ImageBytes>(model::ImageBytes{1, 2}), 4, 4});
    EXPECT_FALSE(document_snapshot_eq(a, b));
    b.images = model::ImageStore();
    // Even with the very same bytes shared, a different stored size makes the images unequal.
    b.images.push_back(model::StoredImage{"h1", bytes, 4, 5});
    EXPECT_FALSE(document_snapshot_eq(a, b));

    model::Document c = a;
    auto lib_doc = std::make_shared<const model::Document>(model::new_document("lib"));
    model::LibraryManifest manifest;
    manifest.id = "L";
    manifest.name = "Lib";
    manifest.version = 1;
    c.published_library =
        std::make_shared<model::PublishedLibrary>(model::PublishedLibrary{manifest, lib_doc});
    // A document with a published library differs from one without.
    EXPECT_FALSE(document_snapshot_eq(a, c));
    model::Document d = a;
    model::LibraryManifest edited = manifest;
    // Only the version differs between the two manifests. Two published libraries count as equal
    // when they share one library document or when their manifests are equal; the last case below
    // has neither.
    edited.version = 2;
    d.published_library = std::make_shared<model::PublishedLibrary>(model::PublishedLibrary{edited, lib_doc});
    EXPECT_TRUE(document_snapshot_eq(c, d));  // one library document: manifests not compared
    d.published_library = std::make_shared<model::PublishedLibrary>(model::PublishedLibrary{
        manifest, std::make_shared<const model::Document>(model::new_document("other"))});
    EXPECT_TRUE(document_snapshot_eq(c, d));  // other documents, equal manifests
    d.published_library = std::make_shared<model::PublishedLibrary>(model::PublishedLibrary{
        edited, std::make_shared<const model::Document>(model::new_document("other"))});
    EXPECT_FALSE(document_snapshot_eq(c, d));
}

TEST(DocumentEquality, DevSnapshots) {
    model::Document a = doc_with_rects(1);
    auto node = a.nodes.get(rect(a, 0));
    // The snapshot first holds the very record that the document uses.
    a.dev_snapshots.insert_or_assign(1, std::make_shared<model::DevSnapshot>(model::DevSnapshot{{node}}));
    model::Document b = a;
    EXPECT_TRUE(document_snapshot_eq(a, b));
    // A new snapshot around a new but equal node still matches, so snapshots too are compared by
    // content. Changing the name inside one breaks the match.
    b.dev_snapshots.insert_or_assign(
        1, std::make_shared<model::DevSnapshot>(model::DevSnapshot{{std::make_shared<model::Node>(*node)}}));
    EXPECT_TRUE(document_snapshot_eq(a, b));
    model::Node changed = *node;
    changed.name = "x";
    b.dev_snapshots.insert_or_assign(1, std::make_shared<model::DevSnapshot>(
                                            model::DevSnapshot{{std::make_shared<model::Node>(changed)}}));
    EXPECT_FALSE(document_snapshot_eq(a, b));
}

TEST(DocumentEquality, OtherMembers) {
    const model::Document a = doc_with_rects(1);
    // Each edit touches one member, and that alone must make the documents differ. The current
    // page edit works only because the fixture does not already have its first page as the current
    // one.
    const std::vector<std::pair<const char*, std::function<void(model::Document&)>>> edits = {
        {"name", [](model::Document& d) { d.name = "Other"; }},
        {"pages", [](model::Document& d) { d.pages.push_back(99); }},
        {"current page", [](model::Document& d) { d.current_page = d.pages.front(); }},
        {"colours",
         [](model::Document& d) {
             d.document_colors.push_back({1, 1, 1, 1});
         }},
        {"libraries", [](model::Document& d) { model::libraries_mut(d).store = 5; }},
        {"profile", [](model::Document& d) { d.color_profile = model::ColorProfile::displayP3; }},
        {"categories", [](model::Document& d) { d.annotation_categories.emplace(); }},
    };
    for (const auto& [what, edit] : edits) {
        model::Document b = a;
        edit(b);
        EXPECT_FALSE(document_snapshot_eq(a, b)) << what;
    }
}

}  // namespace
}  // namespace brendosta::engine

namespace brendosta::engine {
namespace {

// Checks both halves of sharing: the written node gets a record of its own, and an untouched node
// keeps the one record in both documents. Comparing the pointers from `get` shows this, which
// comparing values could not.
TEST(DocumentCopy, WritesStayOnTheirSide) {
    const model::Document source = testing::doc_with_rects(40);
    model::Document copy = document_copy(source);
    const model::NodeId changed = rect(copy, 7);
    const model::NodeId other = rect(copy, 30);
    model::node_mut(copy, changed)->name = "moved";
    EXPECT_EQ(source.nodes.find(changed)->name, "r8");
    EXPECT_EQ(copy.nodes.get(other), source.nodes.get(other));  // still one shared record
    EXPECT_NE(copy.nodes.get(changed), source.nodes.get(changed));

    // Records inside a copy are independent values: a style's text style, a stroke's dashes.
    model::Style style;
    style.kind = model::StyleText{};
    model::Style style_copy = style;
    // The write must not reach the first style, whose font size stays at the default of 12.
    std::get<model::StyleText>(style_copy.kind).style.font_size = 40;
    EXPECT_EQ(std::get<model::StyleText>(style.kind).style.font_size, 12);
    model::StrokeProps stroke;
    stroke.dashes = {1, 2};
    model::StrokeProps stroke_copy = stroke;
    stroke_copy.dashes.push_back(3);
    EXPECT_EQ(stroke.dashes.size(), 2u);
    EXPECT_FALSE(stroke_copy.brush.has_value());
}

}  // namespace
}  // namespace brendosta::engine

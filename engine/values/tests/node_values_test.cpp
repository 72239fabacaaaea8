/*
 * Checks which version a library component gets when it is published again, and the defaults of
 * new text data. The tests copy a published Library document, edit the copy and let
 * component_unchanged_since_publish compare the two: an unchanged component keeps its old version,
 * a changed one takes the new one.
 */
#include <gtest/gtest.h>

#include "engine/values/node_values.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Copies of doc keep their node ids, so the ids stored here address the same layers in each edited
// copy.
struct Library {
    model::Document doc = model::new_document("Lib");
    model::NodeId page = 0, frame = 0, component = 0, child = 0;
    Library() {
        page = model::add_page(doc, "Page");
        frame = *model::add_new_node(doc, page, model::Frame{}, "Holder", 0, 0, 500, 500);
        component = *model::add_new_node(doc, page, model::Component{}, "Button", 0, 0, 100, 40);
        child = *model::add_new_node(doc, component, model::Rectangle{}, "Bg", 0, 0, 100, 40);
    }
};

// The manifest records the component at version 3 and 4 is offered as the new one, so a result of
// 3 means unchanged and 4 means changed. 0 means that no entry came back, which is also reported
// as a failure.
std::uint64_t version_after(const Library& published, const model::Document& now) {
    model::LibraryManifest manifest;
    manifest.components.push_back(model::LibraryAsset{published.component, "Button", false, 3, false});
    auto entry = component_unchanged_since_publish(published.component, now,
                                                   PreviousPublication{&manifest, &published.doc}, 4, {});
    EXPECT_TRUE(entry.has_value());
    return entry ? entry->version : 0;
}

TEST(ComponentUnchangedSincePublish, MovesKeepTheVersion) {
    const Library lib;
    model::Document moved = lib.doc;
    // Neither a new position nor a new parent counts as a change, since both concern where the
    // component sits and not what it contains.
    model::node_mut(moved, lib.component)->transform = geom::Affine::translate(40, 40);
    EXPECT_EQ(version_after(lib, moved), 3u);
    model::Document reparented = lib.doc;
    ASSERT_TRUE(model::move_node(reparented, lib.component, lib.frame));
    EXPECT_EQ(version_after(lib, reparented), 3u);
}

TEST(ComponentUnchangedSincePublish, ChangesTakeTheNewVersion) {
    const Library lib;
    // Covers the component's own name and size, a property of its child, and a child added or
    // removed.
    const std::vector<std::function<void(model::Document&)>> edits = {
        [&](model::Document& d) { model::node_mut(d, lib.component)->name = "Button 2"; },
        [&](model::Document& d) { model::node_mut(d, lib.component)->width = 120; },
        [&](model::Document& d) { model::node_mut(d, lib.child)->opacity = 0.5f; },
        [&](model::Document& d) {
            (void)model::add_new_node(d, lib.component, model::Rectangle{}, "Extra", 0, 0, 1, 1);
        },
        [&](model::Document& d) { (void)model::delete_node(d, lib.child); },
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        // Each edit starts from a fresh copy, so an earlier edit can't hide one that goes
        // unnoticed.
        model::Document d = lib.doc;
        edits[i](d);
        EXPECT_EQ(version_after(lib, d), 4u) << "edit " << i;
    }
}

TEST(ComponentUnchangedSincePublish, EntryFields) {
    const Library lib;
    // An id with no node gives no entry.
    EXPECT_EQ(component_unchanged_since_publish(12345, lib.doc, std::nullopt, 1, {}), std::nullopt);
    // With nothing published before, the given version 1 is used. The last field is true because
    // the id is in the set passed as the last argument.
    auto first = component_unchanged_since_publish(lib.component, lib.doc, std::nullopt, 1, {lib.component});
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (model::LibraryAsset{lib.component, "Button", false, 1, true}));
    // Absent from the previous publication: the new version.
    model::LibraryManifest other;
    // The two documents are identical, yet the version is 7: with no manifest entry there is no
    // old version to keep.
    auto absent = component_unchanged_since_publish(lib.component, lib.doc,
                                                    PreviousPublication{&other, &lib.doc}, 7, {});
    EXPECT_EQ(absent->version, 7u);
}

TEST(NewTextData, Defaults) {
    const model::TextData d = new_text_data();
    EXPECT_EQ(d.style.font_family, "Inter");
    EXPECT_EQ(d.style.font_style, "Regular");
    EXPECT_EQ(d.style.font_size, 12);
    EXPECT_TRUE(d.characters.empty() && d.runs.empty() && d.paragraphs.empty() && d.features.empty());
    EXPECT_FALSE(d.path.has_value());
}

}  // namespace
}  // namespace brendosta::engine

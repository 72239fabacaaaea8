// Tab, version, branch and link listings, and the tab state records of multi-step runs.

#include <gtest/gtest.h>

#include "engine/reports/listings.h"
#include "json/print.h"

namespace brendosta::engine {
namespace {

// Builds the common starting point: three clean tabs without paths, with the middle one active.
// Ids are one higher than positions, so a test can tell whether a number is a tab id or an index.
Session three_tabs() {
    Session s;
    for (const char* name : {"A", "B", "C"}) {
        DocumentTab t = new_tab_from_document(model::new_document(name));
        // Sharing the pointer is what makes the tab clean, since the dirty state depends on the
        // snapshot's identity and not on its content.
        t.saved = t.document;
        s.tabs.push_back(std::move(t));
    }
    s.tabs[0].id = 1;
    s.tabs[1].id = 2;
    s.tabs[2].id = 3;
    s.active = 1;
    return s;
}

TEST(Listings, DocumentEntries) {
    Session s = three_tabs();
    s.tabs[0].path = "/tmp/a.pelto";
    EXPECT_EQ(json::json_to_compact_text(document_list_entry(s.tabs[0], 0, s.active)),
              R"({"active":false,"dirty":false,"index":0,"name":"A","path":"/tmp/a.pelto"})");
    // Summing the flags over all tabs shows that exactly one entry is active.
    int active = 0;
    for (std::size_t i = 0; i < s.tabs.size(); ++i)
        active += document_list_entry(s.tabs[i], i, s.active)["active"].get<bool>();
    EXPECT_EQ(active, 1);
    // A tab without a path still has the key, with null as its value.
    EXPECT_TRUE(document_list_entry(s.tabs[1], 1, 1)["path"].is_null());

    // An equal copy is not the saved snapshot.
    s.tabs[1].document = make_snapshot(*s.tabs[1].saved);
    EXPECT_EQ(document_list_entry(s.tabs[1], 1, 1)["dirty"], true);
    // The own flag speaks when the snapshot is the saved one.
    s.tabs[2].extra_dirty = true;
    EXPECT_EQ(document_list_entry(s.tabs[2], 2, 1)["dirty"], true);

    // While a version shows, the document kept aside decides.
    DocumentTab& t = s.tabs[0];
    // The preview keeps the saved snapshot aside while the tab shows another document. The tab
    // therefore counts as clean, although what it shows differs from what was saved, and turns
    // dirty once the document kept aside is replaced.
    VersionPreview p;
    p.version = "v1";
    p.current = t.saved;
    t.preview = p;
    t.document = make_snapshot(model::new_document("old version"));
    EXPECT_EQ(document_list_entry(t, 0, 1)["dirty"], false);
    t.preview->current = make_snapshot(model::new_document("edited"));
    EXPECT_EQ(document_list_entry(t, 0, 1)["dirty"], true);
}

TEST(Listings, VersionEntries) {
    Session s = three_tabs();
    json::Json v = {{"id", "v1"}, {"name", "First"}};
    EXPECT_FALSE(version_list_entry(v, "v1", s.tabs[0]).contains("previewing"));
    s.tabs[0].preview = VersionPreview{"v1", "First", {}, s.tabs[0].document, 0, std::nullopt};
    EXPECT_EQ(version_list_entry(v, "v1", s.tabs[0])["previewing"], true);
    // Ids are compared whole, so v10 doesn't match a preview of v1. The id argument decides here,
    // as the JSON record still says v1.
    EXPECT_FALSE(version_list_entry(v, "v10", s.tabs[0]).contains("previewing"));
}

TEST(Listings, BranchEntries) {
    Session s = three_tabs();
    // The link names the file by tab id 2, which sits at index 1. The branch tab itself has id 3
    // and index 2, so the 2 expected from branch_listing_tab is an id, while the "index":2 in the
    // entry below is a position.
    s.tabs[2].branch_of = BranchLink{2, "b1"};
    s.active = 2;
    ASSERT_EQ(branch_listing_tab(s), 2u);  // the file the active branch tab belongs to
    BranchInfo open{"b1", "Explore", 1700000000, BranchState::active};
    EXPECT_EQ(json::json_to_compact_text(branch_list_entry(open, s, 2)),
              R"({"id":"b1","index":2,"name":"Explore","state":"active","time":1700000000})");
    BranchInfo closed{"b2", "Old", 5, BranchState::archived};
    // No tab is linked to b2, so its entry has no index.
    EXPECT_EQ(json::json_to_compact_text(branch_list_entry(closed, s, 2)),
              R"({"id":"b2","name":"Old","state":"archived","time":5})");
    // Open, but linked to another file's tab.
    EXPECT_FALSE(branch_list_entry(open, s, 1).contains("index"));
}

TEST(Listings, LinkEntries) {
    // The flag becomes a word: true is written as "view" and false as "edit".
    EXPECT_EQ(json::json_to_compact_text(file_link_entry({"l1", true, "Review", 42})),
              R"({"access":"view","created":42,"id":"l1","label":"Review"})");
    EXPECT_EQ(file_link_entry({"l2", false, "", 0})["access"], "edit");
}

TEST(Listings, TabViewsShareSnapshots) {
    Session s = three_tabs();
    s.tabs[1].selection = {4, 5};
    for (int i = 0; i < 3; ++i)
        s.tabs[1].history.undo.push_back(UndoEntry{});
    // The raw pointer is compared later to prove that a view shares the tab's document instead of
    // copying it.
    const model::Document* before = s.tabs[1].document.get();
    auto views = document_tab_views(s.tabs);
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[1].document.get(), before);
    // The view carries the tab's id, 2, not its position, 1. The history length is the number of
    // undo entries pushed above.
    EXPECT_EQ(views[1].tab, 2u);
    EXPECT_EQ(views[1].history_length, 3u);
    EXPECT_EQ(views[1].selection, (std::vector<NodeId>{4, 5}));
}

}  // namespace
}  // namespace brendosta::engine

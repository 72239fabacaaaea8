/*
 * Checks the state a tab keeps around its document: saved or not, a version being previewed, the
 * focused layer, branches and the selection to restore. The document is held as a snapshot, and
 * much of this rests on which snapshot it is rather than on equal content. Tests therefore make a
 * new snapshot with make_snapshot, or edit through document_make_mut, and then put an earlier
 * snapshot back. The last test checks the selection text handed to plugins.
 */
#include "engine/tab_state.h"

#include <gtest/gtest.h>

#include "engine/new_file.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// A tab counts as saved while it holds the very snapshot marked as saved. Undo brings that
// snapshot back and so clears the mark, whereas an equal copy does not.
TEST(TabState, SavedIsSnapshotIdentity) {
    DocumentTab tab = new_tab_from_document(new_file_document(std::string("d")));
    mark_tab_unsaved(tab);
    EXPECT_TRUE(has_unsaved_changes(tab));  // even an empty document
    mark_tab_saved(tab);
    EXPECT_FALSE(has_unsaved_changes(tab));

    Snapshot saved = tab.document;
    // Edits a copy, so the saved snapshot keeps its content and can be put back below.
    model::Document edited = *saved;
    edited.name = "e";
    tab.document = make_snapshot(edited);  // an edit
    EXPECT_TRUE(has_unsaved_changes(tab));
    tab.document = saved;  // undo back to the saved snapshot
    EXPECT_FALSE(has_unsaved_changes(tab));
    tab.document = make_snapshot(*saved);  // equal content, another snapshot
    EXPECT_TRUE(has_unsaved_changes(tab));

    tab.document = saved;
    // This flag makes the tab unsaved even while it shows the saved snapshot; marking the tab
    // saved clears it.
    tab.extra_dirty = true;
    EXPECT_TRUE(has_unsaved_changes(tab));
    mark_tab_saved(tab);
    EXPECT_FALSE(has_unsaved_changes(tab));

    // While a text preview shows, the document from before it counts.
    tab.text_preview = tab.document;
    // The shown document now differs from the saved one, but text_preview holds the saved
    // snapshot, so the tab still counts as saved.
    tab.document = make_snapshot(edited);
    EXPECT_FALSE(has_unsaved_changes(tab));
}

TEST(TabState, PreviewVersion) {
    model::Document own = new_file_document(std::string("own"));
    NodeId own_page = own.pages[0];
    NodeId second = model::add_page(own, "Second");
    DocumentTab tab = new_tab_from_document(own);
    tab.page = second;
    // Goes into the tab's document and not into own, which is used further down as a version
    // without this layer.
    NodeId layer =
        *model::add_new_node(document_make_mut(tab.document), second, model::Rectangle{}, "r", 0, 0, 1, 1);
    tab.selection = {layer};
    tab.text_edit = TextEditState{layer, 0, 0, false, std::nullopt};
    // Taken after the last edit, so that the later checks can tell by identity that the tab's own
    // document was kept and came back.
    Snapshot mine = tab.document;

    // The version has the first page only and names it as current: the tab shows that one.
    model::Document v1 = new_file_document(std::string("v1"));
    v1.pages = {own_page};
    v1.current_page = own_page;
    preview_version(tab, "ver1", "First", make_snapshot(v1));
    // The tab was on the second page, which v1 lacks, so it falls back to the version's current
    // page. Selection and text editing are ended because they belong to the document set aside.
    EXPECT_EQ(tab.page, own_page);
    EXPECT_TRUE(tab.selection.empty());
    EXPECT_FALSE(tab.text_edit);
    EXPECT_EQ(tab.document->name, "v1");
    ASSERT_TRUE(tab.preview);
    EXPECT_EQ(tab.preview->current, mine);

    // A second version first restores the tab's own state, so it is still what is kept aside.
    preview_version(tab, "ver2", "Second", make_snapshot(own));
    ASSERT_TRUE(tab.preview);
    // Still the tab's own document and not v1: previews do not stack, so one discard is enough to
    // get back.
    EXPECT_EQ(tab.preview->current, mine);
    EXPECT_EQ(tab.preview->selection, (std::vector<NodeId>{layer}));
    EXPECT_EQ(tab.preview->page, second);
    EXPECT_EQ(tab.page, second);  // this version has the page
    discard_preview(tab);
    EXPECT_EQ(tab.document, mine);
}

// The answer pairs whether the focused layer lies on the tab's page with the focused id itself.
// The id is returned even when the layer is elsewhere or does not exist.
TEST(TabState, FocusAndRestorePoint) {
    DocumentTab tab = new_tab_from_document(new_file_document(std::string("d")));
    model::Document& doc = document_make_mut(tab.document);
    NodeId page = doc.pages[0];
    NodeId other = model::add_page(doc, "Other");
    NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "f", 0, 0, 10, 10);
    NodeId inner = *model::add_new_node(doc, frame, model::Rectangle{}, "r", 0, 0, 1, 1);
    NodeId away = *model::add_new_node(doc, other, model::Frame{}, "g", 0, 0, 10, 10);
    tab.page = page;
    using Answer = std::pair<bool, std::optional<NodeId>>;
    EXPECT_EQ(focus_on_current_page(tab), (Answer{false, std::nullopt}));
    // A layer inside a frame, not directly on the page, so its page has to be found through its
    // parents.
    tab.focus = inner;
    EXPECT_EQ(focus_on_current_page(tab), (Answer{true, inner}));
    tab.focus = away;
    EXPECT_EQ(focus_on_current_page(tab), (Answer{false, away}));
    // An id that is not in the document: the answer is false, as for a layer on another page.
    tab.focus = 999999;
    EXPECT_EQ(focus_on_current_page(tab), (Answer{false, NodeId{999999}}));

    remember_restore_point(tab);
    EXPECT_EQ(tab.restore_point, tab.document);
}

TEST(TabState, Branches) {
    DocumentTab tab = new_tab_from_document(new_file_document(std::string("d")));
    tab.branches = {BranchRecord{"old", "Old", tab.document, {}}};
    // The given list replaces the old one instead of adding to it, so only "b" is left.
    DocumentTab with = tab_with_branches(tab, {BranchRecord{"b", "B", tab.document, {}}});
    ASSERT_EQ(with.branches.size(), 1u);
    EXPECT_EQ(with.branches[0].id, "b");
}

TEST(TabState, ChangedTabStateNeedsANewSnapshotAndNoGesture) {
    Session s = session_with_document(new_file_document(std::string("d")));
    DocumentTab& tab = s.tabs.front();
    // Remembers a selection of layers 3 and 4 together with the snapshot, tab and page it belonged
    // to.
    const SavedTabState saved{{3, 4}, tab.document, tab.id, tab.page};
    EXPECT_EQ(changed_tab_state(saved, s.tabs), std::nullopt);  // the very snapshot it was
    tab.document = make_snapshot(*tab.document);                // equal content, a new snapshot
    auto changed = changed_tab_state(saved, s.tabs);
    ASSERT_TRUE(changed);
    // What comes back is the saved state, with the old selection and the old snapshot, not the
    // tab's present one.
    EXPECT_EQ(changed->selection, (std::vector<NodeId>{3, 4}));
    EXPECT_EQ(changed->document, saved.document);
    // The snapshot still differs from the saved one; the gesture in progress alone is what holds
    // the answer back.
    tab.gesture = Gesture{"Drag", {}, tab.document};
    EXPECT_EQ(changed_tab_state(saved, s.tabs), std::nullopt);
    tab.gesture.reset();
    SavedTabState gone = saved;
    // An id that no tab in the session has, so there is nothing to compare the saved state with.
    gone.tab = tab.id + 1;
    EXPECT_EQ(changed_tab_state(gone, s.tabs), std::nullopt);
}

TEST(TabState, SelectionJsonForPlugin) {
    Session empty;
    EXPECT_EQ(selection_json_for_plugin(empty), "[]");
    Session s = session_with_document(new_file_document(std::string("d")));
    EXPECT_EQ(selection_json_for_plugin(s), "[]");
    // The middle id is 2^32 + 2: cut to 32 bits it would read as 2, the same as the last one. The
    // ids are out of order to show that the selection's own order is kept.
    s.tabs.front().selection = {7, 4294967298ull, 2};
    EXPECT_EQ(selection_json_for_plugin(s), "[7,4294967298,2]");
}

}  // namespace
}  // namespace brendosta::engine

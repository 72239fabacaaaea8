/*
 * Checks the rules of tabs and sessions below the command level, and how document snapshots share
 * memory. The session tests build tabs directly and look at the view, selection, ids, toggles and
 * summary that result. The snapshot tests pin copy on write: a copy shares its collections until
 * one side is changed.
 */
#include <gtest/gtest.h>

#include "engine/snapshots.h"
#include "engine/tests/engine_fixture.h"

namespace brendosta::engine {
namespace {

using json::Json;

// A document without pages is given one. The added page is part of the saved snapshot as well, so
// the new tab does not start out unsaved.
TEST(Session, NewTabOfADocumentWithoutPages) {
    DocumentTab tab = new_tab_from_document(model::new_document("Empty"));
    ASSERT_EQ(tab.document->pages.size(), 1u);
    EXPECT_EQ(model::node_by_id(*tab.document, tab.page)->name, "Page 1");
    EXPECT_EQ(tab.document, tab.saved);
    EXPECT_FALSE(has_unsaved_changes(tab));
    EXPECT_EQ(tab.view.zoom, 1);
    EXPECT_EQ(tab.view.center_x, 500);
    EXPECT_EQ(tab.view.center_y, 300);
    EXPECT_EQ(tab.revision, 1u);
    EXPECT_EQ(tab.history.limit, 1000u);
}

TEST(Session, FittingThePage) {
    model::Document doc = testing::doc_with_rects(0);
    NodeId page = doc.pages[0];
    (void)model::add_new_node(doc, page, model::Rectangle{}, "dot", 40, 60, 0, 0);
    DocumentTab dot = new_tab_from_document(doc);
    EXPECT_EQ(dot.view.zoom, 1);  // a point: zoom unchanged, centred on it
    EXPECT_EQ(dot.view.center_x, 40);
    EXPECT_EQ(dot.view.center_y, 60);

    model::Document huge = testing::doc_with_rects(0);
    (void)model::add_new_node(huge, huge.pages[0], model::Rectangle{}, "big", 0, 0, 1e7, 1e7);
    // Fitting ten million units would need a far smaller zoom; it stops at 0.02 instead.
    EXPECT_EQ(new_tab_from_document(huge).view.zoom, 0.02);

    ViewState v;
    // The last argument caps the zoom: a rectangle of one unit would fit at far more than 4. The
    // view centres on its middle, 0.5.
    zoom_view_to_rect(v, geom::Rect{0, 0, 1, 1}, 4);
    EXPECT_EQ(v.zoom, 4);
    EXPECT_EQ(v.center_x, 0.5);
}

TEST(Session, SelectionUpkeep) {
    model::Document doc = testing::doc_with_rects(2);
    NodeId other_page = model::add_page(doc, "Page 2");
    auto elsewhere = model::add_new_node(doc, other_page, model::Rectangle{}, "x", 0, 0, 1, 1);
    Session s = session_with_document(std::move(doc));
    NodeId a = testing::first_child(s);
    std::uint64_t rev = s.tabs[0].revision;
    // The repeated id, the unknown id 999, the page itself and the layer on another page are all
    // dropped. The whole call raises the revision once.
    set_selection(s, {a, a, 999, s.tabs[0].page, *elsewhere});
    EXPECT_EQ(s.tabs[0].selection, std::vector<NodeId>{a});
    EXPECT_EQ(s.tabs[0].revision, rev + 1);
    Session none;
    set_selection(none, {1});  // nothing happens
    EXPECT_TRUE(selected_ids(none).empty());
}

TEST(Session, TabIdsAreNeverReused) {
    Session s = testing::test_session();
    std::uint64_t first = s.tabs[0].id;
    s.tabs.clear();
    s.tabs.push_back(new_tab_from_document(testing::doc_with_rects(1)));
    // The list was emptied in between, so new ids cannot be derived from the tabs that are open.
    EXPECT_GT(s.tabs[0].id, first);
}

TEST(Session, RememberedTogglesReachOnlyNewTabs) {
    Session s = testing::test_session();
    // Marks the first tab as served while nothing is remembered. Without this call it would count
    // as new below and take the rulers too.
    apply_remembered_toggles(s);
    s.prefs.view_toggles["view.rulers"] = true;
    s.prefs.view_toggles["view.outlines"] = true;
    s.tabs.push_back(new_tab_from_document(testing::doc_with_rects(1)));
    apply_remembered_toggles(s);
    EXPECT_FALSE(s.tabs[0].view.rulers);
    EXPECT_TRUE(s.tabs[1].view.rulers);
    EXPECT_FALSE(s.tabs[1].view.outlines);  // never carried over
}

TEST(Session, PreviewAndSummary) {
    Session s = testing::test_session();
    DocumentTab& t = s.tabs[0];
    // Without a preview there is nothing to discard, so the call returns false and the revision
    // stays put.
    EXPECT_FALSE(discard_preview(t));
    EXPECT_EQ(t.revision, 1u);
    EXPECT_EQ(session_summary(Session()).dump(), R"({"documents":0})");
    // JSON has no infinity, so the summary has to give null for such a zoom.
    t.view.zoom = std::numeric_limits<double>::infinity();
    Json summary = session_summary(s);
    EXPECT_TRUE(summary["zoom"].is_null());
    EXPECT_EQ(summary["tool"], "move");
    EXPECT_EQ(summary["documents"], 1);
    EXPECT_EQ(summary["dirty"], false);
}

TEST(Snapshots, CopiesShareEveryCollection) {
    model::Document doc = testing::doc_with_rects(50);
    model::Document copy = document_copy(doc);
    EXPECT_TRUE(copy.nodes.same_as(doc.nodes));
    EXPECT_TRUE(copy.styles.same_as(doc.styles));
    EXPECT_TRUE(copy.variables.variables.same_as(doc.variables.variables));
    EXPECT_TRUE(document_snapshot_eq(copy, doc));
    // Writing through node_mut detaches the copy's nodes; the original keeps its own.
    model::node_mut(copy, model::node_by_id(copy, copy.pages[0])->children[0])->name = "other";
    EXPECT_FALSE(document_snapshot_eq(copy, doc));
}

TEST(Snapshots, MakeMutCopiesOnlyWhenShared) {
    Snapshot snap = make_snapshot(testing::doc_with_rects(1));
    // A plain pointer, because a second Snapshot would count as an owner and force the copy this
    // check rules out.
    const model::Document* alone = snap.get();
    document_make_mut(snap);
    EXPECT_EQ(snap.get(), alone);
    Snapshot other = snap;
    document_make_mut(snap).name = "changed";
    EXPECT_NE(snap.get(), other.get());
    EXPECT_EQ(other->name, "Doc");
    // Even the forced copy shares its nodes, since only the name was changed.
    EXPECT_TRUE(snap->nodes.same_as(other->nodes));
}

}  // namespace
}  // namespace brendosta::engine

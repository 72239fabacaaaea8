// Session rules that the commands rely on: undo keeps the clipboard's record of copied main components in
// step with the document, and remembered view toggles reach only tabs opened after they were remembered.

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

TEST(SessionUndo, PrunesCopiedComponentsThatTheUndoRemoved) {
    DocBuilder b;
    NodeId keep = b.add(model::Component{}, "Kept", 0, 0, 50, 50);
    b.doc.touched.clear();
    const model::Document before = b.doc;
    NodeId made = b.add(model::Component{}, "Made", 100, 0, 50, 50);
    Session s = b.session();
    DocumentTab& t = s.tabs[0];
    t.history.undo.push_back(UndoEntry{"Create component", {}, make_snapshot(before), b.page});
    set_selection(s, {keep, made});
    run(s, "edit.copy");
    ASSERT_EQ(s.clipboard.copied_components, (std::set<NodeId>{keep, made}));

    run(s, "edit.undo");
    EXPECT_EQ(s.clipboard.copied_components, std::set<NodeId>{keep});
    run(s, "edit.redo");  // redo brings the layer back but not the record
    EXPECT_EQ(s.clipboard.copied_components, std::set<NodeId>{keep});
}

TEST(SessionUndo, LeavesTheRecordOfAnotherTabsCopy) {
    DocBuilder b;
    const model::Document before = b.doc;
    NodeId made = b.add(model::Component{}, "Made", 0, 0, 50, 50);
    Session s = b.session();
    set_selection(s, {made});
    run(s, "edit.copy");
    s.tabs.push_back(new_tab_from_document(b.doc));
    s.active = 1;
    s.tabs[1].history.undo.push_back(UndoEntry{"Create component", {}, make_snapshot(before), b.page});
    run(s, "edit.undo");
    EXPECT_EQ(s.clipboard.copied_components, std::set<NodeId>{made});
}

TEST(RememberedToggles, ReachOnlyTabsOpenedLater) {
    DocBuilder b;
    Session s = b.session();
    s.tabs.push_back(new_tab_from_document(model::new_document("Opened before")));
    run(s, "view.get");  // both tabs have had the (empty) remembered toggles
    run(s, "view.rulers", Json{{"on", true}});
    run(s, "view.proofSrgb", Json{{"on", true}});
    s.active = 1;
    run(s, "view.get");
    EXPECT_FALSE(s.tabs[1].view.rulers);

    s.tabs.push_back(new_tab_from_document(model::new_document("Opened after")));
    s.active = 2;
    run(s, "view.get");
    EXPECT_TRUE(s.tabs[2].view.rulers);
    EXPECT_FALSE(s.tabs[2].view.proof_srgb);  // never remembered, even if the map held it
    s.prefs.view_toggles["view.proofSrgb"] = true;
    s.tabs.push_back(new_tab_from_document(model::new_document("Last")));
    s.active = 3;
    run(s, "view.get");
    EXPECT_FALSE(s.tabs[3].view.proof_srgb);
}

}  // namespace
}  // namespace brendosta::engine::testing

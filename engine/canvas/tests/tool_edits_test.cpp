/*
 * These tests drive edit_with_undo through a session the way a canvas drag does: begin a gesture,
 * run one or more steps, then look at the tab. They pin down that a step starts from the document
 * saved when the gesture began, that the tab changes only when a step gives something new, and
 * that a failing step changes nothing. The order matters in each case, since a step without
 * begin_gesture is refused. The tab's document, selection and revision are the state the checks
 * read.
 */
#include "engine/canvas/tool_edits.h"

#include <gtest/gtest.h>

#include "engine/history.h"
#include "engine/snapshots.h"
#include "engine/tests/engine_fixture.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Moves the layer to x = start + dx, as a drag step computed from the gesture's start.
GestureEdit move_to(NodeId id, double dx) {
    // Captures by value, because the returned closure runs after move_to has returned and its
    // parameters are gone.
    return [=](model::Document& doc) -> EngineResult<json::Json> {
        model::Node* n = model::node_mut(doc, id);
        if (!n) return fail(NoSuchNode{id});
        // Adding is enough to place the layer, since edit_with_undo passes a fresh copy of the
        // gesture's starting document. With a start of 0, dx 5 and then dx 8 give 5 and then 8.
        n->transform.e += dx;
        return json::Json{{"x", n->transform.e}};
    };
}

// The two preconditions are checked in order, tab first and gesture second, and both before the
// edit runs. That is why the id 1 given for the empty session never has to exist.
TEST(ToolEdits, NeedsATabAndAnOpenGesture) {
    Session empty;
    auto no_tab = edit_with_undo(empty, move_to(1, 1));
    ASSERT_FALSE(no_tab);
    EXPECT_TRUE(no_tab.error().is<NoOpenDocument>());

    Session s = testing::test_session(2);
    const Snapshot before = s.tabs[0].document;
    auto no_gesture = edit_with_undo(s, move_to(testing::first_child(s), 5));
    ASSERT_FALSE(no_gesture);
    EXPECT_EQ(no_gesture.error().text(), "no gesture in progress");
    // The refused call must leave the tab showing the same document as before it.
    EXPECT_EQ(s.tabs[0].document, before);
}

// Two steps in one gesture must not add up: the second one ignores the x of 5 that the first one
// installed.
TEST(ToolEdits, StepsStartFromTheGesturesDocument) {
    Session s = testing::test_session(2);
    const NodeId id = testing::first_child(s);
    ASSERT_TRUE(begin_gesture(s, "Move"));
    ASSERT_TRUE(edit_with_undo(s, move_to(id, 5)));
    auto second = edit_with_undo(s, move_to(id, 8));
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)["x"], 8.0);  // not 13: each step starts from the start
    EXPECT_EQ(model::node_by_id(*s.tabs[0].document, id)->transform.e, 8);
}

// Repeating a step with the same dx rebuilds the same document from the start, so edit_with_undo
// returns success early, without replacing the tab's document.
TEST(ToolEdits, SameResultInstallsNothing) {
    Session s = testing::test_session(2);
    const NodeId id = testing::first_child(s);
    ASSERT_TRUE(begin_gesture(s, "Move"));
    ASSERT_TRUE(edit_with_undo(s, move_to(id, 5)));
    const Snapshot shown = s.tabs[0].document;
    const auto revision = s.tabs[0].revision;
    ASSERT_TRUE(edit_with_undo(s, move_to(id, 5)));
    EXPECT_EQ(s.tabs[0].document, shown);
    // The revision goes up only when a step is installed, so an unchanged value shows that the
    // second step took the early return.
    EXPECT_EQ(s.tabs[0].revision, revision);
}

// Covers the two ways a step treats the tab's state: a successful one puts back the selection the
// gesture began with, and a failing one leaves document, selection and revision alone.
TEST(ToolEdits, SelectionIsTheGesturesAndFailuresLeaveNoTrace) {
    Session s = testing::test_session(3);
    const NodeId id = testing::first_child(s);
    set_selection(s, {id});
    ASSERT_TRUE(begin_gesture(s, "Move"));
    // Empties only the tab's selection. The gesture holds its own list, and the next step installs
    // that one.
    s.tabs[0].selection.clear();  // whatever happened since
    ASSERT_TRUE(edit_with_undo(s, move_to(id, 2)));
    EXPECT_EQ(s.tabs[0].selection, std::vector<NodeId>{id});

    const Snapshot shown = s.tabs[0].document;
    const auto revision = s.tabs[0].revision;
    // Writes to the document before failing, so the test would notice if the edit ran on the shown
    // document and not on a private copy.
    GestureEdit halfway = [&](model::Document& doc) -> EngineResult<json::Json> {
        model::node_mut(doc, id)->name = "half";
        return fail(InvalidParams{"vector.edit.paint", "click inside a closed area"});
    };
    auto failed = edit_with_undo(s, halfway);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text(),
              "invalid parameters for `vector.edit.paint`: click inside a closed area");
    EXPECT_EQ(s.tabs[0].document, shown);
    EXPECT_EQ(s.tabs[0].revision, revision);
}

// The step back to dx 0 still has to be installed, because it is compared with the shown document
// at x 30 and not with the start. Only then does end_gesture find the document as it began and add
// no undo step.
TEST(ToolEdits, DraggingAwayAndBackLeavesNoUndoStep) {
    Session s = testing::test_session(2);
    const NodeId id = testing::first_child(s);
    const std::size_t steps = s.tabs[0].history.undo.size();
    ASSERT_TRUE(begin_gesture(s, "Move"));
    ASSERT_TRUE(edit_with_undo(s, move_to(id, 30)));
    ASSERT_TRUE(edit_with_undo(s, move_to(id, 0)));
    ASSERT_TRUE(end_gesture(s));
    EXPECT_EQ(s.tabs[0].history.undo.size(), steps);
    EXPECT_EQ(model::node_by_id(*s.tabs[0].document, id)->transform.e, 0);
}

// The service gets layer records taken from the gesture's starting document, although it is called
// after the edit has run on the copy.
TEST(ToolEdits, BindingsServiceSeesTheLayersAsTheGestureBegan) {
    Session s = testing::test_session(2);
    const NodeId id = testing::first_child(s);
    // The second id belongs to no layer, to show that a lookup without a result leaves no null
    // record in the span the callback dereferences.
    s.tabs[0].selection = {id, 999999};
    ASSERT_TRUE(begin_gesture(s, "Move"));
    std::vector<double> seen;
    // These services replace the default ones for this call, so the default unbinding does not run
    // here.
    GestureServices services;
    services.visit_node_parents = [&](model::Document&, std::span<const model::NodeRecord> before) {
        for (const auto& n : before)
            seen.push_back(n->transform.e);
    };
    ASSERT_TRUE(edit_with_undo(s, move_to(id, 4), services));
    // One entry with x 0 proves both points: the edit had already moved the copy to 4, and the
    // unknown id added nothing.
    EXPECT_EQ(seen, std::vector<double>{0});  // the missing id is skipped
}

}  // namespace
}  // namespace brendosta::engine

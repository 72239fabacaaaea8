#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "engine/history.h"
#include "engine/tests/engine_fixture.h"

namespace brendosta::engine {
namespace {

using json::Json;
using testing::first_child;
using testing::test_session;

Json move_to(NodeId id, double x) {
    return Json{{"id", id}, {"x", x}};
}

TEST(Gesture, ManyCommandsOneStepWithTheFirstLabel) {
    Session s = test_session();
    NodeId a = first_child(s);
    ASSERT_TRUE(begin_gesture(s, "Drag"));
    ASSERT_TRUE(begin_gesture(s, "Other"));
    for (int x = 1; x <= 20; ++x)
        ASSERT_TRUE(execute_command(s, "test.setX", move_to(a, x)));
    EXPECT_TRUE(s.tabs[0].history.undo.empty());
    ASSERT_TRUE(end_gesture(s));
    ASSERT_EQ(s.tabs[0].history.undo.size(), 1u);
    EXPECT_EQ(s.tabs[0].history.undo[0].label, "Drag");
    ASSERT_TRUE(session_undo(s));
    EXPECT_EQ(model::node_by_id(*s.tabs[0].document, a)->transform.e, 0);
}

TEST(Gesture, DragBackToTheStartRecordsNothing) {
    Session s = test_session();
    NodeId a = first_child(s);
    Snapshot start = s.tabs[0].document;
    ASSERT_TRUE(begin_gesture(s, "Drag"));
    ASSERT_TRUE(execute_command(s, "test.setX", move_to(a, 40)));
    ASSERT_TRUE(execute_command(s, "test.setX", move_to(a, 0)));
    EXPECT_NE(s.tabs[0].document, start);
    ASSERT_TRUE(end_gesture(s));
    EXPECT_TRUE(s.tabs[0].history.undo.empty());
    EXPECT_EQ(s.tabs[0].document, start);  // identity kept: no unsaved changes
    EXPECT_FALSE(has_unsaved_changes(s.tabs[0]));
    EXPECT_TRUE(end_gesture(s));  // none open: fine
}

TEST(Gesture, RefusedWhenTheTabMayNotBeEdited) {
    Session s = test_session();
    s.live.entries[3] = LiveEntry{.owner_tab = s.tabs[0].id,
                                  .shared_tab = s.tabs[0].id,
                                  .guest = GuestConnection{.view_only = true},
                                  .state = LiveConnection::live};
    EXPECT_EQ(
        begin_gesture(s, "Drag").error().text(),
        "command `Drag` is not available right now: View only: the link you joined with lets you see this "
        "file, not change it");
    Session none;
    EXPECT_EQ(begin_gesture(none, "Drag").error(), EngineError(NoOpenDocument{}));
}

TEST(History, GuestChangesGoToTheLiveSessionNotTheUndoStack) {
    Session s = test_session();
    NodeId a = first_child(s);
    s.live.entries[3] = LiveEntry{.owner_tab = s.tabs[0].id,
                                  .shared_tab = s.tabs[0].id,
                                  .guest = GuestConnection{},
                                  .state = LiveConnection::live};
    ASSERT_TRUE(execute_command(s, "test.setX", move_to(a, 4)));
    EXPECT_TRUE(s.tabs[0].history.undo.empty());
    s.live.entries[3].guest.reset();  // hosting: recorded locally
    s.live.entries[3].state = LiveConnection::live;
    s.live.entries[3].description = SessionDescription{};
    ASSERT_TRUE(execute_command(s, "test.setX", move_to(a, 5)));
    EXPECT_EQ(s.tabs[0].history.undo.size(), 1u);
}

TEST(History, UndoKeepsThePageOnlyWhenItStillExists) {
    Session s = test_session();
    NodeId a = first_child(s);
    ASSERT_TRUE(execute_command(s, "test.setX", move_to(a, 4)));
    s.tabs[0].history.undo.back().page = 987654;
    NodeId page = s.tabs[0].page;
    ASSERT_TRUE(session_undo(s));
    EXPECT_EQ(s.tabs[0].page, page);
    ASSERT_EQ(s.tabs[0].history.redo.size(), 1u);
    EXPECT_EQ(s.tabs[0].history.redo[0].label, "Set x");
}

TEST(History, LimitOfZeroKeepsOneStep) {
    Session s = test_session();
    NodeId a = first_child(s);
    s.tabs[0].history.limit = 0;
    for (int x = 1; x <= 3; ++x)
        ASSERT_TRUE(execute_command(s, "test.setX", move_to(a, x)));
    ASSERT_EQ(s.tabs[0].history.undo.size(), 1u);
}

}  // namespace
}  // namespace brendosta::engine

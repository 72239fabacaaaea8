/*
 * Checks how commands become undo steps: one by one, joined by a gesture, or not at all for a
 * guest in a live session. The tests drive a session through execute_command, begin_gesture,
 * end_gesture, session_undo and session_redo, then look into the first tab's history and document.
 * The document is held as a snapshot pointer, so some checks compare identity and others node
 * positions. The last test runs random steps against a simple model of the same history.
 */
#include <random>
#include <vector>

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
    // Beginning again while a gesture is open succeeds but changes nothing: the first label stays,
    // and a single end_gesture closes it.
    ASSERT_TRUE(begin_gesture(s, "Other"));
    for (int x = 1; x <= 20; ++x)
        ASSERT_TRUE(execute_command(s, "test.setX", move_to(a, x)));
    // Nothing reaches the undo stack until the gesture ends.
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
    // Keeps the starting snapshot, so the test can tell the same document from an equal copy.
    Snapshot start = s.tabs[0].document;
    ASSERT_TRUE(begin_gesture(s, "Drag"));
    ASSERT_TRUE(execute_command(s, "test.setX", move_to(a, 40)));
    ASSERT_TRUE(execute_command(s, "test.setX", move_to(a, 0)));
    // The position is back at 0, but the two edits left a different snapshot; end_gesture has to
    // put the first one back.
    EXPECT_NE(s.tabs[0].document, start);
    ASSERT_TRUE(end_gesture(s));
    EXPECT_TRUE(s.tabs[0].history.undo.empty());
    EXPECT_EQ(s.tabs[0].document, start);  // identity kept: no unsaved changes
    EXPECT_FALSE(has_unsaved_changes(s.tabs[0]));
    EXPECT_TRUE(end_gesture(s));  // none open: fine
}

TEST(Gesture, RefusedWhenTheTabMayNotBeEdited) {
    Session s = test_session();
    // A live guest entry marked view only makes the tab read-only, so the gesture is refused
    // before it opens. The label given to begin_gesture stands in the message as the command name.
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
    // The same entry without its guest part makes this side the host, whose edits go on the local
    // undo stack again.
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
    // No such page exists in the document, so undo restores the step but leaves the current page
    // as it is.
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
    // A limit of 0 acts as 1: after three edits only the newest step is left.
    s.tabs[0].history.limit = 0;
    for (int x = 1; x <= 3; ++x)
        ASSERT_TRUE(execute_command(s, "test.setX", move_to(a, x)));
    ASSERT_EQ(s.tabs[0].history.undo.size(), 1u);
}

// Reads the x offsets in the order of ids. Each id must exist in the document, as the lookup is
// dereferenced unchecked; this holds here because the edits only move nodes.
std::vector<double> xs_of(const model::Document& doc, const std::vector<NodeId>& ids) {
    std::vector<double> out;
    for (NodeId id : ids)
        out.push_back(model::node_by_id(doc, id)->transform.e);
    return out;
}

// Random edits, undos and redos with a short history, so that full histories drop their oldest steps
// all along (their trees let go of over the following steps): every step, and every state the history
// still holds, matches a plain list of the states the edits made.
TEST(History, DroppedStepsLeaveTheKeptOnesIntact) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        // Fixed seeds make a failing run repeatable, and the trace above names the seed.
        std::mt19937 rng(seed);
        Session s = test_session(300);
        s.tabs[0].history.limit = 5;
        const auto& kids = model::node_by_id(*s.tabs[0].document, s.tabs[0].page)->children;
        // The ids are copied because kids refers into the current snapshot, which the edits below
        // replace.
        const std::vector<NodeId> ids(kids.begin(), kids.end());
        std::vector<std::vector<double>> undo_states;
        std::vector<std::vector<double>> redo_states;
        std::vector<double> now = xs_of(*s.tabs[0].document, ids);
        for (int step = 0; step < 400; ++step) {
            // Out of ten values, 0 to 5 edit, 6 and 7 undo, and 8 and 9 redo, so edits are
            // frequent enough to keep filling the history.
            const auto op = rng() % 10;
            if (op < 6) {
                const std::size_t i = rng() % ids.size();
                // Differs at every step and is never 0, so no edit leaves its node where it was
                // and each one must record a step.
                const double x = static_cast<double>(step) + 0.5;
                ASSERT_TRUE(execute_command(s, "test.setX", move_to(ids[i], x)));
                undo_states.push_back(now);
                // The model drops its oldest state past 5, the limit set on the history above.
                if (undo_states.size() > 5) undo_states.erase(undo_states.begin());
                redo_states.clear();
                now[i] = x;
            } else if (op < 8) {
                // The call itself must succeed even with nothing to undo; the value inside tells
                // whether a step was taken.
                ASSERT_EQ(*session_undo(s), !undo_states.empty());
                if (!undo_states.empty()) {
                    redo_states.push_back(now);
                    now = undo_states.back();
                    undo_states.pop_back();
                }
            } else {
                ASSERT_EQ(*session_redo(s), !redo_states.empty());
                if (!redo_states.empty()) {
                    // No trimming is needed here: undo and redo only move states between the
                    // lists, so together they stay within 5. Two undos from 5 leave 3 and 2, and a
                    // redo makes it 4 and 1.
                    undo_states.push_back(now);
                    now = redo_states.back();
                    redo_states.pop_back();
                }
            }
            const History& h = s.tabs[0].history;
            ASSERT_EQ(xs_of(*s.tabs[0].document, ids), now);
            ASSERT_EQ(h.undo.size(), undo_states.size());
            ASSERT_EQ(h.redo.size(), redo_states.size());
            // Compares the stored snapshots themselves, oldest first, so damage to a kept step
            // shows at once and not only when an undo reaches it.
            for (std::size_t k = 0; k < h.undo.size(); ++k)
                ASSERT_EQ(xs_of(*h.undo[k].document, ids), undo_states[k]);
            for (std::size_t k = 0; k < h.redo.size(); ++k)
                ASSERT_EQ(xs_of(*h.redo[k].document, ids), redo_states[k]);
            ASSERT_TRUE(s.tabs[0].document->nodes.well_formed());
        }
    }
}

}  // namespace
}  // namespace brendosta::engine

// The live side of a guest's tab against a real host: received batches, local edits, the session's
// own undo and recovered changes. Messages move only when a test says so.

#include <chrono>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "collab/tests/message_pump.h"
#include "engine/dispatcher.h"
#include "engine/history.h"
#include "engine/jobs.h"
#include "engine/live/live.h"
#include "engine/live/live_link_fake.h"
#include "engine/tests/engine_fixture.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using json::Json;

// The key of the joined entry in the live state; the fake link checks that every send names it.
constexpr std::uint64_t kEntry = 5;

// The engine's session joined as a guest of the pump's host, beside one other guest.
struct Joined {
    // Holds the real host and the message queues between it and its guests. What this guest sends
    // waits in `to_host` until the pump runs.
    collab::testing::MessagePump pump{testing::doc_with_rects(3)};
    Session s;
    std::uint32_t me = 0;
    std::uint32_t other = 0;
    // One inner list per message, each holding a single message, so the size is the number of
    // messages sent.
    std::vector<std::vector<collab::ClientMessage>> sent;
    // The entries whose link was told that they ended, in order.
    std::vector<std::uint64_t> ended;

    explicit Joined(bool view_only = false) {
        auto hello = collab::make_hello("secret", "file", "Me", "#abcdef");
        auto accepted = collab::check_protocol_version(pump.host, hello, view_only);
        EXPECT_TRUE(accepted);
        me = accepted->client_id;
        pump.route(accepted->messages);
        // The first message waiting for this guest is the welcome, from which its state is built.
        // It is taken off the queue so that `deliver` passes on just what came after it.
        auto state = collab::from_welcome(pump.to_guest[me].front());
        pump.to_guest[me].pop_front();
        EXPECT_TRUE(state);
        // The placeholder document is replaced below by the one from the welcome, so that the node
        // ids in the tab are the host's.
        s = session_with_document(model::new_document("unused"));
        s.registry = &testing::test_registry();
        DocumentTab& tab = s.tabs[0];
        tab.document = make_snapshot(state->local.doc);
        tab.saved = tab.document;
        tab.page = tab.document->pages.front();
        LiveEntry e;
        e.owner_tab = tab.id;
        e.shared_tab = tab.id;
        e.state = LiveConnection::live;
        e.description = SessionDescription{.role = LiveRole::guest};
        e.identity = SessionIdentity{pump.host.session_id, 1, me};
        // The same snapshot as the tab's. A difference between the two counts as a local edit not
        // yet sent, so a test starts with nothing to send.
        e.last_synced = tab.document;
        // The state is moved away here, so its document has to be read before this point.
        e.guest = GuestConnection{.view_only = view_only, .collab = std::move(*state)};
        s.live.entries[kEntry] = std::move(e);
        auto link = std::make_shared<FakeLiveLink>();
        // The callbacks hold `this`: a `Joined` must stay where it was built, and a copy's link
        // would still report to the first one.
        link->on_send = [this](std::uint64_t entry, const collab::ClientMessage& m) {
            EXPECT_EQ(entry, kEntry);
            pump.to_host.emplace_back(me, m);
            sent.push_back({m});
        };
        link->on_ended = [this](std::uint64_t entry) { ended.push_back(entry); };
        s.live.link = link;
        other = pump.join("Other");
    }
    LiveEntry& entry() { return s.live.entries.at(kEntry); }
    DocumentTab& tab() { return s.tabs[0]; }
    NodeId rect(std::size_t i) const {
        const model::Document& doc = *s.tabs[0].document;
        return model::node_by_id(doc, doc.pages.front())->children.at(i);
    }
    double x_of(const model::Document& doc, NodeId id) const {
        return model::node_by_id(doc, id)->transform.e;
    }
    double tab_x(NodeId id) const { return x_of(*s.tabs[0].document, id); }
    // The host and the other guest handle everything; what reaches this guest waits in its queue.
    void deliver() {
        pump.run();
        // The messages are just queued on the entry. The tab changes when a test calls
        // `apply_remote_batches` or `poll_background_jobs`.
        for (collab::ServerMessage& m : pump.to_guest[me])
            entry().guest->received.push_back(std::move(m));
        pump.to_guest[me].clear();
    }
    void other_moves(NodeId id, double x) {
        // Edits the other guest's own copy; the change reaches this guest's queue with the next
        // `deliver`.
        pump.edit(other, [&](model::Document& d) { model::node_mut(d, id)->transform.e = x; });
    }
    double other_sees(NodeId id) { return x_of(pump.guests.at(other).local.doc, id); }
};

Json move_to(NodeId id, double x) {
    return Json{{"id", id}, {"x", x}};
}

TEST(LiveSync, ReceivedBatchesReachTheTabWithoutAnUndoStep) {
    Joined j;
    const NodeId a = j.rect(0);
    j.other_moves(a, 70);
    j.deliver();
    ASSERT_FALSE(j.entry().guest->received.empty());
    const std::uint64_t rev = j.tab().revision;
    poll_background_jobs(j.s);
    EXPECT_EQ(j.tab_x(a), 70);
    // The poll counts as one revision. The synced snapshot moves along with the tab, otherwise the
    // received change would look like a local edit and be sent back.
    EXPECT_EQ(j.tab().revision, rev + 1);
    EXPECT_EQ(j.entry().last_synced, j.tab().document);
    EXPECT_TRUE(j.entry().guest->received.empty());
    EXPECT_TRUE(j.tab().history.undo.empty());
    EXPECT_TRUE(j.sent.empty());
    EXPECT_EQ(j.entry().state, LiveConnection::live);
}

TEST(LiveSync, ABatchDuringAGestureWaitsForItsEnd) {
    Joined j;
    const NodeId a = j.rect(0), b = j.rect(1);
    ASSERT_TRUE(begin_gesture(j.s, "Drag"));
    // An edit inside the open gesture changes the tab but isn't sent yet.
    ASSERT_TRUE(execute_command(j.s, "test.setX", move_to(b, 33)));
    j.other_moves(a, 70);
    j.deliver();
    const std::size_t queued = j.entry().guest->received.size();
    ASSERT_GT(queued, 0u);
    apply_remote_batches(j.s, kEntry);
    EXPECT_EQ(j.tab_x(a), 0);  // waits
    EXPECT_EQ(j.entry().guest->received.size(), queued);
    EXPECT_TRUE(j.sent.empty());

    ASSERT_TRUE(end_gesture(j.s));  // the drag goes out as one labelled batch
    ASSERT_EQ(j.sent.size(), 1u);
    // With the gesture over, the waiting batch goes in on top of the drag: rectangle a gets the
    // other's 70 and b keeps the dragged 33.
    apply_remote_batches(j.s, kEntry);
    EXPECT_EQ(j.tab_x(a), 70);
    EXPECT_EQ(j.tab_x(b), 33);
    j.deliver();
    EXPECT_EQ(j.other_sees(b), 33);
    // The session's undo step carries the gesture's label, not the name of the command run inside
    // it.
    ASSERT_EQ(j.entry().guest->collab.undo_stack.size(), 1u);
    EXPECT_EQ(j.entry().guest->collab.undo_stack[0].label, "Drag");
}

TEST(LiveSync, AnOutOfStepBatchFailsTheEntryAndLeavesTheTab) {
    Joined j;
    const NodeId a = j.rect(0);
    j.other_moves(a, 70);
    j.deliver();
    // The last number this guest has taken in. The move waiting in the queue is the next one, so
    // with 4 here the queue holds 5 and then the made-up 9, and the error reads "sequence 9 after
    // 5".
    const std::uint64_t seq = j.entry().guest->collab.last_seq;
    // A batch the host never sequenced after the one above.
    collab::ChangeBatch ops{collab::SetOp{a, collab::NodeProp::name, Json("gap")}};
    j.entry().guest->received.push_back(collab::server::Changes{collab::Accepted{seq + 5, j.other, 9, ops}});
    const Snapshot before = j.tab().document;
    apply_remote_batches(j.s, kEntry);
    // The batch in front of the gap was in order, yet the tab doesn't show it either: a failed run
    // leaves the document as it was.
    EXPECT_EQ(j.tab().document, before);
    EXPECT_EQ(j.entry().state, LiveConnection::failed);
    EXPECT_EQ(
        j.entry().reason,
        fmt::format("The live session got out of step (protocol error: sequence {} after {}); join again",
                    seq + 5, seq + 1));
    EXPECT_EQ(j.ended, std::vector<std::uint64_t>{kEntry});

    // Later batches are not applied.
    j.other_moves(a, 90);
    j.deliver();
    apply_remote_batches(j.s, kEntry);
    EXPECT_EQ(j.tab().document, before);
}

TEST(LiveSync, AGuestsEditGoesToTheSessionAndItsUndoStepsBackOnlyItsOwn) {
    Joined j;
    const NodeId a = j.rect(0), b = j.rect(1);
    ASSERT_TRUE(execute_command(j.s, "test.setX", move_to(a, 15)));
    // A guest's steps are kept with its session state and not in the tab's history, whose undo
    // would also take back what others did in between.
    EXPECT_TRUE(j.tab().history.undo.empty());
    ASSERT_EQ(j.sent.size(), 1u);
    EXPECT_EQ(j.entry().last_synced, j.tab().document);
    j.other_moves(b, 44);
    j.deliver();
    EXPECT_EQ(j.other_sees(a), 15);
    apply_remote_batches(j.s, kEntry);
    EXPECT_EQ(j.tab_x(b), 44);

    auto undone = session_undo(j.s);
    ASSERT_TRUE(undone);
    EXPECT_TRUE(*undone);
    EXPECT_EQ(j.tab_x(a), 0);
    EXPECT_EQ(j.tab_x(b), 44);  // the other's change stays
    EXPECT_EQ(j.entry().last_synced, j.tab().document);
    j.deliver();
    EXPECT_EQ(j.other_sees(a), 0);
    apply_remote_batches(j.s, kEntry);

    // Having nothing to undo is a plain false and not an error, even though the other guest's
    // change to b is still there.
    EXPECT_FALSE(*session_undo(j.s));  // nothing of its own left
    auto redone = session_redo(j.s);
    ASSERT_TRUE(redone);
    EXPECT_TRUE(*redone);
    // The redo still works after the host's messages were applied in between.
    EXPECT_EQ(j.tab_x(a), 15);
}

// Edits past the guest's burst wait for their turn and then go as one message; the host gets each.
TEST(LiveSync, EditsPastTheBurstWaitForTheirTurnAndGoMerged) {
    Joined j;
    const NodeId a = j.rect(0);
    const auto burst = static_cast<std::size_t>(kGuestSendBurst);
    // Each pass sets a new x, so each command is a real change: the first `burst` go out one by
    // one and the last five are held.
    for (std::size_t i = 1; i <= burst + 5; ++i)
        ASSERT_TRUE(execute_command(j.s, "test.setX", move_to(a, static_cast<double>(i))));
    EXPECT_EQ(j.sent.size(), burst) << "one message each, then held";
    EXPECT_EQ(j.tab_x(a), static_cast<double>(burst + 5)) << "the tab shows every edit at once";
    // A value is present as long as something is held, and tells how long until it may go.
    ASSERT_TRUE(held_batches_wait(j.s));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The wait runs on the real clock, so the test has to let time pass. The five-second limit
    // keeps it from hanging if the turn never comes.
    while (*held_batches_wait(j.s) > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    poll_background_jobs(j.s);
    ASSERT_EQ(j.sent.size(), burst + 1);
    const auto& merged = std::get<collab::client::Changes>(j.sent.back().front());
    // Five held edits of one change each give five changes in a single message.
    EXPECT_EQ(merged.changes.size(), 5u);
    // The merged message goes under the id of the newest pending batch, which lets the host's
    // answer clear the pending list below.
    EXPECT_EQ(merged.batch_id, j.entry().guest->collab.pending.back().batch_id);
    EXPECT_FALSE(held_batches_wait(j.s));
    j.deliver();
    EXPECT_EQ(j.other_sees(a), static_cast<double>(burst + 5));
    poll_background_jobs(j.s);
    EXPECT_TRUE(j.entry().guest->collab.pending.empty());
    // Each edit is a step of its own: an undo takes back the last one only.
    ASSERT_TRUE(session_undo(j.s));
    // Merging affects the message and not the undo steps: the x goes back by one edit, not by the
    // five sent together.
    EXPECT_EQ(j.tab_x(a), static_cast<double>(burst + 4));
}

TEST(LiveSync, AHostRecordsItsOwnSteps) {
    Joined j;
    // Without a guest connection and with the host's role, an edit is recorded in the tab's own
    // history and nothing goes out through the link.
    j.entry().guest.reset();
    j.entry().description = SessionDescription{.role = LiveRole::host};
    ASSERT_TRUE(execute_command(j.s, "test.setX", move_to(j.rect(0), 5)));
    EXPECT_EQ(j.tab().history.undo.size(), 1u);
    EXPECT_TRUE(j.sent.empty());
}

TEST(LiveSync, AViewOnlyEditIsPutBackNotSent) {
    Joined j(true);
    const NodeId a = j.rect(0);
    // The refusal comes as the gesture begins, before anything in the document can move.
    EXPECT_EQ(begin_gesture(j.s, "Drag").error().text(),
              "command `Drag` is not available right now: View only: the link you joined with lets you see "
              "this file, not change it");
    const Snapshot synced = j.entry().last_synced;
    model::node_mut(document_make_mut(j.tab().document), a)->transform.e = 9;  // around the dispatcher
    // Compares the tab with the last synced snapshot. On a view-only link the difference is undone
    // by going back to that snapshot, so even an edit that skipped the command checks doesn't
    // stay.
    live_state_for_tab(j.s, j.tab().id, "Sneak");
    EXPECT_EQ(j.tab().document, synced);
    EXPECT_TRUE(j.sent.empty());
}

TEST(LiveSync, NothingIsSentWhileNotConnectedOrUnchanged) {
    Joined j;
    const NodeId a = j.rect(0);
    // The tab still equals the synced snapshot, so the call has nothing to send.
    live_state_for_tab(j.s, j.tab().id, "Nothing");
    EXPECT_TRUE(j.sent.empty());
    j.entry().state = LiveConnection::connecting;
    model::node_mut(document_make_mut(j.tab().document), a)->transform.e = 9;
    live_state_for_tab(j.s, j.tab().id, "Later");
    EXPECT_TRUE(j.sent.empty());
    EXPECT_EQ(j.tab_x(a), 9);  // kept for when it is ready
    j.entry().state = LiveConnection::live;
    // No new edit was made since the last call: the difference kept from the time of connecting is
    // what goes out now, once.
    live_state_for_tab(j.s, j.tab().id, "Now");
    EXPECT_EQ(j.sent.size(), 1u);
}

// A copy of the shared document as the recovery file kept it, with one rectangle added offline.
RecoveredItem recovered(Joined& j, SessionIdentity identity) {
    // The copy goes on numbering in this client's id range, so the added rectangle gets an id the
    // session accepts as this client's own.
    model::Document doc = *j.tab().document;
    (void)model::add_new_node(doc, doc.pages.front(), model::Rectangle{}, "offline", 5, 5, 5, 5);
    return RecoveredItem{new_tab_from_document(std::move(doc)), kEntry, identity};
}

TEST(LiveSync, RecoveredChangesOfAnUnchangedSessionAreSentAsOneBatch) {
    Joined j;
    // The identity is the entry's own, which tells that the session is the one the copy was taken
    // from, so the changes can go in directly.
    j.s.live.recovered.push_back(recovered(j, *j.entry().identity));
    const std::size_t nodes = j.tab().document->nodes.size();
    apply_recovered_changes(j.s);
    EXPECT_EQ(j.s.tabs.size(), 1u);
    // The offline rectangle lands in the shared tab itself, and no second tab opens.
    EXPECT_EQ(j.tab().document->nodes.size(), nodes + 1);
    ASSERT_EQ(j.sent.size(), 1u);
    ASSERT_EQ(j.entry().guest->collab.undo_stack.size(), 1u);
    EXPECT_EQ(j.entry().guest->collab.undo_stack[0].label, "Recovered changes");
    EXPECT_EQ(j.s.notice, "Recovered your changes to Doc that hadn't reached the server");
    EXPECT_TRUE(j.s.live.recovered.empty());
    j.deliver();
    EXPECT_EQ(j.pump.guests.at(j.other).local.doc.nodes.size(), nodes + 1);
}

TEST(LiveSync, RecoveredChangesThatCannotBeAppliedCleanlyOpenBeside) {
    struct Case {
        const char* what;
        std::function<void(Joined&, RecoveredItem&)> spoil;
    };
    // Each case spoils one condition of a clean return, and each must end the same way: the shared
    // tab untouched, nothing sent, the copy in a tab of its own.
    const Case cases[] = {
        {"another run of the session", [](Joined&, RecoveredItem& r) { r.identity.run += 1; }},
        {"a view-only link", [](Joined& j, RecoveredItem&) { j.entry().guest->view_only = true; }},
        {"a layer outside this client's ids",
         [](Joined&, RecoveredItem& r) {
             // Moves the copy to the id range of client 0, so the layer added next carries an id
             // that isn't this client's.
             model::Document& doc = document_make_mut(r.tab.document);
             model::enter_client_id_space(doc, 0);
             doc.next_id = 900;
             (void)model::add_new_node(doc, doc.pages.front(), model::Rectangle{}, "foreign", 0, 0, 1, 1);
         }},
    };
    for (const Case& c : cases) {
        Joined j;
        RecoveredItem item = recovered(j, *j.entry().identity);
        c.spoil(j, item);
        j.s.live.recovered.push_back(std::move(item));
        const Snapshot before = j.tab().document;
        apply_recovered_changes(j.s);
        ASSERT_EQ(j.s.tabs.size(), 2u) << c.what;
        EXPECT_EQ(j.s.tabs[1].document->name, "Doc (recovered copy)");
        // The copy opens behind the shared tab, which stays in front.
        EXPECT_EQ(j.s.active, 0u);
        EXPECT_EQ(j.tab().document, before);
        EXPECT_TRUE(j.sent.empty());
        EXPECT_EQ(j.s.notice,
                  "Doc changed on the server before your last changes reached it: they are open "
                  "beside it as \u201cDoc (recovered copy)\u201d");
    }
}

TEST(LiveSync, RecoveredItemsWaitOrOpenByThemselves) {
    Joined j;
    // Nothing to put back: dropped without a notice.
    RecoveredItem same{new_tab_from_document(model::new_document("x")), kEntry, *j.entry().identity};
    // The very snapshot the tab shows, so there is no difference to recover.
    same.tab.document = j.tab().document;
    j.s.live.recovered.push_back(std::move(same));
    apply_recovered_changes(j.s);
    EXPECT_TRUE(j.s.live.recovered.empty());
    EXPECT_FALSE(j.s.notice);

    // A join still under way keeps the item for later.
    LiveEntry joining;
    // While the entry is connecting it can't be known whether the changes still fit, so the item
    // has to stay in the list and no tab may open.
    joining.state = LiveConnection::connecting;
    j.s.live.entries[8] = joining;
    RecoveredItem waiting = recovered(j, {});
    waiting.entry = 8;
    j.s.live.recovered.push_back(std::move(waiting));
    apply_recovered_changes(j.s);
    ASSERT_EQ(j.s.live.recovered.size(), 1u);
    EXPECT_EQ(j.s.tabs.size(), 1u);

    // It failed: the copy opens by itself, in front.
    j.s.live.entries[8].state = LiveConnection::failed;
    apply_recovered_changes(j.s);
    EXPECT_TRUE(j.s.live.recovered.empty());
    ASSERT_EQ(j.s.tabs.size(), 2u);
    // With the shared file not to be had, the copy comes to the front and keeps its plain name,
    // unlike the copy opened beside a live tab.
    EXPECT_EQ(j.s.active, 1u);
    EXPECT_EQ(j.s.tabs[1].document->name, "Doc");
    EXPECT_EQ(
        j.s.notice,
        "Doc couldn't be opened from its server: your recovered copy is open, with its unsaved changes");
}

}  // namespace
}  // namespace brendosta::engine

/*
 * Drives a guest's side of a shared session without a network: server messages are built by hand,
 * handed to the state, and the answers and documents checked. from_welcome builds the state from a
 * snapshot; record_local_change then puts an edit into the local document, the pending list and,
 * when labelled, the undo stack. handle_server_message confirms pending work, replays it over
 * remote changes or rolls it back, and returns what may now be sent. Sequence numbers must follow
 * one another, so Guest takes each from last_seq, and a message has to be handled before the next
 * is built.
 */
#include "collab/guest_state.h"

#include <limits>

#include <gtest/gtest.h>

#include "collab/host_checks.h"
#include "model/tests/tree_fixture.h"
#include "model/tree.h"

namespace brendosta::collab {
namespace {

constexpr std::uint32_t kMe = 2;
constexpr std::uint32_t kOther = 3;

// The defaults put the guest at sequence 5 with no batch of its own processed. Tests count from
// there: the next accepted batch must be 6, and the guest's first batch id is 1.
server::Welcome welcome_of(const model::Document& doc, std::uint64_t session = 5, std::uint64_t seq = 5,
                           std::uint64_t last_batch = 0) {
    server::Welcome w;
    w.session = session;
    w.client_id = kMe;
    w.seq = seq;
    // The snapshot is the document written as ops. Position keys have to be assigned first, since
    // document_as_ops takes a keyed document.
    auto ops = document_as_ops(assign_position_keys(doc));
    EXPECT_TRUE(ops);
    w.catch_up = SnapshotCatchUp{*ops};
    w.processed.last_batch = last_batch;
    w.peers = {Peer{kOther, "Other", "#00ff00"}};
    return w;
}

struct Guest {
    model::PageFixture f;
    NodeId rect = 0;
    GuestChangeState g;
    Guest() {
        // Added before the welcome is made, so the snapshot contains the layer that the tests
        // edit.
        rect = f.add(f.page, model::Rectangle{}, 0, 0, 10, 10);
        auto s = from_welcome(welcome_of(f.doc));
        EXPECT_TRUE(s) << fmt_collab_error(s.error());
        g = std::move(*s);
    }
    // Runs `change` on the rectangle and records the result as a local edit. The return is empty
    // when nothing goes out now: the edit changed nothing, or it was recorded but has to wait, as
    // with an allowance of 0.
    std::optional<client::Changes> edit(const std::function<void(model::Node&)>& change,
                                        std::optional<std::string_view> label = "Edit") {
        // The change is made on a copy, because record_local_change needs the old document in the
        // state and the new one beside it to find the difference.
        model::Document doc = g.local.doc;
        change(*model::node_mut(doc, rect));
        auto r = record_local_change(g, doc, label);
        EXPECT_TRUE(r) << fmt_collab_error(r.error());
        return r ? *r : std::nullopt;
    }
    // Turns the result into text, so a test can compare success and failure alike. On success
    // `sent` is replaced, not added to; on an error it keeps its old content.
    std::string handle(const ServerMessage& m, std::vector<client::Changes>* sent = nullptr) {
        auto r = handle_server_message(g, m);
        if (!r) return fmt_collab_error(r.error());
        if (sent) *sent = std::move(*r);
        return "ok";
    }
    // The host's acceptance of the guest's own batch. Build it right before handling it: with
    // last_seq at 5 it carries 6, and a confirmation built earlier would be out of sequence once
    // another batch has come in.
    ServerMessage confirm(const client::Changes& b) {
        return server::Changes{Accepted{g.last_seq + 1, kMe, b.batch_id, b.changes}};
    }
    // Differs from confirm in the sender. That id tells the guest to treat the batch as someone
    // else's work, not as an answer to its own.
    ServerMessage remote(ChangeBatch ops) {
        return server::Changes{Accepted{g.last_seq + 1, kOther, 1, std::move(ops)}};
    }
    // Looked up afresh on each call, because edits and messages change the local document and an
    // older reference could dangle.
    const model::Node& local_rect() const { return *g.local.doc.nodes.find(rect); }
};

TEST(GuestState, FromWelcome) {
    Guest t;
    EXPECT_TRUE(t.g.joined);
    EXPECT_EQ(t.g.last_seq, 5u);
    EXPECT_EQ(t.g.next_batch_id, 1u);
    EXPECT_EQ(t.g.local.doc.client_id, kMe);
    EXPECT_EQ(t.g.peers.size(), 1u);

    // A delta holds just the batches after a known point. A guest that is starting has no document
    // to put them on.
    server::Welcome delta = welcome_of(t.f.doc);
    delta.catch_up = DeltaCatchUp{};
    EXPECT_EQ(fmt_collab_error(from_welcome(delta).error()),
              "protocol error: expected a welcome with the document");
    server::Welcome empty = welcome_of(t.f.doc);
    empty.catch_up = SnapshotCatchUp{};
    EXPECT_EQ(fmt_collab_error(from_welcome(empty).error()), "a snapshot needs a page");
    // One past the largest batch id would wrap to 0, so the next id stays at the maximum.
    server::Welcome high = welcome_of(t.f.doc, 5, 5, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(from_welcome(high)->next_batch_id, std::numeric_limits<std::uint64_t>::max());
}

TEST(GuestState, LocalChangesAreSentAtOnce) {
    Guest t;
    // An edit without a difference must leave no trace, or undo would have a step that does
    // nothing.
    EXPECT_FALSE(t.edit([](model::Node&) {}));
    EXPECT_TRUE(t.g.pending.empty());
    EXPECT_TRUE(t.g.undo_stack.empty());
    auto a = t.edit([](model::Node& n) { n.name = "A"; });
    auto b = t.edit([](model::Node& n) { n.name = "B"; });
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->batch_id + 1, b->batch_id);
    EXPECT_EQ(a->base, 5u);
    // The base is still 5 because no server message came in between; the guest's own unconfirmed
    // batch doesn't move it.
    EXPECT_EQ(b->base, 5u);
    EXPECT_EQ(t.g.undo_stack.size(), 2u);
    // Without a label: sent, but not undoable.
    EXPECT_TRUE(t.edit([](model::Node& n) { n.visible = false; }, std::nullopt));
    EXPECT_EQ(t.g.undo_stack.size(), 2u);
}

// A layer renamed again and again with a megabyte name, each rename confirmed: the shared undo keeps both
// names of every step it holds, so it holds no more steps than its byte cap allows, and still undoes the
// newest.
TEST(GuestState, LargeRenamesKeepTheSharedUndoUnderItsBytes) {
    Guest t;
    for (std::size_t i = 0; i < 40; ++i) {
        // The letter changes from one round to the next, even where it wraps from z at 25 to a at
        // 26, so each rename is a real change.
        std::string name(std::size_t{1} << 20, static_cast<char>('a' + i % 26));
        auto b = t.edit([&](model::Node& n) { n.name = std::move(name); });
        ASSERT_TRUE(b);
        // Confirming at once keeps the pending list empty, which is also why the undo at the end
        // can go out as one message without waiting.
        ASSERT_EQ(t.handle(t.confirm(*b)), "ok");
        std::uint64_t held = 0;
        for (const HistoryEntry& e : t.g.undo_stack)
            held += e.bytes;
        // Summed after every rename, so passing the cap for a moment and trimming later would fail
        // too.
        EXPECT_LE(held, kUndoMaxBytes) << i;
    }
    // The lower bound allows up to 5 MiB per step, leaving room in how a step is counted while
    // catching a stack trimmed far too hard. The upper bound shows that some steps were dropped.
    EXPECT_GE(t.g.undo_stack.size(), kUndoMaxBytes / (std::uint64_t{5} << 20));
    EXPECT_LT(t.g.undo_stack.size(), 40u);
    auto undone = shared_undo(t.g);
    ASSERT_TRUE(undone);
    ASSERT_EQ(undone->size(), 1u);
    // The last rename was round 39, so its undo brings back round 38: 38 % 26 is 12, a name made
    // of the letter m.
    EXPECT_EQ(t.local_rect().name, std::string(std::size_t{1} << 20, static_cast<char>('a' + 38 % 26)));
}

TEST(GuestState, ProtocolFaults) {
    Guest t;
    // After 5 the guest takes 6 and nothing else. A gap means a missed batch, and applying past it
    // would make the documents drift apart.
    EXPECT_EQ(t.handle(server::Changes{Accepted{7, kOther, 1, {}}}), "protocol error: sequence 7 after 5");
    EXPECT_EQ(t.handle(server::Reject{3, "no", {}}), "protocol error: rejection of an unknown batch");
    t.g.next_batch_id = 4;
    connection_lost(t.g);  // what is recorded now stays unsent
    t.edit([](model::Node& n) { n.name = "A"; });
    // Set by hand so the messages below reach a joined guest while batch 4 is still unsent.
    // Confirming it is a fault although the id matches, since a host can't have accepted what it
    // was never sent.
    t.g.joined = true;
    EXPECT_EQ(t.handle(server::Changes{Accepted{6, kMe, 4, {}}}),
              "protocol error: confirmation of batch 4, expected 4");
    EXPECT_EQ(t.handle(server::Welcome{}), "protocol error: already joined");
    EXPECT_EQ(t.handle(server::Refused{"say hello first"}), "protocol error: say hello first");
    EXPECT_EQ(t.handle(server::Admin{}),
              "protocol error: an answer meant for a managing, library or plugin directory connection");
    // Starts with one element, so finding it empty afterwards proves that handling the pong
    // replaced it with nothing.
    std::vector<client::Changes> sent{client::Changes{}};
    EXPECT_EQ(t.handle(server::Pong{}, &sent), "ok");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(t.handle(server::SignalFrom{kOther, Signal{"chat", "hi"}}), "ok");
    EXPECT_EQ(t.handle(server::PeerLeft{kOther}), "ok");
    EXPECT_TRUE(t.g.peers.empty());
}

TEST(GuestState, RemoteChangesReplayPendingOnTop) {
    Guest t;
    auto mine = t.edit([](model::Node& n) { n.name = "Mine"; });
    // The remote batch touches one property the pending edit also sets and one it doesn't.
    // Replaying the edit on top keeps the guest's name, while the remote opacity shows through.
    ASSERT_EQ(t.handle(t.remote({SetOp{t.rect, NodeProp::name, Json("Theirs")},
                                 SetOp{t.rect, NodeProp::opacity, Json(0.5)}})),
              "ok");
    EXPECT_EQ(t.local_rect().name, "Mine");
    EXPECT_EQ(t.local_rect().opacity, 0.5f);
    EXPECT_TRUE(t.g.pending.front().needs_fixup);
    ASSERT_EQ(t.handle(t.confirm(*mine)), "ok");
    EXPECT_TRUE(t.g.pending.empty());
    // In the host's order Theirs is sequence 6 and Mine is 7, so the confirmed document ends up
    // where the local one already was.
    EXPECT_EQ(t.g.confirmed.doc.nodes.find(t.rect)->name, "Mine");
    EXPECT_TRUE(t.g.undo_stack.back().confirmed);
}

TEST(GuestState, RefusalsRollBack) {
    Guest t;
    auto mine = t.edit([](model::Node& n) { n.name = "Mine"; });
    // The rejection carries what the host has for the property, here the empty name the layer
    // started with.
    ASSERT_EQ(t.handle(server::Reject{mine->batch_id, "nope", {SetOp{t.rect, NodeProp::name, Json("")}}}),
              "ok");
    EXPECT_EQ(t.local_rect().name, "");
    EXPECT_TRUE(t.g.undo_stack.empty());
    ASSERT_EQ(t.g.notices.size(), 1u);
    EXPECT_EQ(t.g.notices[0], Notice(RefusalNotice{"nope", mine->batch_id, BatchKind::Edit}));
    EXPECT_EQ(change_rejected_text(t.g.notices[0]), "Your change couldn't be applied: nope");

    // A refused fix-up leaves no trace.
    PendingBatch fix;
    fix.ops = {SetOp{t.rect, NodeProp::name, Json("x")}};
    // The id is taken from the state's counter, so it follows on from the refused edit instead of
    // repeating its number.
    fix.batch_id = take_batch_id(t.g);
    fix.kind = BatchKind::FixUp;
    // Marked as sent because the host can only answer what went out; the rejection below has to
    // find this batch in the pending list.
    fix.sent = true;
    t.g.pending.push_back(fix);
    ASSERT_EQ(t.handle(server::Reject{fix.batch_id, "nope", {}}), "ok");
    // Still the one notice from the edit above. The user didn't make the fix-up, so its refusal
    // isn't reported.
    EXPECT_EQ(t.g.notices.size(), 1u);
}

// Held back by the allowance, edits go out in one message under the newest one's id; its confirmation
// confirms each, and each stays an undo step of its own.
TEST(GuestState, APacedStateMergesWhatWaitsIntoOneMessage) {
    Guest t;
    // An allowance of 0 holds the edits back: they get ids 1, 2 and 3 and wait in the pending
    // list.
    t.g.send_allowance = 0;
    for (const char* name : {"A", "B", "C"})
        EXPECT_FALSE(t.edit([&](model::Node& n) { n.name = name; }));
    ASSERT_EQ(t.g.pending.size(), 3u);
    t.g.send_allowance = 4;
    std::vector<client::Changes> sent = flush_pending(t.g, {});
    // The allowance counts messages, not edits: three edits in one message take it from 4 to 3.
    EXPECT_EQ(t.g.send_allowance, 3u);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].batch_id, t.g.pending.back().batch_id);
    EXPECT_EQ(sent[0].base, 5u);
    // Merging joins the changes in order without collapsing them, so the names A, B and C are all
    // there and the last one wins.
    ASSERT_EQ(sent[0].changes.size(), 3u);
    EXPECT_TRUE(ops_equal(sent[0].changes[2], SetOp{t.rect, NodeProp::name, Json("C")}));
    EXPECT_TRUE(flush_pending(t.g, {}).empty()) << "nothing is sent twice";

    // An edit made meanwhile goes on its own, after the merged one.
    auto d = t.edit([](model::Node& n) { n.name = "D"; });
    ASSERT_TRUE(d);
    EXPECT_EQ(d->batch_id, sent[0].batch_id + 1);
    // The merged message went out under id 3, so an answer for 1 matches nothing the host was
    // sent, even though an edit with id 1 is waiting.
    EXPECT_EQ(t.handle(server::Changes{Accepted{6, kMe, 1, sent[0].changes}}),
              "protocol error: confirmation of batch 1, expected 3");
    ASSERT_EQ(t.handle(t.confirm(sent[0])), "ok");
    // A single confirmation clears all three merged edits and leaves D, which was sent separately.
    ASSERT_EQ(t.g.pending.size(), 1u);
    ASSERT_EQ(t.handle(t.confirm(*d)), "ok");
    EXPECT_EQ(t.g.confirmed.doc.nodes.find(t.rect)->name, "D");
    ASSERT_EQ(t.g.undo_stack.size(), 4u);
    for (const HistoryEntry& e : t.g.undo_stack)
        EXPECT_TRUE(e.confirmed) << e.id;
    t.g.send_allowance.reset();
    for (const char* before : {"C", "B", "A"}) {
        auto undone = shared_undo(t.g);
        ASSERT_TRUE(undone);
        EXPECT_EQ(t.local_rect().name, before);
        ASSERT_FALSE(undone->empty());
        // Each undo is confirmed before the next one, which would otherwise queue behind it and
        // come back with no message to confirm. Some undos may bring a second message, so that is
        // answered as well.
        ASSERT_EQ(t.handle(t.confirm(undone->front())), "ok");
        if (undone->size() > 1) ASSERT_EQ(t.handle(t.confirm((*undone)[1])), "ok");
    }
}

TEST(GuestState, ARefusedMergedMessageDropsEachEditWithOneNotice) {
    Guest t;
    t.g.send_allowance = 0;
    t.edit([](model::Node& n) { n.name = "A"; });
    t.edit([](model::Node& n) { n.opacity = 0.5f; });
    t.g.send_allowance = 1;
    std::vector<client::Changes> sent = flush_pending(t.g, {});
    ASSERT_EQ(sent.size(), 1u);
    // The rejection brings no fixes, so the old name and opacity must come back from dropping both
    // edits, not from the host's values.
    ASSERT_EQ(t.handle(server::Reject{sent[0].batch_id, "nope", {}}), "ok");
    EXPECT_TRUE(t.g.pending.empty());
    EXPECT_TRUE(t.g.undo_stack.empty());
    EXPECT_EQ(t.local_rect().name, "");
    EXPECT_EQ(t.local_rect().opacity, 1.0f);
    ASSERT_EQ(t.g.notices.size(), 1u);
    EXPECT_EQ(change_rejected_text(t.g.notices[0]), "Your change couldn't be applied: nope");
}

TEST(GuestState, UndoWaitsForTheEditAndIsRecomputed) {
    Guest t;
    auto mine = t.edit([](model::Node& n) { n.name = "Mine"; });
    auto undo = shared_undo(t.g);
    ASSERT_TRUE(undo);
    // An empty list is not the same as no result: the undo was taken and shows locally, but no
    // message goes out for it yet.
    EXPECT_TRUE(undo->empty());  // queued behind the unanswered edit
    EXPECT_EQ(t.local_rect().name, "");
    EXPECT_EQ(t.g.redo_stack.size(), 1u);
    std::vector<client::Changes> sent;
    // The confirmation moves the guest to sequence 6 and releases the undo. Its changes and base
    // are worked out now, against the document that includes the edit, hence a base of 6.
    ASSERT_EQ(t.handle(t.confirm(*mine), &sent), "ok");
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].changes.size(), 1u);
    EXPECT_TRUE(ops_equal(sent[0].changes[0], SetOp{t.rect, NodeProp::name, Json("")}));
    EXPECT_EQ(sent[0].base, 6u);
}

TEST(GuestState, VoidUndoIsDroppedUnsent) {
    Guest t;
    std::vector<client::Changes> sent;
    // The order matters: the rename comes last and is on top of the undo stack, with the opacity
    // change beneath it. The explicit std::function gives both lambdas one type, as a braced list
    // in a range-for needs.
    for (auto change : {std::function<void(model::Node&)>([](model::Node& n) { n.opacity = 0.25f; }),
                        std::function<void(model::Node&)>([](model::Node& n) { n.name = "Mine"; })}) {
        auto b = t.edit(change);
        ASSERT_EQ(t.handle(t.confirm(*b), &sent), "ok");
    }
    // Having no label, it adds no undo step, but while unanswered it holds the undo back long
    // enough for the remote rename to arrive first.
    auto unlabelled = t.edit([](model::Node& n) { n.visible = false; }, std::nullopt);
    ASSERT_TRUE(shared_undo(t.g));  // of the rename, waiting behind the unanswered edit
    EXPECT_EQ(t.local_rect().name, "");
    // Someone renames first: the undo has nothing left to restore.
    ASSERT_EQ(t.handle(t.remote({SetOp{t.rect, NodeProp::name, Json("Theirs")}}), &sent), "ok");
    ASSERT_EQ(t.handle(t.confirm(*unlabelled), &sent), "ok");
    // The last call replaced `sent`, so this looks at the confirmation that would have released
    // the undo. Restoring the empty name then would have wiped out Theirs.
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(t.g.pending.empty());
    EXPECT_TRUE(t.g.redo_stack.empty());
    EXPECT_EQ(t.g.undo_stack.size(), 1u);  // the opacity change is not undone in its place
    EXPECT_EQ(t.local_rect().opacity, 0.25f);
    EXPECT_EQ(t.local_rect().name, "Theirs");
}

TEST(GuestState, BatchIdsStopAtTheTop) {
    Guest t;
    t.g.next_batch_id = std::numeric_limits<std::uint64_t>::max();
    // Takes the last id there is. The next edit gets the same one again, because wrapping round to
    // 0 would fall below every id already used.
    auto a = t.edit([](model::Node& n) { n.name = "A"; });
    auto b = t.edit([](model::Node& n) { n.name = "B"; });
    EXPECT_EQ(a->batch_id, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(b->batch_id, std::numeric_limits<std::uint64_t>::max());
}

TEST(GuestState, HelloAndKeys) {
    const client::Join h = make_hello("tok", "file", "Ann", "#fff");
    EXPECT_EQ(h.token, "tok");
    EXPECT_EQ(h.color, "#fff");
    // The words after the version are what the host looks through for features, so a changed text
    // can switch signals off for this guest.
    EXPECT_EQ(h.client, "1.6.14 signals hosting");
    EXPECT_EQ(h.protocol, 2u);
    EXPECT_FALSE(h.resume);
    Guest t;
    EXPECT_EQ(position_key_of(t.g.local, t.rect), "a0");
    EXPECT_EQ(position_key_of(t.g.local, 99), "");
}

// New layers take ids in the guest's space, and an undo never makes the next one reuse an id.
TEST(GuestState, IdsStayAhead) {
    Guest t;
    model::Document doc = t.g.local.doc;
    const NodeId made = *model::add_new_node(doc, t.f.page, model::Rectangle{}, "n", 0, 0, 1, 1);
    // The upper 32 bits of a node id are the client that made it and the lower bits its counter,
    // so guests can create layers without asking the host.
    EXPECT_EQ(made >> 32, kMe);
    ASSERT_TRUE(record_local_change(t.g, doc, "Add"));
    ASSERT_TRUE(shared_undo(t.g));
    // Work goes on from the document after the undo, where the first layer is gone. Picking the
    // next id from the layers still present could hand out the same one again.
    doc = t.g.local.doc;
    const NodeId next = *model::add_new_node(doc, t.f.page, model::Rectangle{}, "m", 0, 0, 1, 1);
    EXPECT_GT(next, made);
}

}  // namespace
}  // namespace brendosta::collab

/*
 * Takes a guest through a dropped connection and the welcome that follows, and checks what becomes
 * of batches the server had not confirmed. Guest joins at session 5, sequence 5; a test makes
 * local edits, builds a Welcome saying what the server processed, and hands it to back. A welcome
 * for the same session settles the batches by delta or snapshot, while one for session 9 is a
 * restart that drops them.
 */
#include "collab/reconnect.h"

#include <gtest/gtest.h>

#include "collab/host_checks.h"
#include "model/tests/tree_fixture.h"
#include "model/tree.h"

namespace brendosta::collab {
namespace {

constexpr std::uint32_t kMe = 2;

// f keeps the document as it stood at the join, because rename edits a copy of g.local.doc. Tests
// can therefore pass f.doc as a server state that holds none of their edits.
struct Guest {
    model::PageFixture f;
    NodeId rect = 0;
    GuestChangeState g;
    Guest() {
        rect = f.add(f.page, model::Rectangle{}, 0, 0, 10, 10);
        // Batch 5 is the last one processed, so the first local edit takes id 6.
        auto s = from_welcome(welcome(f.doc, 5, 5, 5));
        EXPECT_TRUE(s);
        g = std::move(*s);
    }
    static server::Welcome welcome(const model::Document& doc, std::uint64_t session, std::uint64_t seq,
                                   std::uint64_t last_batch) {
        server::Welcome w;
        w.session = session;
        w.client_id = kMe;
        w.seq = seq;
        w.catch_up = SnapshotCatchUp{*document_as_ops(assign_position_keys(doc))};
        w.processed.last_batch = last_batch;
        return w;
    }
    client::Changes rename(std::string name) {
        model::Document doc = g.local.doc;
        model::node_mut(doc, rect)->name = std::move(name);
        auto r = record_local_change(g, doc, "Rename");
        EXPECT_TRUE(r && *r);
        return **r;
    }
    // Reports the loss first, so that the welcome is handled as a reconnection. An error comes
    // back as its text, and sent is then left alone.
    std::string back(const server::Welcome& w, std::vector<client::Changes>* sent = nullptr) {
        connection_lost(g);
        auto r = handle_server_message(g, w);
        if (!r) return fmt_collab_error(r.error());
        if (sent) *sent = std::move(*r);
        return "ok";
    }
};

TEST(Reconnect, DeltaDropsWhatWasPassedOver) {
    Guest t;
    const client::Changes six = t.rename("six");
    const client::Changes seven = t.rename("seven");
    const client::Changes eight = t.rename("eight");
    ASSERT_EQ(six.batch_id, 6u);
    // last_batch 7 says that 6 and 7 were both processed, yet the delta lists only 7, so 6 counts
    // as refused. Batch 8 lies beyond last_batch and has to be sent again.
    server::Welcome w = Guest::welcome(t.f.doc, 5, 6, 7);
    w.catch_up = DeltaCatchUp{{Accepted{6, kMe, 7, seven.changes}}};
    std::vector<client::Changes> sent;
    ASSERT_EQ(t.back(w, &sent), "ok");
    ASSERT_EQ(t.g.notices.size(), 1u);
    EXPECT_EQ(change_rejected_text(t.g.notices[0]),
              "Your change couldn't be applied: it no longer applied when the connection came back");
    EXPECT_EQ(std::get<RefusalNotice>(t.g.notices[0]).batch_id, 6u);
    EXPECT_EQ(t.g.confirmed.doc.nodes.find(t.rect)->name, "seven");
    ASSERT_EQ(sent.size(), 1u);  // eight again, under its old id and base
    EXPECT_EQ(sent[0].batch_id, eight.batch_id);
    EXPECT_EQ(sent[0].base, 5u);
    EXPECT_TRUE(t.g.joined);
}

// A message that carried several batches is answered, and found again after a drop, under its last id.
TEST(Reconnect, AMergedMessageIsKnownByItsLastId) {
    struct Case {
        const char* what;
        bool processed;  // the server got the merged message before the drop
        bool refused;
    };
    for (const Case c :
         {Case{"unseen", false, false}, Case{"accepted", true, false}, Case{"refused", true, true}}) {
        Guest t;
        // Without allowance both edits stay pending, so the later flush can join batches 6 and 7
        // into one message, which takes id 7.
        t.g.send_allowance = 0;
        (void)record_local_change(
            t.g,
            [&] {
                model::Document d = t.g.local.doc;
                model::node_mut(d, t.rect)->name = "six";
                return d;
            }(),
            "Rename");
        (void)record_local_change(
            t.g,
            [&] {
                model::Document d = t.g.local.doc;
                model::node_mut(d, t.rect)->name = "seven";
                return d;
            }(),
            "Rename");
        t.g.send_allowance = 8;
        const std::vector<client::Changes> merged = flush_pending(t.g, {});
        ASSERT_EQ(merged.size(), 1u);
        ASSERT_EQ(merged[0].batch_id, 7u);
        model::Document server = t.f.doc;
        if (c.processed && !c.refused) model::node_mut(server, t.rect)->name = "seven";
        // Sequence and last batch are 5 and 5 when unseen, 6 and 7 when accepted, 5 and 7 when
        // refused: a refused message counts as processed but does not advance the sequence.
        server::Welcome w = Guest::welcome(server, 5, c.processed && !c.refused ? 6 : 5, c.processed ? 7 : 5);
        // Batch 6 is not listed, because the message is known only as 7; the guest must still drop
        // both edits.
        if (c.refused) w.processed.refused = {7};
        std::vector<client::Changes> sent;
        ASSERT_EQ(t.back(w, &sent), "ok") << c.what;
        EXPECT_EQ(t.g.notices.size(), c.refused ? 1u : 0u) << c.what;
        if (!c.processed) {
            // Sent again, merged again, under the same ids.
            ASSERT_EQ(sent.size(), 1u) << c.what;
            EXPECT_EQ(sent[0].batch_id, 7u);
            EXPECT_EQ(sent[0].changes.size(), 2u);
        } else {
            EXPECT_TRUE(sent.empty()) << c.what;
            EXPECT_TRUE(t.g.pending.empty()) << c.what;
        }
        EXPECT_EQ(t.g.undo_stack.size(), c.refused ? 0u : 2u) << c.what;
        EXPECT_EQ(t.g.local.doc.nodes.find(t.rect)->name, c.refused ? "" : "seven") << c.what;
    }
}

TEST(Reconnect, DeltaThatStopsShort) {
    Guest t;
    server::Welcome w = Guest::welcome(t.f.doc, 5, 6, 5);
    // An empty delta leaves the guest at sequence 5 while the welcome claims 6, so accepting it
    // would hide a missed change.
    w.catch_up = DeltaCatchUp{};
    EXPECT_EQ(t.back(w), "protocol error: caught up to sequence 5, the server is at 6");
}

TEST(Reconnect, SnapshotSortsRefusedFromAccepted) {
    Guest t;
    const client::Changes six = t.rename("six");
    const client::Changes seven = t.rename("seven");
    model::Document server_doc = t.f.doc;
    model::node_mut(server_doc, t.rect)->name = "seven";  // seven got in, six did not
    server::Welcome w = Guest::welcome(server_doc, 5, 6, 7);
    // A snapshot does not tell which batches went into it, so processed decides: of the ids up to
    // 7, those in refused are lost and the others count as accepted.
    w.processed.refused = {6};
    std::vector<client::Changes> sent;
    ASSERT_EQ(t.back(w, &sent), "ok");
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(t.g.pending.empty());
    ASSERT_EQ(t.g.notices.size(), 1u);
    EXPECT_EQ(std::get<RefusalNotice>(t.g.notices[0]).batch_id, six.batch_id);
    ASSERT_EQ(t.g.undo_stack.size(), 1u);  // seven's entry stays undoable
    EXPECT_TRUE(t.g.undo_stack[0].confirmed);
    auto undo = shared_undo(t.g);
    ASSERT_TRUE(undo);
    ASSERT_EQ(undo->size(), 1u);
    // The undo restores six, the name that seven replaced locally, although the server refused
    // that batch.
    EXPECT_TRUE(ops_equal(undo->front().changes[0], SetOp{t.rect, NodeProp::name, Json("six")}));
    (void)seven;
}

TEST(Reconnect, RestartCountsLostChanges) {
    for (bool edits : {true, false}) {
        Guest t;
        t.g.undo_limit = 7;
        if (edits) {
            t.rename("a");
            t.rename("b");
        }
        // A pending fix-up stays out of the count of lost changes: with the two renames three
        // batches are dropped but the notice says 2, and alone it raises no notice.
        PendingBatch fix;
        fix.kind = BatchKind::FixUp;
        fix.ops = {SetOp{t.rect, NodeProp::visible, Json(false)}};
        fix.batch_id = take_batch_id(t.g);
        t.g.pending.push_back(fix);
        ASSERT_EQ(t.back(Guest::welcome(t.f.doc, 9, 1, 0)), "ok");
        EXPECT_EQ(t.g.session, 9u);
        EXPECT_EQ(t.g.undo_limit, 7u);
        EXPECT_TRUE(t.g.undo_stack.empty() && t.g.redo_stack.empty() && t.g.pending.empty());
        if (edits) {
            ASSERT_EQ(t.g.notices.size(), 1u);
            EXPECT_EQ(change_rejected_text(t.g.notices[0]),
                      "The live session restarted: 2 unsent changes couldn't be kept");
        } else {
            EXPECT_TRUE(t.g.notices.empty());
        }
    }
}

TEST(Reconnect, FailedRestartKeepsEverything) {
    Guest t;
    t.rename("a");
    // With an older notice in place, the final count of 1 shows both that it was not cleared and
    // that no new one was added.
    t.g.notices.push_back(RestartNotice{1});
    server::Welcome w = Guest::welcome(t.f.doc, 9, 1, 0);
    // A snapshot without ops has no page to build from. The failure must come before the guest's
    // session, pending batches or notices are touched.
    w.catch_up = SnapshotCatchUp{};
    EXPECT_EQ(t.back(w), "a snapshot needs a page");
    EXPECT_EQ(t.g.session, 5u);
    EXPECT_EQ(t.g.pending.size(), 1u);
    EXPECT_EQ(t.g.notices.size(), 1u);
}

}  // namespace
}  // namespace brendosta::collab

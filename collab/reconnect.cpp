/*
 * Brings a guest's state back in step with the server after its connection dropped. Rejoining
 * settles unanswered undo and redo steps, replaces the peers, then either replays the missed
 * batches or takes over a snapshot. Pending batches that the server processed without accepting
 * are dropped with a notice, and what remains is sent again. The stages work from the front of the
 * pending queue and stop at the first batch above the last processed number, so the queue must be
 * in ascending order of answer number. Restarting swaps in a new state and keeps the notices and
 * send settings.
 */
#include "collab/reconnect.h"

#include <algorithm>

#include <fmt/format.h>

// GCC 12 at -O2 reports the error variant inside tl::expected as maybe uninitialised where it is
// returned; it is always constructed first (a known false positive of that compiler).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace brendosta::collab {

namespace {

// The front batch and those merged with it into one message: one notice for them all.
void drop_front_as_lost(GuestChangeState& state) {
    // Read before the pop, since the loop compares later fronts with the message of a batch that
    // is already gone.
    const std::uint64_t message = answered_as(state.pending.front());
    bool noted = false;
    while (!state.pending.empty() && answered_as(state.pending.front()) == message) {
        PendingBatch b = std::move(state.pending.front());
        state.pending.pop_front();
        drop_rejected(state, b, std::string(kLostOnReconnect), !noted);
        // A fix-up does not use up the notice: for a fix-up and two edits in one message the flag
        // passed is true, true, false.
        noted = noted || b.kind != BatchKind::FixUp;
    }
}

}  // namespace

CollabResult<std::vector<client::Changes>> rejoin(GuestChangeState& state, std::uint64_t seq,
                                                  const CatchUp& catch_up, const Processed& processed,
                                                  const std::vector<Peer>& peers, const FixUpHook& hook) {
    const std::uint64_t last_batch = processed.last_batch;
    // 1. Steps the server never saw: what others did meanwhile is forgotten.
    for (const PendingBatch& b : state.pending) {
        // With last_batch 7, a sent undo answered as 8 is settled here, while one answered as 7 is
        // left to the later steps.
        if (!b.sent || answered_as(b) <= last_batch || !b.history_id) continue;
        if (b.kind != BatchKind::Undo && b.kind != BatchKind::Redo) continue;
        if (HistoryEntry* e = find_history_entry(state.undo_stack, state.redo_stack, *b.history_id))
            settle_in_flight(*e);
    }
    // 2.
    state.peers.clear();
    for (const Peer& p : peers)
        state.peers.insert_or_assign(p.client_id, p);
    state.presence.clear();

    if (const auto* delta = std::get_if<DeltaCatchUp>(&catch_up)) {
        // 3. An own batch accepted past earlier own batches means those were refused.
        for (const Accepted& a : delta->batches) {
            if (a.author == state.client_id) {
                // With 4, 5 and 6 pending and an accepted own batch 6, batches 4 and 5 are
                // dropped, so 6 is at the front when it is applied.
                while (!state.pending.empty() && answered_as(state.pending.front()) < a.batch_id)
                    drop_front_as_lost(state);
            }
            if (auto r = apply_incoming_batch(state, a, hook); !r)
                return tl::unexpected(std::move(r.error()));
        }
    } else {
        // 4.
        auto doc = document_from_snapshot(std::get<SnapshotCatchUp>(catch_up).ops);
        // Checked before the confirmed document is replaced, so an unreadable snapshot leaves that
        // document and last_seq as they were.
        if (!doc) return tl::unexpected(std::move(doc.error()));
        model::enter_client_id_space(doc->doc, state.client_id);
        state.confirmed = std::move(*doc);
        state.last_seq = seq;
        while (!state.pending.empty() && answered_as(state.pending.front()) <= last_batch) {
            const PendingBatch& b = state.pending.front();
            if (std::find(processed.refused.begin(), processed.refused.end(), answered_as(b)) !=
                processed.refused.end()) {
                drop_front_as_lost(state);
                // The drop has popped the batch that b refers to, and perhaps others merged with
                // it, so the front must be read afresh.
                continue;
            }
            // Accepted: its effect is in the snapshot.
            if (b.kind != BatchKind::FixUp && b.history_id) {
                if (HistoryEntry* e = find_history_entry(state.undo_stack, state.redo_stack, *b.history_id)) {
                    e->confirmed = true;
                    e->in_flight.reset();
                    // An accepted undo leaves its step unapplied; an edit or a redo leaves it
                    // applied.
                    e->applied = b.kind != BatchKind::Undo;
                }
            }
            state.pending.pop_front();
        }
        // Runs after the queue loop so that entries confirmed there are compared with the snapshot
        // too.
        for (auto* stack : {&state.undo_stack, &state.redo_stack})
            for (HistoryEntry& e : *stack)
                if (e.confirmed)
                    if (auto r = rebase_after_snapshot(e, state.confirmed); !r)
                        return tl::unexpected(std::move(r.error()));
        for (PendingBatch& b : state.pending)
            b.needs_fixup = true;
    }
    // 5.
    if (state.last_seq != seq)
        return tl::unexpected(CollabError(ProtocolError{
            fmt::format("caught up to sequence {}, the server is at {}", state.last_seq, seq)}));
    // 6. Processed but not accepted.
    while (!state.pending.empty() && answered_as(state.pending.front()) <= last_batch)
        drop_front_as_lost(state);
    // 7. Everything unanswered goes again, under its old id and base.
    for (PendingBatch& b : state.pending) {
        // Reset last, because step 1 reads this flag to tell which undo and redo steps were in
        // flight.
        b.sent = false;
        b.carried_by = 0;
    }
    state.joined = true;
    rebuild_local(state);
    return flush_pending(state, hook);
}

CollabResult<void> restart_session(GuestChangeState& state, const server::Welcome& welcome) {
    // Counted while the old queue still exists; fix-ups are not counted as lost changes.
    const auto lost = static_cast<std::size_t>(
        std::count_if(state.pending.begin(), state.pending.end(),
                      [](const PendingBatch& b) { return b.kind != BatchKind::FixUp; }));
    const std::uint64_t undo_limit = state.undo_limit;
    const std::optional<std::size_t> allowance = state.send_allowance;
    auto fresh = from_welcome(ServerMessage(welcome));
    if (!fresh) return tl::unexpected(std::move(fresh.error()));
    // Moved out only after the new state was built, so the failure return above leaves the old
    // state whole.
    std::vector<Notice> notices = std::move(state.notices);
    state = std::move(*fresh);
    state.notices = std::move(notices);
    state.undo_limit = undo_limit;
    state.send_allowance = allowance;
    if (lost > 0) state.notices.push_back(RestartNotice{lost});
    return {};
}

}  // namespace brendosta::collab

/*
 * Keeps a guest's document in step with the server's order of changes while local edits show at
 * once. Server changes go into `confirmed`, and `local` is `confirmed` with the `pending` queue
 * replayed over it. A local change or an undo step updates `local`, joins the queue and leaves
 * through `flush_pending`; answers arrive in `handle_server_message`, which takes the answered
 * batches off the front of the queue. Batches and undo entries are tied together by `history_id`,
 * so an answer can refresh or remove the entry it concerns. Batches are marked as sent when a
 * message is built, so the caller has to send the returned messages in order.
 */
#include "collab/guest_state.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "base/overloaded.h"
#include "collab/apply_ops.h"
#include "collab/diff_ops.h"
#include "collab/host_session.h"
#include "collab/reconnect.h"

// GCC 12 at -O2 reports the error variant inside tl::expected as maybe uninitialised where it is
// returned; it is always constructed first (a known false positive of that compiler).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace brendosta::collab {

namespace {

constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();

tl::unexpected<CollabError> protocol_fail(std::string text) {
    return tl::unexpected(CollabError(ProtocolError{std::move(text)}));
}

// Raises the counter to the high-water mark without moving the mark.
void raise_next_id(const GuestChangeState& state, model::Document& doc) {
    // The counter must lie in this client's id space before it is compared with the mark, because
    // each client hands out ids from its own range.
    if (doc.client_id != state.client_id) model::enter_client_id_space(doc, state.client_id);
    // The mark is one past the last id handed out, hence the minus one: for client 3 a mark of 4 *
    // 2^32 means its range is used up, and (mark - 1) >> 32 still gives 3. A mark from another
    // client's range leaves the counter alone.
    if (doc.next_id < state.id_high_water &&
        (doc.client_id == 0 || ((state.id_high_water - 1) >> 32) == doc.client_id))
        doc.next_id = state.id_high_water;
}

void remove_entry(GuestChangeState& state, std::uint64_t id) {
    const auto same = [&](const HistoryEntry& e) { return e.id == id; };
    std::erase_if(state.undo_stack, same);
    std::erase_if(state.redo_stack, same);
}

// The pointer leads into one of the two stacks, so don't keep it across a push or an erase there.
HistoryEntry* find_entry(GuestChangeState& state, std::uint64_t id) {
    return find_history_entry(state.undo_stack, state.redo_stack, id);
}

// What one merged message may hold by the server's estimate, beside `kMaxMergedOps`: far under the
// server's message size.
constexpr std::uint64_t kMaxMergedBytes = std::uint64_t{8} << 20;

// Edits and the fix-ups of no undo step: an undo or redo and its fix-up always go alone.
bool mergeable(const PendingBatch& b) {
    return b.kind == BatchKind::Edit || (b.kind == BatchKind::FixUp && !b.history_id);
}

}  // namespace

// After a rebuild the document may come with a lower counter than ids already used. With a mark of
// 105, a document at 100 is raised to 105, and one at 110 moves the mark to 110. Skipping this
// after a change to `local` could give two nodes the same id.
void keep_ids_ahead(GuestChangeState& state, model::Document& doc) {
    raise_next_id(state, doc);
    state.id_high_water = doc.next_id;
}

std::uint64_t take_batch_id(GuestChangeState& state) {
    const std::uint64_t id = state.next_batch_id;
    // The counter stays at the maximum instead of wrapping to 0, which `carried_by` uses for "not
    // merged".
    if (state.next_batch_id < kMaxU64) ++state.next_batch_id;
    return id;
}

CollabResult<KeyedDocument> document_from_snapshot(const ChangeBatch& ops) {
    KeyedDocument keyed{model::new_document(""), {}};
    if (auto r = apply_ops(keyed, ops, false); !r) {
        const auto* m = std::get_if<CollabMessage>(&r.error());
        // The match is on the exact text, so rewording that message elsewhere would let it through
        // here unchanged.
        if (m != nullptr && m->text == "a file needs at least one page")
            return collab_fail("a snapshot needs a page");
        return tl::unexpected(std::move(r.error()));
    }
    // Operations can also succeed without adding a page, so the result is checked as well as the
    // error.
    if (keyed.doc.pages.empty()) return collab_fail("a snapshot needs a page");
    return keyed;
}

// Starts a fresh state, with empty queue and undo stacks, so only a welcome that carries the whole
// document will do; other kinds of catch-up need a document to build on.
CollabResult<GuestChangeState> from_welcome(const ServerMessage& message) {
    const auto* w = std::get_if<server::Welcome>(&message);
    if (w == nullptr || !std::holds_alternative<SnapshotCatchUp>(w->catch_up))
        return protocol_fail("expected a welcome with the document");
    auto doc = document_from_snapshot(std::get<SnapshotCatchUp>(w->catch_up).ops);
    if (!doc) return tl::unexpected(std::move(doc.error()));
    GuestChangeState s;
    // Done before the copy into `local`, so that both documents and the high-water mark start from
    // the same counter.
    model::enter_client_id_space(doc->doc, w->client_id);
    s.client_id = w->client_id;
    s.confirmed = std::move(*doc);
    s.local = s.confirmed;
    s.id_high_water = s.confirmed.doc.next_id;
    for (const Peer& p : w->peers)
        s.peers.insert_or_assign(p.client_id, p);
    s.last_seq = w->seq;
    // Numbering goes on after the last batch the server processed for this client: if that was 41,
    // the next one is 42, so an id that was already answered isn't used again.
    s.next_batch_id = w->processed.last_batch < kMaxU64 ? w->processed.last_batch + 1 : kMaxU64;
    s.session = w->session;
    s.access = w->access == Access::view;
    s.joined = true;
    return s;
}

// Starts over from `confirmed` and replays the queue in order, discarding whatever `local` held.
// Call it after `confirmed` changes through others or after batches leave the queue without being
// confirmed.
void rebuild_local(GuestChangeState& state) {
    state.local = state.confirmed;
    for (const PendingBatch& b : state.pending) {
        // Labelled edits renew their undo entry at each replay, since the values around them may
        // have changed. An undo or redo does so only once sent; before that, `flush_pending` works
        // out its operations afresh. Fix-ups never do.
        const bool refresh =
            b.history_id && (b.kind == BatchKind::Edit ||
                             ((b.kind == BatchKind::Undo || b.kind == BatchKind::Redo) && b.sent));
        // The document is copied only when an entry needs its state before the batch.
        KeyedDocument before = refresh ? state.local : KeyedDocument{};
        (void)apply_ops(state.local, b.ops, true);
        if (!refresh) continue;
        // The entry may have left both stacks while its batch is still queued, so a missing one is
        // normal.
        if (HistoryEntry* e = find_entry(state, *b.history_id))
            (void)refresh_entry(*e, before, state.local, b.ops, b.kind);
    }
    keep_ids_ahead(state, state.local.doc);
}

// Walks the queue from the front and turns unsent batches into messages, in queue order. Undo and
// redo steps go out only from the front, with their operations worked out against `confirmed`, and
// edits may be merged when sending is paced. While not joined it returns nothing and leaves the
// queue as it is.
std::vector<client::Changes> flush_pending(GuestChangeState& state, const FixUpHook& hook) {
    std::vector<client::Changes> out;
    if (!state.joined) return out;
    std::size_t i = 0;
    while (i < state.pending.size()) {
        PendingBatch& b = state.pending[i];
        if (b.sent) {
            ++i;
            continue;
        }
        const bool step = b.kind == BatchKind::Undo || b.kind == BatchKind::Redo;
        // Stopping here also holds back what is queued behind the step, which keeps the sending
        // order equal to the queue order.
        if (step && i != 0) break;  // waits until everything before it is answered
        if (step && b.history_id) {
            HistoryEntry* e = find_entry(state, *b.history_id);
            // `step_history` stamps the entry with the id of its latest step. If an undo with id 7
            // and a redo with id 8 both wait, the entry carries 8, so the undo goes out with its
            // recorded operations and only the redo is recomputed.
            if (e != nullptr && e->batch_id == b.batch_id) {
                // State 0 is the one before the change and 1 the one after it. `confirmed` is the
                // right base because the step is at the front, with no unanswered batch before it.
                auto ops = entry_to_ops(*e, b.kind == BatchKind::Undo ? 0 : 1, state.confirmed);
                if (ops && ops->empty()) {
                    // Others changed everything it would restore: the step is void.
                    const std::uint64_t entry_id = *b.history_id;
                    // The step is the front batch here, and popping it destroys `b`, which is why
                    // the entry's id was copied first.
                    state.pending.pop_front();
                    remove_entry(state, entry_id);
                    // The step's fix-up and later unsent steps of the same entry have lost their
                    // purpose too, so they leave the queue before the rebuild.
                    std::erase_if(state.pending,
                                  [&](const PendingBatch& p) { return !p.sent && p.history_id == entry_id; });
                    rebuild_local(state);
                    i = 0;
                    continue;
                }
                // If the operations couldn't be worked out, the step goes out as it was recorded.
                if (ops) {
                    mark_in_flight(*e, *ops);
                    // The step and its fix-up are tried on copies, because `confirmed` may change
                    // only through what the server sends.
                    KeyedDocument applied = state.confirmed;
                    auto outcome = apply_ops(applied, *ops, true);
                    ChangeBatch follow_up;
                    if (outcome) {
                        model::Document fixed = applied.doc;
                        // The hook may create nodes, so the copy's counter is raised past the ids
                        // already handed out.
                        raise_next_id(state, fixed);
                        hook(fixed, state.confirmed.doc, outcome->touched);
                        if (auto d = diff_to_ops(applied, fixed)) follow_up = std::move(d->ops);
                    }
                    b.ops = std::move(*ops);
                    b.base_seq = state.last_seq;
                    // `step_history` queues the fix-up directly behind its step, even an empty
                    // one, so there is a slot for the new operations. If applying the step failed,
                    // `follow_up` is empty and the fix-up is dropped further down.
                    if (i + 1 < state.pending.size()) {
                        PendingBatch& next = state.pending[i + 1];
                        if (!next.sent && next.kind == BatchKind::FixUp && next.history_id == b.history_id) {
                            next.ops = std::move(follow_up);
                            next.base_seq = state.last_seq;
                        }
                    }
                    rebuild_local(state);
                }
            }
        }
        PendingBatch& now = state.pending[i];
        // A batch without operations is removed unsent, and its id is simply skipped.
        if (now.ops.empty()) {
            state.pending.erase(state.pending.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // The allowance counts messages, not batches, so a merged run costs one. At zero the
        // remaining batches stay queued, unsent, for a later call.
        if (state.send_allowance) {
            if (*state.send_allowance == 0) break;
            --*state.send_allowance;
        }
        now.sent = true;
        now.carried_by = 0;
        client::Changes message{now.base_seq, now.batch_id, now.ops};
        // Without an allowance each batch keeps its own message.
        const bool merges = state.send_allowance && mergeable(now);
        std::uint64_t bytes = merges ? estimate_batch_bytes(now.ops) : 0;
        const std::size_t first = i++;
        // The edits queued behind it go in the same message, under the last one's id.
        while (merges && i < state.pending.size()) {
            PendingBatch& next = state.pending[i];
            if (next.sent || !mergeable(next)) break;
            if (next.ops.empty()) {
                state.pending.erase(state.pending.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            const std::uint64_t more = estimate_batch_bytes(next.ops);
            // The first test keeps the subtraction from wrapping when the first batch alone
            // exceeds the limit. With 8388608 bytes allowed and 8000000 used, 388608 are left, so
            // a batch of 400000 starts the next message. The operation limit is inclusive: 19990 +
            // 10 still fits, 19990 + 11 doesn't.
            const bool too_big = bytes >= kMaxMergedBytes || more > kMaxMergedBytes - bytes;
            if (too_big || message.changes.size() + next.ops.size() > kMaxMergedOps) break;
            bytes += more;
            message.changes.insert(message.changes.end(), next.ops.begin(), next.ops.end());
            message.batch_id = next.batch_id;
            next.sent = true;
            ++i;
        }
        // If batches 5, 6 and 7 were merged, the message has id 7 and all three get `carried_by`
        // 7, so `answered_as` matches each of them to the one answer. A batch that went alone
        // keeps 0.
        if (i - first > 1) {
            for (std::size_t k = first; k < i; ++k)
                state.pending[k].carried_by = message.batch_id;
        }
        out.push_back(std::move(message));
    }
    return out;
}

// Compares the new document with `local`, records an undo entry when there is a label, then queues
// and tries to send the difference. Errors from the comparison or the entry return before the
// state is touched, and an unchanged document adds nothing to the queue.
CollabResult<std::optional<client::Changes>> record_local_change(GuestChangeState& state,
                                                                 const model::Document& new_doc,
                                                                 std::optional<std::string_view> label) {
    auto diff = diff_to_ops(state.local, new_doc);
    if (!diff) return tl::unexpected(std::move(diff.error()));
    if (diff->ops.empty()) return std::nullopt;
    std::optional<HistoryEntry> entry;
    if (label) {
        // The entry is given `next_batch_id` now and the batch takes the same number below, so no
        // other batch id may be taken in between. It also needs `local` as it was before the
        // change, hence its place ahead of the assignment.
        auto e = new_history_entry(state.next_history_id, std::string(*label), state.next_batch_id,
                                   state.local, diff->base, diff->ops);
        if (!e) return tl::unexpected(std::move(e.error()));
        ++state.next_history_id;
        entry = std::move(*e);
    }
    state.local = std::move(diff->base);
    keep_ids_ahead(state, state.local.doc);
    std::optional<std::uint64_t> link;
    if (entry) {
        link = entry->id;
        push_history_entry(state.undo_stack, state.redo_stack, std::move(*entry), state.undo_limit);
    }
    PendingBatch b;
    b.history_id = link;
    b.ops = std::move(diff->ops);
    b.batch_id = take_batch_id(state);
    b.base_seq = state.last_seq;
    state.pending.push_back(std::move(b));
    auto sent = flush_pending(state, {});
    // Nothing sent is not a failure: the guest may be offline, out of allowance or waiting behind
    // an undo step. The change is already in `local` and stays queued.
    if (sent.empty()) return std::nullopt;
    return std::move(sent.front());
}

// Answers are expected in sending order, so only the front of the queue can match; an answer for
// anything else is a protocol error and leaves the queue untouched.
CollabResult<std::vector<PendingBatch>> take_answered_batch(GuestChangeState& state, std::uint64_t batch_id,
                                                            std::string_view word) {
    if (state.pending.empty()) return protocol_fail(fmt::format("{} of an unknown batch", word));
    const PendingBatch& front = state.pending.front();
    if (!front.sent || answered_as(front) != batch_id)
        return protocol_fail(fmt::format("{} of batch {}, expected {}", word, batch_id, answered_as(front)));
    std::vector<PendingBatch> taken;
    // Takes the whole run that shares the answer's id: after 5, 6 and 7 went out as message 7, one
    // answer removes all three.
    while (!state.pending.empty() && state.pending.front().sent &&
           answered_as(state.pending.front()) == batch_id) {
        taken.push_back(std::move(state.pending.front()));
        state.pending.pop_front();
    }
    return taken;
}

void drop_rejected(GuestChangeState& state, const PendingBatch& batch, std::string reason, bool notify) {
    // A fix-up has no entry of its own to remove, and its loss isn't reported to the user.
    if (batch.kind == BatchKind::FixUp) return;
    if (batch.history_id) {
        const std::uint64_t id = *batch.history_id;
        remove_entry(state, id);
        // Later unsent steps of the entry build on the refused change, so they go too. Steps
        // already sent stay, because their answers are still to come and must find them in the
        // queue.
        std::erase_if(state.pending, [&](const PendingBatch& p) {
            return p.history_id == id && !p.sent && p.batch_id >= batch.batch_id;
        });
    }
    if (notify) state.notices.push_back(RefusalNotice{std::move(reason), batch.batch_id, batch.kind});
}

// Applies the next batch in the server's order. Another client's batch changes `confirmed` and
// forces a rebuild of `local`; the guest's own batch confirms what `local` already shows, so there
// the work is to refresh the undo entries and add a fix-up if one is needed.
CollabResult<void> apply_incoming_batch(GuestChangeState& state, const Accepted& a, const FixUpHook& hook) {
    // Sequence numbers must follow without a gap: after 12 only 13 is accepted, since a skipped
    // batch would leave `confirmed` different from the server's document. The first test avoids
    // the overflow of adding one to the maximum.
    if (state.last_seq == kMaxU64 || a.seq != state.last_seq + 1)
        return protocol_fail(fmt::format("sequence {} after {}", a.seq, state.last_seq));
    if (a.author != state.client_id) {
        if (auto r = apply_ops(state.confirmed, a.changes, false); !r)
            return tl::unexpected(std::move(r.error()));
        state.last_seq = a.seq;
        const TouchedSet touched = touched_by(a.changes);
        for (HistoryEntry& e : state.undo_stack)
            note_remote_touch(e, touched);
        for (HistoryEntry& e : state.redo_stack)
            note_remote_touch(e, touched);
        // The queued batches were made without these changes, so what depends on both, such as
        // layout, has to be worked out again once they are confirmed.
        for (PendingBatch& p : state.pending)
            p.needs_fixup = true;
        rebuild_local(state);
        return {};
    }
    auto taken = take_answered_batch(state, a.batch_id, "confirmation");
    if (!taken) return tl::unexpected(std::move(taken.error()));
    // This copy serves twice: to refresh the undo entry and to show the hook the document before
    // the batch.
    const KeyedDocument before = state.confirmed;
    auto outcome = apply_ops(state.confirmed, a.changes, false);
    if (!outcome) return tl::unexpected(std::move(outcome.error()));
    state.last_seq = a.seq;
    // A merged message: each batch's entry is refreshed from its own part of the changes, replayed in
    // turn. A server that answered other changes than were sent leaves the entries as recorded.
    std::size_t total = 0;
    for (const PendingBatch& b : *taken)
        total += b.ops.size();
    const bool single = taken->size() == 1;
    // With queued parts of 2 and 3 operations, an answer of 5 changes is cut into 0 to 2 and 2 to
    // 5. An answer of 4 can't be matched to the parts, so it isn't cut.
    const bool parts = !single && total == a.changes.size();
    KeyedDocument step = parts ? before : KeyedDocument{};
    std::size_t at = 0;
    for (const PendingBatch& b : *taken) {
        ChangeBatch part;
        KeyedDocument step_before;
        if (parts) {
            const auto from = a.changes.begin() + static_cast<std::ptrdiff_t>(at);
            part.assign(from, from + static_cast<std::ptrdiff_t>(b.ops.size()));
            at += b.ops.size();
            step_before = step;
            (void)apply_ops(step, part, true);
        }
        // The skip comes after the replay, because later parts build on this one even when it has
        // no entry.
        if (b.kind == BatchKind::FixUp || !b.history_id) continue;
        HistoryEntry* e = find_entry(state, *b.history_id);
        if (e == nullptr) continue;
        e->confirmed = true;
        e->in_flight.reset();
        // After an edit or a redo the change is present in the document; after an undo it isn't.
        e->applied = b.kind != BatchKind::Undo;
        CollabResult<void> r;
        if (single) {
            r = refresh_entry(*e, before, state.confirmed, a.changes, b.kind);
        } else if (parts) {
            r = refresh_entry(*e, step_before, step, part, b.kind);
        }
        if (!r) return r;
    }
    const bool needs_fixup =
        std::any_of(taken->begin(), taken->end(), [](const PendingBatch& b) { return b.needs_fixup; });
    if (!needs_fixup) return {};
    model::Document fixed = state.confirmed.doc;
    raise_next_id(state, fixed);
    hook(fixed, before.doc, outcome->touched);
    auto d = diff_to_ops(state.confirmed, fixed);
    if (!d) return tl::unexpected(std::move(d.error()));
    // Properties that queued batches will still set are left out of the fix-up. It goes to the end
    // of the queue, so its older value would otherwise overwrite the newer one.
    std::set<std::pair<NodeId, NodeProp>> pending_sets;
    for (const PendingBatch& p : state.pending)
        for (const ChangeOp& op : p.ops)
            if (const auto* s = std::get_if<SetOp>(&op)) pending_sets.emplace(s->id, s->prop);
    ChangeBatch follow_up;
    for (ChangeOp& op : d->ops) {
        const auto* s = std::get_if<SetOp>(&op);
        if (s != nullptr && pending_sets.contains({s->id, s->prop})) continue;
        follow_up.push_back(std::move(op));
    }
    if (follow_up.empty()) return {};
    (void)apply_ops(state.local, follow_up, true);
    keep_ids_ahead(state, state.local.doc);
    // Without a `history_id` this fix-up belongs to no undo step, so it may be merged with edits.
    // It is only queued here; the caller flushes.
    PendingBatch b;
    b.ops = std::move(follow_up);
    b.batch_id = take_batch_id(state);
    b.base_seq = state.last_seq;
    b.kind = BatchKind::FixUp;
    state.pending.push_back(std::move(b));
    return {};
}

namespace {

// Takes the newest entry that still has something to restore, applies it to `local`, queues the
// step and its fix-up, and moves the entry to the other stack. One call makes at most one step.
CollabResult<std::vector<client::Changes>> step_history(GuestChangeState& state, bool redo,
                                                        const FixUpHook& hook) {
    std::vector<HistoryEntry>& from = redo ? state.redo_stack : state.undo_stack;
    const int target = redo ? 1 : 0;
    while (!from.empty()) {
        HistoryEntry entry = std::move(from.back());
        from.pop_back();
        auto ops = entry_to_ops(entry, target, state.local);
        if (!ops) {
            // Puts the entry back, so a failure here leaves its stack as it was.
            from.push_back(std::move(entry));
            return tl::unexpected(std::move(ops.error()));
        }
        if (ops->empty()) continue;  // nothing left to restore: the entry goes
        const KeyedDocument before = state.local;
        auto outcome = apply_ops(state.local, *ops, true);
        if (!outcome) return tl::unexpected(std::move(outcome.error()));
        keep_ids_ahead(state, state.local.doc);
        PendingBatch b;
        b.history_id = entry.id;
        b.ops = std::move(*ops);
        b.batch_id = take_batch_id(state);
        b.base_seq = state.last_seq;
        b.kind = redo ? BatchKind::Redo : BatchKind::Undo;
        // Marks this as the entry's latest step, which is what `flush_pending` checks before it
        // recomputes the operations.
        entry.batch_id = b.batch_id;
        state.pending.push_back(std::move(b));

        model::Document fixed = state.local.doc;
        raise_next_id(state, fixed);
        hook(fixed, before.doc, outcome->touched);
        auto d = diff_to_ops(state.local, fixed);
        if (!d) return tl::unexpected(std::move(d.error()));
        if (!d->ops.empty()) {
            state.local = std::move(d->base);
            keep_ids_ahead(state, state.local.doc);
        }
        // Queued even without operations: if the step has to wait, `flush_pending` may need this
        // slot for a fix-up worked out later, and it drops the batch if it is still empty then.
        PendingBatch f;
        f.history_id = entry.id;
        f.ops = std::move(d->ops);
        f.batch_id = take_batch_id(state);
        f.base_seq = state.last_seq;
        f.kind = BatchKind::FixUp;
        state.pending.push_back(std::move(f));
        (redo ? state.undo_stack : state.redo_stack).push_back(std::move(entry));
        // The entry has to be back on a stack by now, because `flush_pending` looks it up there.
        return flush_pending(state, hook);
    }
    return std::vector<client::Changes>{};
}

}  // namespace

CollabResult<std::vector<client::Changes>> shared_undo(GuestChangeState& state, const FixUpHook& hook) {
    return step_history(state, false, hook);
}

CollabResult<std::vector<client::Changes>> shared_redo(GuestChangeState& state, const FixUpHook& hook) {
    return step_history(state, true, hook);
}

// Only stops the sending. The queue, the undo stacks and both documents stay, so local changes can
// go on and wait for the next welcome.
void connection_lost(GuestChangeState& state) {
    state.joined = false;
}

CollabResult<std::vector<client::Changes>> handle_server_message(GuestChangeState& state,
                                                                 const ServerMessage& message,
                                                                 const FixUpHook& hook) {
    using Out = CollabResult<std::vector<client::Changes>>;
    return std::visit(base::Overloaded{
                          [&](const server::Welcome& w) -> Out {
                              if (state.joined) return protocol_fail("already joined");
                              // Both ids must match for the queue to still mean something to the
                              // server; otherwise the session is restarted from the welcome.
                              if (w.session == state.session && w.client_id == state.client_id) {
                                  state.access = w.access == Access::view;
                                  return rejoin(state, w.seq, w.catch_up, w.processed, w.peers, hook);
                              }
                              if (auto r = restart_session(state, w); !r)
                                  return tl::unexpected(std::move(r.error()));
                              return std::vector<client::Changes>{};
                          },
                          [&](const server::Changes& c) -> Out {
                              if (auto r = apply_incoming_batch(state, c.accepted, hook); !r)
                                  return tl::unexpected(std::move(r.error()));
                              // An answer may have brought a waiting undo step to the front, so
                              // the queue is tried again.
                              return flush_pending(state, hook);
                          },
                          [&](const server::Reject& r) -> Out {
                              auto taken = take_answered_batch(state, r.batch_id, "rejection");
                              if (!taken) return tl::unexpected(std::move(taken.error()));
                              (void)apply_ops(state.confirmed, r.fixes, true);
                              // A refused message gives one notice, for its first batch that isn't
                              // a fix-up. With a fix-up followed by two edits, the fix-up adds
                              // none, the first edit adds it and the second stays silent.
                              bool noted = false;
                              for (const PendingBatch& b : *taken) {
                                  drop_rejected(state, b, r.reason, !noted);
                                  noted = noted || b.kind != BatchKind::FixUp;
                              }
                              // The refused batches have left the queue, so replaying it takes
                              // their effect out of `local`.
                              rebuild_local(state);
                              return flush_pending(state, hook);
                          },
                          [&](const server::PresenceOf& p) -> Out {
                              state.presence.insert_or_assign(p.client_id, p.presence);
                              return std::vector<client::Changes>{};
                          },
                          [&](const server::PeerJoined& p) -> Out {
                              state.peers.insert_or_assign(p.peer.client_id, p.peer);
                              return std::vector<client::Changes>{};
                          },
                          [&](const server::PeerLeft& p) -> Out {
                              state.peers.erase(p.client_id);
                              state.presence.erase(p.client_id);
                              return std::vector<client::Changes>{};
                          },
                          [&](const server::Refused& r) -> Out { return protocol_fail(r.reason); },
                          [&](const server::Admin&) -> Out {
                              return protocol_fail(
                                  "an answer meant for a managing, library or plugin directory connection");
                          },
                          [&](const server::Library&) -> Out {
                              return protocol_fail(
                                  "an answer meant for a managing, library or plugin directory connection");
                          },
                          [&](const server::Plugins&) -> Out {
                              return protocol_fail(
                                  "an answer meant for a managing, library or plugin directory connection");
                          },
                          [&](const auto&) -> Out { return std::vector<client::Changes>{}; },
                      },
                      message);
}

client::Join make_hello(std::string token, std::string file, std::string name, std::string color) {
    client::Join h;
    h.token = std::move(token);
    h.file = std::move(file);
    h.name = std::move(name);
    h.color = std::move(color);
    h.client = client_features();
    h.protocol = kProtocolVersion;
    return h;
}

// Returns a copy of the key, or an empty string when the node has none.
std::string position_key_of(const KeyedDocument& keyed, NodeId id) {
    const PositionKey* k = keyed.key_of(id);
    return k ? *k : std::string();
}

}  // namespace brendosta::collab

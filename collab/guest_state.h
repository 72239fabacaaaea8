#pragma once
// A guest's side of a live session for one shared document: the document as the server sequenced it,
// the optimistic local document with the guest's unanswered batches replayed on top, the queue of those
// batches, the shared undo and redo, the notices to show and the other participants. Nothing here
// touches the network; the caller sends what the calls return.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "collab/change_history.h"
#include "collab/change_ops.h"
#include "collab/errors.h"
#include "collab/messages.h"
#include "collab/position_keys.h"

namespace brendosta::collab {

struct PendingBatch {
    std::optional<std::uint64_t> history_id;
    ChangeBatch ops;
    std::uint64_t batch_id = 0;
    std::uint64_t base_seq = 0;
    bool needs_fixup = false;
    bool sent = false;
    BatchKind kind = BatchKind::Edit;
    // The batch id of the merged message that carried it; 0 when it went under its own id.
    std::uint64_t carried_by = 0;
};

// The id the server answers a batch under.
inline std::uint64_t answered_as(const PendingBatch& b) {
    return b.sent && b.carried_by != 0 ? b.carried_by : b.batch_id;
}

// A merged message holds at most this many operations; a larger single batch still goes alone.
inline constexpr std::size_t kMaxMergedOps = 20000;

// Brings a document up to date after a change (instances, bound styles and variables, auto layout):
// called with the document to update, the document before the change and the layers it touched.
struct FixUpHook {
    void* context = nullptr;
    void (*fn)(void* context, model::Document& doc, const model::Document& before,
               const std::set<NodeId>& touched) = nullptr;
    void operator()(model::Document& doc, const model::Document& before,
                    const std::set<NodeId>& touched) const {
        if (fn != nullptr) fn(context, doc, before, touched);
    }
};

struct GuestChangeState {
    KeyedDocument confirmed;
    KeyedDocument local;
    std::deque<PendingBatch> pending;
    std::vector<HistoryEntry> undo_stack;
    std::vector<HistoryEntry> redo_stack;
    std::vector<Notice> notices;
    std::uint64_t session = 0;
    std::uint64_t last_seq = 0;
    std::uint64_t next_batch_id = 1;
    std::uint64_t id_high_water = 0;
    std::map<std::uint32_t, Peer> peers;
    std::map<std::uint32_t, Presence> presence;
    std::uint64_t next_history_id = 1;
    std::uint64_t undo_limit = kUndoLimit;
    std::uint32_t client_id = 0;
    bool joined = false;
    bool access = false;  // view only
    // How many messages the sends may still produce; unset, no limit. A state paced this way also merges
    // each run of consecutive edits into one message, so that a stream of edits stays under the server's
    // message rate.
    std::optional<std::size_t> send_allowance;
};

CollabResult<GuestChangeState> from_welcome(const ServerMessage& message);
// With a label the change becomes an undoable entry; without one it only brings the state up to date.
CollabResult<std::optional<client::Changes>> record_local_change(GuestChangeState& state,
                                                                 const model::Document& new_doc,
                                                                 std::optional<std::string_view> label);
CollabResult<std::vector<client::Changes>> handle_server_message(GuestChangeState& state,
                                                                 const ServerMessage& message,
                                                                 const FixUpHook& hook = {});
CollabResult<std::vector<client::Changes>> shared_undo(GuestChangeState& state, const FixUpHook& hook = {});
CollabResult<std::vector<client::Changes>> shared_redo(GuestChangeState& state, const FixUpHook& hook = {});
// The connection dropped: the next welcome rejoins or restarts.
void connection_lost(GuestChangeState& state);

client::Join make_hello(std::string token, std::string file, std::string name, std::string color);
std::string position_key_of(const KeyedDocument& keyed, NodeId id);

// ---- Steps shared with reconnection.
std::vector<client::Changes> flush_pending(GuestChangeState& state, const FixUpHook& hook);
void rebuild_local(GuestChangeState& state);
CollabResult<void> apply_incoming_batch(GuestChangeState& state, const Accepted& accepted,
                                        const FixUpHook& hook);
// `word` is "confirmation" or "rejection". The batches the answer covers, oldest first: one, or those
// merged into the message it answers.
CollabResult<std::vector<PendingBatch>> take_answered_batch(GuestChangeState& state, std::uint64_t batch_id,
                                                            std::string_view word);
// Without `notify` no notice is added (the other batches of one refused message share the first's).
void drop_rejected(GuestChangeState& state, const PendingBatch& batch, std::string reason,
                   bool notify = true);
CollabResult<KeyedDocument> document_from_snapshot(const ChangeBatch& ops);
// Keeps the local document's id counter ahead of every id it handed out in this state.
void keep_ids_ahead(GuestChangeState& state, model::Document& doc);
std::uint64_t take_batch_id(GuestChangeState& state);

}  // namespace brendosta::collab

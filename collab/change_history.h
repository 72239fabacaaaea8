#pragma once
// A guest's own undoable changes in a shared document. Each entry remembers, per touched layer
// property, document property, keyed entry and layer, the value without and with the change; undo and
// redo send operations that restore one side where the document still differs, and keys another
// participant changed later are forgotten, so their work is never overwritten.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "collab/change_ops.h"
#include "collab/errors.h"
#include "collab/history_keys.h"
#include "collab/position_keys.h"

namespace brendosta::collab {

using KeySet = std::set<HistoryKey, HistoryKeyLess>;
using EntryKeySet = std::set<EntryKey, EntryKeyLess>;

// What one batch of another participant changed.
struct TouchedSet {
    std::set<std::pair<NodeId, NodeProp>> node_props;
    std::set<NodeId> created;
    std::set<DocProp> doc_props;
    EntryKeySet entries;
    std::set<std::size_t> replaced_lists;  // kinds 0-3: Style, Comment, Collection, Variable
    std::set<std::size_t> changed_kinds;
    void add(const TouchedSet& other);
};
TouchedSet touched_by(const ChangeBatch& ops);

using ValueSlots = std::array<std::optional<Json>, 2>;      // [without, with]
using LayerSlots = std::array<std::optional<CreateOp>, 2>;  // [without, with]

struct InFlight {
    KeySet keys;
    TouchedSet touched;
};

struct HistoryEntry {
    std::optional<InFlight> in_flight;
    std::string label;
    std::uint64_t id = 0;
    std::uint64_t batch_id = 0;
    std::map<HistoryKey, ValueSlots, HistoryKeyLess> keys;
    std::map<NodeId, LayerSlots> nodes;
    KeySet forgotten_keys;
    std::set<NodeId> forgotten_nodes;
    bool confirmed = false;
    bool applied = true;
    std::uint64_t bytes = 0;  // what its values hold, as estimated when it was pushed
};

struct Transition {
    std::map<HistoryKey, ValueSlots, HistoryKeyLess> keys;
    std::map<NodeId, LayerSlots> nodes;
};

inline constexpr std::size_t kUndoLimit = 1000;
// The values the shared undo keeps at most: steps of a layer renamed with megabytes of text go oldest first
// rather than hold two copies of every name for a thousand steps.
inline constexpr std::uint64_t kUndoMaxBytes = std::uint64_t{32} << 20;

// `before` is what the operations were applied to, `after` what they produced.
CollabResult<Transition> record_transition(const KeyedDocument& before, const KeyedDocument& after,
                                           const ChangeBatch& ops, bool refresh);
CollabResult<HistoryEntry> new_history_entry(std::uint64_t id, std::string label, std::uint64_t batch_id,
                                             const KeyedDocument& before, const KeyedDocument& after,
                                             const ChangeBatch& ops);
// Re-records the entry from a transition the same change, undo or redo produced again; a failure
// leaves the entry as it was.
CollabResult<void> refresh_entry(HistoryEntry& entry, const KeyedDocument& before, const KeyedDocument& after,
                                 const ChangeBatch& ops, BatchKind kind);

void note_remote_touch(HistoryEntry& entry, const TouchedSet& touched);
void forget_touched(HistoryEntry& entry, const TouchedSet& touched, const KeySet& exempt);
void mark_in_flight(HistoryEntry& entry, const ChangeBatch& ops);
void settle_in_flight(HistoryEntry& entry);
// Keys forgotten before a failure stay forgotten.
CollabResult<void> rebase_after_snapshot(HistoryEntry& entry, const KeyedDocument& keyed);

// The operations that bring the document to slot `target` (0 undo, 1 redo) wherever it still differs.
CollabResult<ChangeBatch> entry_to_ops(const HistoryEntry& entry, int target, const KeyedDocument& keyed);
// Applies each candidate alone, over passes, until a pass applies none; the applied ones are appended
// to `result` in the order they applied.
void apply_in_passes(KeyedDocument& keyed, ChangeBatch& result, ChangeBatch candidates);
// Applies the operation alone (pages re-listed as in a batch) and keeps the result only when it applied.
bool apply_single(KeyedDocument& keyed, const ChangeOp& op);

// The bytes an entry's values hold, estimated as the host counts a batch's.
std::uint64_t estimate_entry_bytes(const HistoryEntry& entry);
// Pushes a new entry: the redo stack empties and the undo stack keeps the newest `limit` entries, and of
// those no more than `max_bytes` hold (the newest always stays).
void push_history_entry(std::vector<HistoryEntry>& undo, std::vector<HistoryEntry>& redo, HistoryEntry entry,
                        std::size_t limit, std::uint64_t max_bytes = kUndoMaxBytes);
// Undo stack first, then redo stack.
HistoryEntry* find_history_entry(std::vector<HistoryEntry>& undo, std::vector<HistoryEntry>& redo,
                                 std::uint64_t id);

}  // namespace brendosta::collab

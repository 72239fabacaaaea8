/*
 * Records what one batch changed as before/after pairs, keeps those pairs valid while other
 * participants edit, and turns them back into operations for undo and redo. record_transition
 * compares two documents; new_history_entry and refresh_entry store its result as slots [without,
 * with]. Remote batches pass through touched_by and note_remote_touch, which mark keys as
 * forgotten but leave their slots in place. mark_in_flight and settle_in_flight bracket the time
 * an entry waits for confirmation, and marks held back in between are applied on settling.
 * entry_to_ops reads slots and marks together and tries its operations on copies, so the caller's
 * document is not changed.
 */
#include "collab/change_history.h"

#include <algorithm>

#include "base/overloaded.h"
#include "collab/apply_ops.h"
#include "collab/diff_ops.h"
#include "collab/host_session.h"
#include "json/value.h"
#include "model/tree.h"

namespace brendosta::collab {

namespace {

// Two absent values are equal, and an absent value differs from a present one, even if the present
// one is JSON null. That keeps "no such entry" apart from "entry holding null".
bool same_value(const std::optional<Json>& a, const std::optional<Json>& b) {
    if (!a || !b) return !a && !b;
    return json::json_value_eq(*a, *b);
}

// The variant index doubles as the list kind used in TouchedSet. Dev snapshots (4) and images (5)
// belong to no such list and give nullopt, so the order of the EntryKey alternatives matters here.
std::optional<std::size_t> list_kind_of_entry(const EntryKey& key) {
    const std::size_t i = key.index();
    if (i <= 3) return i;  // Style, Comment, Collection, Variable
    return std::nullopt;
}

// A node without a position key gets an empty position instead of failing; only create_op_for_node
// can fail here.
CollabResult<CreateOp> create_of(const KeyedDocument& keyed, const model::Node& node) {
    const PositionKey* key = keyed.key_of(node.id);
    return create_op_for_node(node, key ? std::string_view(*key) : std::string_view());
}

}  // namespace

// Plain set union, so several remote batches can be gathered in one InFlight and repeats cost
// nothing.
void TouchedSet::add(const TouchedSet& o) {
    node_props.insert(o.node_props.begin(), o.node_props.end());
    created.insert(o.created.begin(), o.created.end());
    doc_props.insert(o.doc_props.begin(), o.doc_props.end());
    entries.insert(o.entries.begin(), o.entries.end());
    replaced_lists.insert(o.replaced_lists.begin(), o.replaced_lists.end());
    changed_kinds.insert(o.changed_kinds.begin(), o.changed_kinds.end());
}

// Deletes leave no mark. An entry's property keys on a deleted layer need none, because
// entry_to_ops skips keys whose layer is gone.
TouchedSet touched_by(const ChangeBatch& ops) {
    TouchedSet t;
    for (const ChangeOp& op : ops) {
        std::visit(base::Overloaded{
                       [&](const CreateOp& c) { t.created.insert(c.id); },
                       [&](const SetOp& s) { t.node_props.emplace(s.id, s.prop); },
                       [&](const DeleteOp&) {},
                       [&](const SetDocOp& s) {
                           t.doc_props.insert(s.prop);
                           // Setting a whole list both replaces it and changes its kind, while
                           // setting only the order (below) changes the kind alone. forget_touched
                           // relies on that difference: a replaced list voids single entries, a
                           // changed kind voids only a stored whole list.
                           if (auto k = list_kind_of(s.prop)) {
                               t.replaced_lists.insert(*k);
                               t.changed_kinds.insert(*k);
                           }
                           if (auto k = order_kind_of(s.prop)) t.changed_kinds.insert(*k);
                       },
                       [&](const PutOp& p) {
                           t.entries.insert(p.entry);
                           if (auto k = list_kind_of_entry(p.entry)) t.changed_kinds.insert(*k);
                       },
                       [&](const RemoveOp& r) {
                           t.entries.insert(r.entry);
                           if (auto k = list_kind_of_entry(r.entry)) t.changed_kinds.insert(*k);
                       },
                   },
                   op);
    }
    return t;
}

// Values are read from the two documents, not from the operations, so several operations on one
// key give one net change: opacity set from 1 to 0.5 and then to 0.8 is recorded as [1, 0.8].
CollabResult<Transition> record_transition(const KeyedDocument& before, const KeyedDocument& after,
                                           const ChangeBatch& ops, bool refresh) {
    Transition t;
    KeySet seen;
    for (const ChangeOp& op : ops) {
        if (const auto* c = std::get_if<CreateOp>(&op)) {
            const model::Node* now = after.doc.nodes.find(c->id);
            // A layer created and deleted within the batch is missing from `after`, and one
            // deleted and created again under its id is in both documents; neither gets layer
            // slots.
            if (now == nullptr || before.doc.nodes.contains(c->id) || t.nodes.contains(c->id)) continue;
            auto create = create_of(after, *now);
            if (!create) return tl::unexpected(std::move(create.error()));
            t.nodes.emplace(c->id, LayerSlots{std::nullopt, std::move(*create)});
            continue;
        }
        if (const auto* d = std::get_if<DeleteOp>(&op)) {
            // A DeleteOp names only the top layer, so the descendants are collected from `before`,
            // where they still exist. Each gets its own CreateOp so that undo can rebuild the
            // subtree.
            for (NodeId id : model::node_and_descendants(before.doc, d->id)) {
                const model::Node* was = before.doc.nodes.find(id);
                if (was == nullptr || after.doc.nodes.contains(id) || t.nodes.contains(id)) continue;
                auto create = create_of(before, *was);
                if (!create) return tl::unexpected(std::move(create.error()));
                t.nodes.emplace(id, LayerSlots{std::move(*create), std::nullopt});
            }
            continue;
        }
        std::optional<HistoryKey> key = key_of_op(op);
        // Only the first operation on a key does the comparison; later ones would read the same
        // two documents again.
        if (!key || !seen.insert(*key).second) continue;
        if (const auto* n = std::get_if<NodePropKey>(&*key)) {
            // Properties are compared only for layers present on both sides. Layers the batch
            // creates or deletes are recorded through t.nodes instead.
            if (!before.doc.nodes.contains(n->node) || !after.doc.nodes.contains(n->node)) continue;
        }
        auto without = current_value_of_key(before, *key);
        if (!without) return tl::unexpected(std::move(without.error()));
        auto with = current_value_of_key(after, *key);
        if (!with) return tl::unexpected(std::move(with.error()));
        // A refresh keeps equal pairs too, since refresh_entry must overwrite old slots even when
        // the change no longer has an effect.
        if (!refresh && same_value(*without, *with)) continue;
        t.keys.emplace(*key, ValueSlots{std::move(*without), std::move(*with)});
    }
    return t;
}

// The entry starts with the defaults unconfirmed and applied, and its bytes stay 0 until
// push_history_entry estimates them.
CollabResult<HistoryEntry> new_history_entry(std::uint64_t id, std::string label, std::uint64_t batch_id,
                                             const KeyedDocument& before, const KeyedDocument& after,
                                             const ChangeBatch& ops) {
    auto t = record_transition(before, after, ops, false);
    if (!t) return tl::unexpected(std::move(t.error()));
    HistoryEntry e;
    e.label = std::move(label);
    e.id = id;
    e.batch_id = batch_id;
    e.keys = std::move(t->keys);
    e.nodes = std::move(t->nodes);
    return e;
}

CollabResult<void> refresh_entry(HistoryEntry& entry, const KeyedDocument& before, const KeyedDocument& after,
                                 const ChangeBatch& ops, BatchKind kind) {
    // Recording is the only step that can fail, and it finishes before the entry is touched.
    auto t = record_transition(before, after, ops, true);
    if (!t) return tl::unexpected(std::move(t.error()));
    // An undo runs from the state with the change to the state without it.
    const bool undo = kind == BatchKind::Undo;
    for (auto& [key, slots] : t->keys) {
        auto it = entry.keys.find(key);
        // Keys the entry does not hold are not added, and forgotten ones are not revived.
        if (it == entry.keys.end() || entry.forgotten_keys.contains(key)) continue;
        // Swapping restores the slot order. For an entry [1, 0.5], its undo runs from 0.5 to 1 and
        // is recorded as [0.5, 1], which is stored back as [1, 0.5].
        it->second = undo ? ValueSlots{std::move(slots[1]), std::move(slots[0])} : std::move(slots);
    }
    // A repeated edit may create or delete other layers than before, so its layer set replaces the
    // old one. Undo and redo only update layers the entry already has.
    if (kind == BatchKind::Edit) {
        entry.nodes = std::move(t->nodes);
        return {};
    }
    for (auto& [id, slots] : t->nodes) {
        auto it = entry.nodes.find(id);
        if (it == entry.nodes.end()) continue;
        it->second = undo ? LayerSlots{std::move(slots[1]), std::move(slots[0])} : std::move(slots);
    }
    return {};
}

// Only marks keys and layers and never erases slots; entry_to_ops and rebase_after_snapshot skip
// what is marked. Keys in `exempt` are passed over, but layers have no such exemption.
void forget_touched(HistoryEntry& entry, const TouchedSet& t, const KeySet& exempt) {
    for (const auto& [key, slots] : entry.keys) {
        if (exempt.contains(key) || entry.forgotten_keys.contains(key)) continue;
        bool forget = false;
        if (const auto* n = std::get_if<NodePropKey>(&key)) {
            // If another participant created the layer under this id, all the entry's property
            // keys on it are void, whichever properties were set.
            forget = t.node_props.contains({n->node, n->prop}) || t.created.contains(n->node);
        } else if (const auto* d = std::get_if<DocPropKey>(&key)) {
            forget = t.doc_props.contains(d->prop);
            // A stored whole list is forgotten once anything of its kind changed, because
            // restoring it would undo that change as well. A stored order is forgotten only if the
            // order itself was set or the list was replaced; a single put or remove leaves it.
            if (auto k = list_kind_of(d->prop)) forget = forget || t.changed_kinds.contains(*k);
            if (auto k = order_kind_of(d->prop)) forget = forget || t.replaced_lists.contains(*k);
        } else {
            const EntryKey& e = std::get<EntryHistoryKey>(key).entry;
            forget = t.entries.contains(e);
            if (auto k = list_kind_of_entry(e)) forget = forget || t.replaced_lists.contains(*k);
        }
        if (forget) entry.forgotten_keys.insert(key);
    }
    for (const auto& [id, slots] : entry.nodes)
        if (t.created.contains(id)) entry.forgotten_nodes.insert(id);
}

void note_remote_touch(HistoryEntry& entry, const TouchedSet& touched) {
    if (entry.confirmed) {
        forget_touched(entry, touched, {});
    } else if (entry.in_flight) {
        // Keys the waiting batch itself sets are spared for now, and the touch is remembered so
        // that settle_in_flight can apply it to them.
        forget_touched(entry, touched, entry.in_flight->keys);
        entry.in_flight->touched.add(touched);
    }
    // Unconfirmed and not in flight: the server orders the own change after the remote batch, so it wins.
}

// Starts a new InFlight with an empty touched set, replacing any earlier one. Until
// settle_in_flight runs, note_remote_touch spares the keys collected here.
void mark_in_flight(HistoryEntry& entry, const ChangeBatch& ops) {
    entry.confirmed = false;
    InFlight f;
    for (const ChangeOp& op : ops)
        if (auto k = key_of_op(op)) f.keys.insert(*k);
    entry.in_flight = std::move(f);
}

void settle_in_flight(HistoryEntry& entry) {
    entry.confirmed = true;
    if (!entry.in_flight) return;
    // Moved out first because reset() destroys the InFlight that owns it. With no exemptions left,
    // the keys spared while waiting are now forgotten if a remote batch touched them.
    const TouchedSet touched = std::move(entry.in_flight->touched);
    entry.in_flight.reset();
    forget_touched(entry, touched, {});
}

CollabResult<void> rebase_after_snapshot(HistoryEntry& entry, const KeyedDocument& keyed) {
    if (!entry.confirmed) return {};
    // The document should show the "with" value if the change is applied and the "without" value
    // if it is undone. Any other value means the key has changed since, so it is forgotten.
    const std::size_t slot = entry.applied ? 1 : 0;
    for (const auto& [key, slots] : entry.keys) {
        if (entry.forgotten_keys.contains(key)) continue;
        auto now = current_value_of_key(keyed, key);
        if (!now) return tl::unexpected(std::move(now.error()));
        if (!same_value(*now, slots[slot])) entry.forgotten_keys.insert(key);
    }
    return {};
}

// Works on a full copy, so a failed or skipped operation leaves `keyed` as it was. The price is
// one document copy per call.
bool apply_single(KeyedDocument& keyed, const ChangeOp& op) {
    KeyedDocument copy = keyed;
    auto r = apply_ops(copy, ChangeBatch{op}, true);
    if (!r || r->skipped != 0) return false;
    keyed = std::move(copy);
    return true;
}

void apply_in_passes(KeyedDocument& keyed, ChangeBatch& result, ChangeBatch candidates) {
    // Later passes let an operation succeed once another has made room for it: with [A, B] where A
    // needs B, the first pass applies B, the second A, and the result is [B, A]. Each further pass
    // has fewer candidates, so the loop ends.
    while (!candidates.empty()) {
        ChangeBatch left;
        const std::size_t before = candidates.size();
        for (ChangeOp& op : candidates) {
            if (apply_single(keyed, op)) {
                result.push_back(std::move(op));
            } else {
                left.push_back(std::move(op));
            }
        }
        if (left.size() == before) break;
        candidates = std::move(left);
    }
}

CollabResult<ChangeBatch> entry_to_ops(const HistoryEntry& entry, int target, const KeyedDocument& keyed) {
    const std::size_t t = target == 0 ? 0 : 1;
    const std::size_t other = 1 - t;
    KeyedDocument copy = keyed;
    ChangeBatch candidates;

    // 1. Layers to bring back, outermost first.
    std::vector<NodeId> back;
    std::set<NodeId> back_set;
    for (const auto& [id, slots] : entry.nodes) {
        // Only layers that exist on the target side alone are brought back, and not those already
        // in the document.
        if (slots[other] || !slots[t] || entry.forgotten_nodes.contains(id) || copy.doc.nodes.contains(id))
            continue;
        back.push_back(id);
        back_set.insert(id);
    }
    std::vector<std::pair<std::size_t, NodeId>> by_depth;
    by_depth.reserve(back.size());
    for (NodeId id : back) {
        std::size_t depth = 0;
        std::optional<NodeId> p = entry.nodes.at(id)[t]->parent;
        // Counts the ancestors that are also being brought back: for A > B > C the depths are 0,
        // 1, 2, so parents are created before children. The bound on depth ends the walk if the
        // recorded parents form a cycle.
        while (p && back_set.contains(*p) && depth < back.size()) {
            ++depth;
            p = entry.nodes.at(*p)[t]->parent;
        }
        by_depth.emplace_back(depth, id);
    }
    std::stable_sort(by_depth.begin(), by_depth.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [depth, id] : by_depth)
        candidates.push_back(*entry.nodes.at(id)[t]);

    // 2. Keys that still differ from the target side.
    for (const auto& [key, slots] : entry.keys) {
        if (entry.forgotten_keys.contains(key)) continue;
        const auto* n = std::get_if<NodePropKey>(&key);
        // A position places a layer among its siblings. If the parent was forgotten, the layer may
        // now sit under another parent, where the stored position means nothing.
        if (n && n->prop == NodeProp::position &&
            entry.forgotten_keys.contains(HistoryKey(NodePropKey{n->node, NodeProp::parent})))
            continue;
        // Nothing has been applied to `copy` yet, so this also skips layers that step 1 is about
        // to recreate; their CreateOp brings them back.
        if (n && !copy.doc.nodes.contains(n->node)) continue;
        auto now = current_value_of_key(copy, key);
        if (!now) return tl::unexpected(std::move(now.error()));
        if (same_value(*now, slots[t])) continue;
        if (auto op = op_for_key(key, slots[t])) candidates.push_back(std::move(*op));
    }

    // 3.
    ChangeBatch result;
    apply_in_passes(copy, result, std::move(candidates));

    // 4. Layers to remove: whole subtrees where nothing else lives in them, else their own layers.
    const auto wants_absent = [&](NodeId id) {
        auto it = entry.nodes.find(id);
        return it != entry.nodes.end() && !it->second[t] && it->second[other] &&
               !entry.forgotten_nodes.contains(id);
    };
    std::vector<NodeId> work;
    for (const auto& [id, slots] : entry.nodes) {
        if (!wants_absent(id)) continue;
        const model::Node* n = copy.doc.nodes.find(id);
        if (n == nullptr) continue;
        // Starts only from the topmost layers to remove. Those below are covered by the parent's
        // delete or reached by the walk.
        if (n->parent && wants_absent(*n->parent) && copy.doc.nodes.contains(*n->parent)) continue;
        work.push_back(id);
    }
    ChangeBatch deletes;
    std::size_t steps = 0;
    // In a tree each of the entry's layers is visited at most once, so the step limit matters only
    // if the child lists loop.
    while (!work.empty() && steps++ <= entry.nodes.size()) {
        const NodeId id = work.back();
        work.pop_back();
        const std::vector<NodeId> subtree = model::node_and_descendants(copy.doc, id);
        // The check runs on the copy after step 3, so layers already moved out no longer count. If
        // group G holds own layer A and another participant's X, G stays and only A is deleted.
        if (std::all_of(subtree.begin(), subtree.end(), wants_absent)) {
            deletes.push_back(DeleteOp{id});
            continue;
        }
        if (const model::Node* n = copy.doc.nodes.find(id)) {
            for (NodeId c : n->children)
                if (wants_absent(c)) work.push_back(c);
        }
    }
    apply_in_passes(copy, result, std::move(deletes));

    // 5. What does not apply as one batch is cut down to what applies in turn.
    KeyedDocument check = keyed;
    // Operations that applied one by one may still fail as a strict batch, so the whole result is
    // tried on a fresh copy. The fallback keeps the order and drops what fails, and may return an
    // empty batch.
    if (apply_ops(check, result, false)) return result;
    KeyedDocument step = keyed;
    ChangeBatch kept;
    for (ChangeOp& op : result)
        if (apply_single(step, op)) kept.push_back(std::move(op));
    return kept;
}

// Each slot costs 64 bytes even when absent, so a key with one 10-byte value counts 138. Forgotten
// marks and in-flight data are not counted.
std::uint64_t estimate_entry_bytes(const HistoryEntry& entry) {
    std::uint64_t total = sizeof(HistoryEntry) + entry.label.size();
    for (const auto& [key, slots] : entry.keys)
        for (const std::optional<Json>& v : slots)
            total += 64 + (v ? estimate_value_bytes(*v) : 0);
    for (const auto& [id, slots] : entry.nodes)
        for (const std::optional<CreateOp>& c : slots) {
            total += 64;
            if (!c) continue;
            total += c->position.size() + estimate_value_bytes(c->kind);
            for (const auto& [prop, v] : c->props)
                total += 16 + estimate_value_bytes(v);
        }
    return total;
}

void push_history_entry(std::vector<HistoryEntry>& undo, std::vector<HistoryEntry>& redo, HistoryEntry entry,
                        std::size_t limit, std::uint64_t max_bytes) {
    entry.bytes = estimate_entry_bytes(entry);
    undo.push_back(std::move(entry));
    redo.clear();
    std::size_t drop = undo.size() > limit ? undo.size() - limit : 0;
    std::uint64_t held = 0;
    for (std::size_t i = undo.size(); i > drop; --i) {
        held += undo[i - 1].bytes;
        // Walks from newest to oldest. With sizes 10, 20, 15 and a maximum of 30, it holds 15,
        // then 35, so the two oldest go. The second condition spares the newest entry even when it
        // alone is over the maximum.
        if (held > max_bytes && i < undo.size()) {
            drop = i;
            break;
        }
    }
    if (drop > 0) undo.erase(undo.begin(), undo.begin() + static_cast<std::ptrdiff_t>(drop));
}

// Returns a pointer into one of the vectors, so it must not be kept across a push or erase on
// them.
HistoryEntry* find_history_entry(std::vector<HistoryEntry>& undo, std::vector<HistoryEntry>& redo,
                                 std::uint64_t id) {
    for (auto& e : undo)
        if (e.id == id) return &e;
    for (auto& e : redo)
        if (e.id == id) return &e;
    return nullptr;
}

}  // namespace brendosta::collab

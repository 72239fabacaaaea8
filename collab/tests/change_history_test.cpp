/*
 * Exercises the undo history of a shared document. An entry is made from the states before and
 * after an edit, and holds both values for every key that changed. When someone else changes a
 * key, a confirmed entry forgets it, so that undo doesn't overwrite their work; a key in flight is
 * forgotten once it settles. The tests turn entries back into operations and apply those to see
 * what an undo would do.
 */
#include "collab/change_history.h"

#include <gtest/gtest.h>

#include "collab/apply_ops.h"
#include "collab/diff_ops.h"
#include "model/json/node_kind_codec.h"
#include "model/json/style_codec.h"
#include "model/tests/tree_fixture.h"
#include "model/tree.h"

namespace brendosta::collab {
namespace {

// A page holding a frame with a child, and a second rectangle. The keyed document is the current
// state, and each edit made through the helper moves it forward.
struct Doc {
    model::PageFixture f;
    NodeId frame = 0, child = 0, other = 0;
    KeyedDocument keyed;
    Doc() {
        frame = f.add(f.page, model::Frame{}, 0, 0, 100, 100);    // 2
        child = f.add(frame, model::Rectangle{}, 0, 0, 10, 10);   // 3
        other = f.add(f.page, model::Rectangle{}, 0, 0, 10, 10);  // 4
        keyed = assign_position_keys(f.doc);
    }
    // Diffs an edit of the keyed document and makes the entry from it; `keyed` moves on.
    HistoryEntry change(const std::function<void(model::Document&)>& edit) {
        model::Document target = keyed.doc;
        edit(target);
        auto d = diff_to_ops(keyed, target);
        EXPECT_TRUE(d);
        // At this point the keyed document is still the state before the edit and d->base is the
        // state after it, so the entry must be made before the assignment below.
        auto e = new_history_entry(1, "Edit", 1, keyed, d->base, d->ops);
        EXPECT_TRUE(e);
        keyed = d->base;
        return *e;
    }
};

// Works on its own copy, so the caller's document stays available as the earlier state.
KeyedDocument applied(KeyedDocument k, const ChangeBatch& ops) {
    EXPECT_TRUE(apply_ops(k, ops, false));
    return k;
}

TEST(ChangeHistory, RecordsOnlyWhatChanged) {
    Doc d;
    HistoryEntry e = d.change([&](model::Document& doc) { model::node_mut(doc, d.child)->name = "B"; });
    ASSERT_EQ(e.keys.size(), 1u);
    const auto& [key, slots] = *e.keys.begin();
    EXPECT_EQ(key, HistoryKey(NodePropKey{d.child, NodeProp::name}));
    // Slot 0 is the value before the edit, which undo restores; slot 1 is the value after it.
    EXPECT_EQ(slots[0], Json(""));
    EXPECT_EQ(slots[1], Json("B"));
    EXPECT_TRUE(e.confirmed == false && e.applied);

    // The operation sets a name, but the states before and after are the same, so there is nothing
    // to undo and no key is recorded.
    auto same =
        new_history_entry(2, "Same", 2, d.keyed, d.keyed, {SetOp{d.child, NodeProp::name, Json("B")}});
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->keys.empty());
}

TEST(ChangeHistory, RemoteChangesAreForgotten) {
    Doc d;
    HistoryEntry e = d.change([&](model::Document& doc) {
        model::node_mut(doc, d.child)->name = "B";
        model::node_mut(doc, d.child)->opacity = 0.5f;
    });
    // Set by hand in place of the server's answer; an unconfirmed entry with nothing in flight
    // would not forget the name.
    e.confirmed = true;
    const ChangeBatch remote{SetOp{d.child, NodeProp::name, Json("C")}};
    d.keyed = applied(d.keyed, remote);
    note_remote_touch(e, touched_by(remote));
    // Side 0 asks for the undo. The name was touched remotely, so of the two edits just the
    // opacity is put back.
    auto ops = entry_to_ops(e, 0, d.keyed);
    ASSERT_TRUE(ops);
    ASSERT_EQ(ops->size(), 1u);
    EXPECT_EQ(std::get<SetOp>((*ops)[0]).prop, NodeProp::opacity);

    // A remote deletion forgets nothing; undo passes over the missing layer.
    const ChangeBatch del{DeleteOp{d.child}};
    d.keyed = applied(d.keyed, del);
    note_remote_touch(e, touched_by(del));
    // The count is still one, from the earlier name change; the deletion added nothing.
    EXPECT_EQ(e.forgotten_keys.size(), 1u);
    ops = entry_to_ops(e, 0, d.keyed);
    ASSERT_TRUE(ops);
    EXPECT_TRUE(ops->empty());
}

TEST(ChangeHistory, InFlightKeysSurviveUntilSettled) {
    Doc d;
    HistoryEntry e = d.change([&](model::Document& doc) { model::node_mut(doc, d.child)->name = "B"; });
    // Marks the name as part of an undo that is under way, so the remote change that follows must
    // wait.
    mark_in_flight(e, {SetOp{d.child, NodeProp::name, Json("")}});
    const ChangeBatch remote{SetOp{d.child, NodeProp::name, Json("C")}};
    note_remote_touch(e, touched_by(remote));
    EXPECT_TRUE(e.forgotten_keys.empty());
    // Settling confirms the entry and lets the held-back remote change take effect, so the name is
    // now forgotten.
    settle_in_flight(e);
    EXPECT_TRUE(e.confirmed);
    EXPECT_EQ(e.forgotten_keys.size(), 1u);

    // An unconfirmed entry with nothing in flight is left alone: its own change wins.
    HistoryEntry fresh = d.change([&](model::Document& doc) { model::node_mut(doc, d.other)->name = "O"; });
    note_remote_touch(fresh, touched_by({SetOp{d.other, NodeProp::name, Json("X")}}));
    EXPECT_TRUE(fresh.forgotten_keys.empty());
}

TEST(ChangeHistory, UndoOfADeletionRecreatesParentFirst) {
    Doc d;
    // Read before the deletion, which removes the key along with the node.
    const PositionKey frame_key = *d.keyed.key_of(d.frame);
    HistoryEntry e = d.change([&](model::Document& doc) { ASSERT_TRUE(model::delete_node(doc, d.frame)); });
    ASSERT_EQ(e.nodes.size(), 2u);
    auto ops = entry_to_ops(e, 0, d.keyed);
    ASSERT_TRUE(ops);
    // One creation per deleted node, the frame first, because the child can't be created until its
    // parent exists.
    ASSERT_EQ(ops->size(), 2u);
    EXPECT_EQ(std::get<CreateOp>((*ops)[0]).id, d.frame);
    EXPECT_EQ(std::get<CreateOp>((*ops)[0]).position, frame_key);
    EXPECT_EQ(std::get<CreateOp>((*ops)[1]).id, d.child);
    KeyedDocument back = applied(d.keyed, *ops);
    // The frame comes back under its old key "a0" and so lands ahead of the other rectangle, whose
    // key is "a1".
    EXPECT_EQ(back.doc.nodes.find(d.f.page)->children, (std::vector<NodeId>{d.frame, d.other}));
}

TEST(ChangeHistory, ListForgettingRules) {
    struct Row {
        const char* what;
        ChangeBatch remote;
        std::vector<bool> forgets;  // Styles, StyleOrder, style S:1, style S:2
    };
    const Json list = Json::array();
    // Changing one style also makes the stored whole list stale, but not the order or other
    // styles. Replacing the list affects all four keys, and reordering affects the list and the
    // order.
    const Row rows[] = {
        {"a put style", {PutOp{StyleEntry{"S:1"}, Json::object()}}, {true, false, true, false}},
        {"the whole list", {SetDocOp{DocProp::styles, list}}, {true, true, true, true}},
        {"the order", {SetDocOp{DocProp::styleOrder, list}}, {true, true, false, false}},
        {"a dev snapshot", {RemoveOp{DevSnapshotEntry{1}}}, {false, false, false, false}},
    };
    const std::vector<HistoryKey> keys = {DocPropKey{DocProp::styles}, DocPropKey{DocProp::styleOrder},
                                          EntryHistoryKey{StyleEntry{"S:1"}},
                                          EntryHistoryKey{StyleEntry{"S:2"}}};
    for (const Row& r : rows) {
        HistoryEntry e;
        e.confirmed = true;
        for (const HistoryKey& k : keys)
            e.keys.emplace(k, ValueSlots{});
        note_remote_touch(e, touched_by(r.remote));
        for (std::size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(e.forgotten_keys.contains(keys[i]), r.forgets[i]) << r.what << " key " << i;
    }
}

TEST(ChangeHistory, RefreshFromAnUndoSwapsSides) {
    Doc d;
    HistoryEntry e = d.change([&](model::Document& doc) { model::node_mut(doc, d.child)->name = "B"; });
    // The undo, replayed on a base where someone had set a different name first.
    KeyedDocument before = applied(d.keyed, {SetOp{d.child, NodeProp::name, Json("B2")}});
    const ChangeBatch undo{SetOp{d.child, NodeProp::name, Json("")}};
    KeyedDocument after = applied(before, undo);
    // For an undo the sides are swapped: the state after it fills slot 0 and the state before it
    // slot 1, so a redo would bring back "B2".
    ASSERT_TRUE(refresh_entry(e, before, after, undo, BatchKind::Undo));
    EXPECT_EQ(e.keys.begin()->second[0], Json(""));
    EXPECT_EQ(e.keys.begin()->second[1], Json("B2"));

    // After a snapshot, a key whose value is no longer the side in effect is forgotten.
    e.confirmed = true;
    // "Z" matches neither slot, so undoing or redoing this key would overwrite someone else's
    // value.
    ASSERT_TRUE(rebase_after_snapshot(e, applied(d.keyed, {SetOp{d.child, NodeProp::name, Json("Z")}})));
    EXPECT_EQ(e.forgotten_keys.size(), 1u);
}

TEST(ChangeHistory, UndoLimitAndPasses) {
    // The redo list starts with one entry to show that a new change empties it.
    std::vector<HistoryEntry> undo, redo(1);
    for (std::uint64_t i = 1; i <= 1001; ++i) {
        HistoryEntry e;
        e.id = i;
        push_history_entry(undo, redo, std::move(e), kUndoLimit);
    }
    EXPECT_EQ(undo.size(), 1000u);
    // The 1001st entry exceeds the limit of 1000, and the oldest, with id 1, is dropped.
    EXPECT_EQ(undo.front().id, 2u);
    EXPECT_TRUE(redo.empty());

    // A child listed before its parent still applies, one pass later.
    Doc d;
    const Json frame_kind = model::json::node_kind_to_value(model::NodeKind{model::Frame{}});
    ChangeBatch result;
    // The first pass can't place 21 but creates 20, and the next pass creates 21. The operation on
    // node 99 never succeeds and is left out, so the result lists the parent first.
    apply_in_passes(d.keyed, result,
                    {CreateOp{21, frame_kind, 20, "a0", {}}, CreateOp{20, frame_kind, d.f.page, "a9", {}},
                     SetOp{99, NodeProp::name, Json("gone")}});
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(std::get<CreateOp>(result[0]).id, 20u);
    EXPECT_EQ(std::get<CreateOp>(result[1]).id, 21u);
}

}  // namespace
}  // namespace brendosta::collab

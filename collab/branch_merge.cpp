/*
 * Compares two documents with their common base and carries one side's changes over to the other.
 * three_way_diff turns each side into operations, pairs those that touch the same thing, merges
 * compatible list edits into both batches and records the rest as conflicts, then adds those
 * caused by deletions. apply_side_changes asks for a decision on each conflict and replays the
 * chosen side through a strict apply_ops; preview_side_changes replays selected operations
 * leniently and ignores conflicts. Conflicts refer to operations by index, so the batches of a
 * ThreeWayDiff must not be reordered or shortened afterwards.
 */
#include "collab/branch_merge.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "base/overloaded.h"
#include "collab/apply_ops.h"
#include "collab/diff_ops.h"
#include "collab/history_keys.h"
#include "collab/node_props.h"
#include "json/value.h"
#include "model/tree.h"

namespace brendosta::collab {

namespace mj = model::json;

namespace {

// Only these properties are tried element by element; when both sides set another property
// differently, the whole value is in conflict.
bool mergeable_list_prop(NodeProp p) {
    switch (p) {
        case NodeProp::fills:
        case NodeProp::strokes:
        case NodeProp::effects:
        case NodeProp::grids:
        case NodeProp::guides:
        case NodeProp::exports:
        case NodeProp::interactions:
        case NodeProp::annotations:
        case NodeProp::devResources:
            return true;
        default:
            return false;
    }
}

std::vector<Json> elements(const Json& array) {
    return std::vector<Json>(array.begin(), array.end());
}

std::optional<NodeId> as_layer_id(const Json& v) {
    if (v.is_number_unsigned()) return v.get<NodeId>();
    return std::nullopt;
}

// The name and current page stay out of both sides, so they neither conflict nor get carried over.
// This has to run before operations are indexed, since erasing shifts the indices.
ChangeBatch without_name_and_page(ChangeBatch ops) {
    std::erase_if(ops, [](const ChangeOp& op) {
        const auto* s = std::get_if<SetDocOp>(&op);
        return s != nullptr && (s->prop == DocProp::name || s->prop == DocProp::currentPage);
    });
    return ops;
}

// Conflicts between one side's deletions and the other side's edits inside what it deleted.
void find_deletion_conflicts(const ThreeWayDiff& diff, MergeSide deleting,
                             const model::Document& deleting_doc, std::vector<Conflict>& out) {
    const ChangeBatch& ops = deleting == MergeSide::Branch ? diff.branch_ops : diff.main_ops;
    const ChangeBatch& other = deleting == MergeSide::Branch ? diff.main_ops : diff.branch_ops;
    for (std::size_t d = 0; d < ops.size(); ++d) {
        const auto* del = std::get_if<DeleteOp>(&ops[d]);
        if (del == nullptr) continue;
        std::set<NodeId> gone;
        // Layers the deleting side moved elsewhere before the deletion still exist in its
        // document, so edits to them are no conflict.
        for (NodeId id : model::node_and_descendants(diff.base.doc, del->id))
            if (!model::contains_node(deleting_doc, id)) gone.insert(id);
        std::vector<std::size_t> hits;
        for (std::size_t i = 0; i < other.size(); ++i) {
            const ChangeOp& op = other[i];
            bool hit = false;
            if (const auto* c = std::get_if<CreateOp>(&op)) {
                // A layer created inside the deleted part counts as gone too. If 10 is deleted and
                // the other side creates 20 under 10, then 21 under 20, both are hits; this works
                // because the parent's Create is seen before the child's.
                if (c->parent && gone.contains(*c->parent)) {
                    hit = true;
                    gone.insert(c->id);
                }
            } else if (const auto* s = std::get_if<SetOp>(&op)) {
                if (s->prop != NodeProp::parent) {
                    hit = gone.contains(s->id);
                } else {
                    // A move is a hit when it takes a deleted layer anywhere or takes any layer
                    // into a deleted one. A value that isn't an id gives no hit. Deletions on the
                    // other side are not looked at, as both sides then agree.
                    const std::optional<NodeId> to = as_layer_id(s->value);
                    hit = to && (gone.contains(s->id) || gone.contains(*to));
                }
            }
            if (hit) hits.push_back(i);
        }
        if (hits.empty()) continue;
        Conflict c;
        // The key names the layer of the Delete itself, however deep the edits are. Paired
        // conflicts never use a NodeTarget key, so apply_side_changes can read the layer from it
        // whenever deleted_by is set.
        c.key = mj::NodeTarget{del->id};
        c.deleted_by = deleting;
        // The deleting side holds just the index of its Delete, the other side all its edits
        // within, so rejecting one side drops exactly those operations.
        if (deleting == MergeSide::Branch) {
            c.branch = {d};
            c.main = std::move(hits);
        } else {
            c.main = {d};
            c.branch = std::move(hits);
        }
        out.push_back(std::move(c));
    }
}

}  // namespace

std::string_view merge_side_name(MergeSide side) {
    return side == MergeSide::Branch ? "branch" : "main";
}

bool ChangeKeyLess::operator()(const ChangeKey& a, const ChangeKey& b) const {
    // Different kinds of key are ordered by variant index first, which guarantees that the
    // std::get calls on b below find the same alternative as a.
    if (a.index() != b.index()) return a.index() < b.index();
    return std::visit(
        base::Overloaded{
            [&](const mj::NodePropTarget& x) {
                const auto& y = std::get<mj::NodePropTarget>(b);
                return x.id != y.id ? x.id < y.id : x.prop < y.prop;
            },
            [&](const mj::NodeTarget& x) { return x.id < std::get<mj::NodeTarget>(b).id; },
            [&](const mj::DocPropTarget& x) { return x.prop < std::get<mj::DocPropTarget>(b).prop; },
            [&](const mj::EntryTarget& x) {
                return compare_entry_keys(x.key, std::get<mj::EntryTarget>(b).key) < 0;
            },
        },
        a);
}

std::optional<ChangeKey> change_key_of(const ChangeOp& op) {
    return std::visit(
        base::Overloaded{
            [](const CreateOp&) -> std::optional<ChangeKey> { return std::nullopt; },
            [](const SetOp& s) -> std::optional<ChangeKey> {
                return mj::NodePropTarget{s.id, s.prop == NodeProp::position ? NodeProp::parent : s.prop};
            },
            [](const DeleteOp& d) -> std::optional<ChangeKey> { return mj::NodeTarget{d.id}; },
            [](const SetDocOp& s) -> std::optional<ChangeKey> { return mj::DocPropTarget{s.prop}; },
            [](const PutOp& p) -> std::optional<ChangeKey> { return mj::EntryTarget{p.entry}; },
            [](const RemoveOp& r) -> std::optional<ChangeKey> { return mj::EntryTarget{r.entry}; },
        },
        op);
}

// The indices under one key are in batch order. If operation 3 sets the parent of layer 7 and
// operation 4 its position, both land under (7, parent) as [3, 4].
std::map<ChangeKey, std::vector<std::size_t>, ChangeKeyLess> index_ops_by_key(const ChangeBatch& ops) {
    std::map<ChangeKey, std::vector<std::size_t>, ChangeKeyLess> out;
    for (std::size_t i = 0; i < ops.size(); ++i)
        if (auto k = change_key_of(ops[i])) out[*k].push_back(i);
    return out;
}

// Elements are matched by index over the length of the base, then additions follow. Base [1, 2],
// branch [5, 2] and main [1, 2, 9] give [5, 2, 9]: 5 from the branch, 2 unchanged, 9 added by
// main.
std::optional<std::vector<Json>> merge_json_lists(const std::vector<Json>& base,
                                                  const std::vector<Json>& branch,
                                                  const std::vector<Json>& main) {
    const std::size_t a = base.size();
    // With a shorter list there is no telling which element was removed, so matching by index
    // would pair the wrong ones.
    if (branch.size() < a || main.size() < a) return std::nullopt;
    std::vector<Json> out;
    out.reserve(std::max(branch.size(), main.size()));
    for (std::size_t i = 0; i < a; ++i) {
        // An element the branch left alone takes main's value, whether or not main changed it.
        if (json::json_value_eq(branch[i], base[i])) {
            out.push_back(main[i]);
        } else if (json::json_value_eq(main[i], base[i]) || json::json_value_eq(main[i], branch[i])) {
            out.push_back(branch[i]);
        } else {
            return std::nullopt;
        }
    }
    const bool branch_added = branch.size() > a;
    const bool main_added = main.size() > a;
    // Additions on both sides must be identical and are then taken once: two lists that each
    // append 9 give a single 9.
    if (branch_added && main_added) {
        if (branch.size() != main.size()) return std::nullopt;
        for (std::size_t k = a; k < branch.size(); ++k)
            if (!json::json_value_eq(branch[k], main[k])) return std::nullopt;
    }
    // When neither side added anything, main has exactly the base's length and the inserted range
    // is empty.
    const std::vector<Json>& added = branch_added ? branch : main;
    out.insert(out.end(), added.begin() + static_cast<std::ptrdiff_t>(a), added.end());
    return out;
}

CollabResult<ThreeWayDiff> three_way_diff(const model::Document& base, const model::Document& branch,
                                          const model::Document& main) {
    ThreeWayDiff diff;
    // Both sides are diffed against the same keyed base, so that they start from the same position
    // keys.
    diff.base = assign_position_keys(base);
    auto b = diff_to_ops(diff.base, branch);
    if (!b) return tl::unexpected(std::move(b.error()));
    auto m = diff_to_ops(diff.base, main);
    if (!m) return tl::unexpected(std::move(m.error()));
    // Each side's keys are kept because its document may later be the target, and operations need
    // the keys that belong to the document they are applied to.
    diff.branch_keys = std::move(b->base.keys);
    diff.main_keys = std::move(m->base.keys);
    diff.branch_ops = without_name_and_page(std::move(b->ops));
    diff.main_ops = without_name_and_page(std::move(m->ops));

    const auto by_branch = index_ops_by_key(diff.branch_ops);
    const auto by_main = index_ops_by_key(diff.main_ops);
    struct Merged {
        // These point into by_branch and by_main, which stay unchanged until the function returns.
        const std::vector<std::size_t>* branch;
        const std::vector<std::size_t>* main;
        Json list;
    };
    std::vector<Merged> merged;
    for (const auto& [key, bi] : by_branch) {
        // Both sides deleted the same layer, so there is nothing to decide.
        if (std::holds_alternative<mj::NodeTarget>(key)) continue;
        if (const auto* e = std::get_if<mj::EntryTarget>(&key);
            e && std::holds_alternative<ImageEntry>(e->key))
            continue;
        auto found = by_main.find(key);
        if (found == by_main.end()) continue;
        const std::vector<std::size_t>& mi = found->second;
        // The same operations in the same order on both sides are agreement, not conflict.
        if (bi.size() == mi.size() &&
            std::equal(bi.begin(), bi.end(), mi.begin(), [&](std::size_t x, std::size_t y) {
                return ops_equal(diff.branch_ops[x], diff.main_ops[y]);
            }))
            continue;
        if (const auto* lp = std::get_if<mj::NodePropTarget>(&key);
            lp && bi.size() == 1 && mi.size() == 1 && mergeable_list_prop(lp->prop)) {
            const auto* bs = std::get_if<SetOp>(&diff.branch_ops[bi[0]]);
            const auto* ms = std::get_if<SetOp>(&diff.main_ops[mi[0]]);
            const model::Node* node = diff.base.doc.nodes.find(lp->id);
            // List merging needs one Set with an array on each side and a base node to compare
            // with; anything else falls through to a conflict.
            if (bs && ms && node && bs->value.is_array() && ms->value.is_array()) {
                auto base_value = node_prop_value(lp->prop, *node);
                if (base_value && base_value->is_array()) {
                    if (auto list = merge_json_lists(elements(*base_value), elements(bs->value),
                                                     elements(ms->value))) {
                        merged.push_back(Merged{&bi, &mi, Json(std::move(*list))});
                        continue;
                    }
                }
            }
        }
        // An empty deleted_by marks an ordinary conflict, where both sides changed the same thing.
        diff.conflicts.push_back(Conflict{key, bi, mi, std::nullopt});
    }
    // The merged list goes into both batches, so either direction of merging ends with the same
    // value.
    for (const Merged& mg : merged) {
        for (std::size_t i : *mg.branch)
            std::get<SetOp>(diff.branch_ops[i]).value = mg.list;
        for (std::size_t i : *mg.main)
            std::get<SetOp>(diff.main_ops[i]).value = mg.list;
    }
    find_deletion_conflicts(diff, MergeSide::Branch, branch, diff.conflicts);
    find_deletion_conflicts(diff, MergeSide::Main, main, diff.conflicts);
    return diff;
}

CollabResult<KeyedDocument> apply_side_changes(const ThreeWayDiff& diff, const model::Document& target,
                                               MergeSide side, const ResolveConflict& resolve) {
    // One choice per conflict, at the same index. They are all asked for before anything is built,
    // so the error can name every unresolved conflict at once, and the loop below may dereference
    // each choice. An empty resolve function leaves all conflicts unresolved.
    std::vector<std::optional<MergeSide>> choices;
    choices.reserve(diff.conflicts.size());
    std::vector<std::string> unresolved;
    for (const Conflict& c : diff.conflicts) {
        choices.push_back(resolve ? resolve(c) : std::nullopt);
        if (!choices.back()) unresolved.push_back(mj::entry_key_text(c.key));
    }
    if (!unresolved.empty())
        return collab_fail(fmt::format("unresolved conflicts: {}", fmt::join(unresolved, ", ")));

    ChangeBatch ops;
    std::set<std::size_t> skipped;
    for (std::size_t n = 0; n < diff.conflicts.size(); ++n) {
        const Conflict& c = diff.conflicts[n];
        if (*choices[n] == side) {
            // For an ordinary conflict, or one where this side did the deleting, winning just
            // means that its operations stay in.
            if (!c.deleted_by || *c.deleted_by == side) continue;
            // The target side deleted what this side edits: bring the base's layers back first.
            const NodeId layer = std::get<mj::NodeTarget>(c.key).id;
            // Ids come parent first, so each Create finds its parent in place. The restored layers
            // have the base's content; this side's edits are appended after them and bring them up
            // to date.
            for (NodeId id : model::node_and_descendants(diff.base.doc, layer)) {
                const model::Node* node = diff.base.doc.nodes.find(id);
                // Layers the target still has are passed over, since creating an existing id would
                // fail the strict batch.
                if (node == nullptr || model::contains_node(target, id)) continue;
                const PositionKey* key = diff.base.key_of(id);
                auto create = create_op_for_node(*node, key ? std::string_view(*key) : std::string_view());
                if (!create) return tl::unexpected(std::move(create.error()));
                ops.push_back(std::move(*create));
            }
        } else {
            // This side lost, so its operations in the conflict are left out and the target keeps
            // its own state. With branch {2} and main {5, 6}, merging the branch after choosing
            // main skips operation 2.
            const auto& mine = side == MergeSide::Branch ? c.branch : c.main;
            skipped.insert(mine.begin(), mine.end());
        }
    }
    const ChangeBatch& side_ops = side == MergeSide::Branch ? diff.branch_ops : diff.main_ops;
    for (std::size_t i = 0; i < side_ops.size(); ++i)
        if (!skipped.contains(i)) ops.push_back(side_ops[i]);
    // The target is the other side's document, so it takes the other side's keys.
    KeyedDocument keyed{target, side == MergeSide::Branch ? diff.main_keys : diff.branch_keys};
    if (auto r = apply_ops(keyed, ops, false); !r) return tl::unexpected(std::move(r.error()));
    return keyed;
}

// Keeps the order and any repeats of the given indices; those past the end are ignored.
ChangeBatch side_ops_at(const ThreeWayDiff& diff, MergeSide side, const std::vector<std::size_t>& indices) {
    const ChangeBatch& ops = side == MergeSide::Branch ? diff.branch_ops : diff.main_ops;
    ChangeBatch out;
    for (std::size_t i : indices)
        if (i < ops.size()) out.push_back(ops[i]);
    return out;
}

model::Document preview_side_changes(const ThreeWayDiff& diff, const model::Document& document,
                                     MergeSide side, const std::vector<std::size_t>& indices) {
    KeyedDocument keyed{document, side == MergeSide::Branch ? diff.main_keys : diff.branch_keys};
    (void)apply_ops(keyed, side_ops_at(diff, side, indices), true);
    // A member of a local object is not moved implicitly on return, so without std::move the
    // document would be copied.
    return std::move(keyed.doc);
}

// The closure owns the table, so the function stays usable after the caller's copy is gone. Lookup
// uses the same key text that the unresolved conflicts error prints, and conflicts with equal text
// get the same answer.
ResolveConflict resolve_from_table(std::map<std::string, MergeSide> table) {
    return [table = std::move(table)](const Conflict& c) -> std::optional<MergeSide> {
        auto it = table.find(mj::entry_key_text(c.key));
        if (it == table.end()) return std::nullopt;
        return it->second;
    };
}

}  // namespace brendosta::collab

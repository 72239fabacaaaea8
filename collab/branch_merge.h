#pragma once
// Three-way comparison of a branch and the main document against their common base: each side as
// change operations, the places where both sides changed one thing differently or one side deleted
// layers the other still edits, list properties edited compatibly merged, and one side's operations
// applied onto the other side's document under a resolution per conflict.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "collab/change_ops.h"
#include "collab/errors.h"
#include "collab/position_keys.h"
#include "model/json/change_keys.h"

namespace brendosta::collab {

enum class MergeSide { Branch, Main };
std::string_view merge_side_name(MergeSide side);  // "branch", "main"

// What an operation touches, to pair the two sides: a Set of Position counts as its layer's Parent,
// so a move and a reorder are one key. Creates have none.
using ChangeKey = model::json::ChangeTarget;
struct ChangeKeyLess {
    bool operator()(const ChangeKey& a, const ChangeKey& b) const;
};
std::optional<ChangeKey> change_key_of(const ChangeOp& op);

struct Conflict {
    ChangeKey key;
    std::vector<std::size_t> branch;  // indices into the diff's branch_ops
    std::vector<std::size_t> main;
    std::optional<MergeSide> deleted_by;
};

struct ThreeWayDiff {
    KeyedDocument base;
    base::PMap<PositionKey> branch_keys;
    base::PMap<PositionKey> main_keys;
    ChangeBatch branch_ops;
    ChangeBatch main_ops;
    std::vector<Conflict> conflicts;
};

using ResolveConflict = std::function<std::optional<MergeSide>(const Conflict&)>;

CollabResult<ThreeWayDiff> three_way_diff(const model::Document& base, const model::Document& branch,
                                          const model::Document& main);
// Side Branch merges the branch onto `target` (the main document); side Main updates the branch
// (`target`) from main. Nothing partial is returned.
CollabResult<KeyedDocument> apply_side_changes(const ThreeWayDiff& diff, const model::Document& target,
                                               MergeSide side, const ResolveConflict& resolve);
// Operations that don't apply are left out.
model::Document preview_side_changes(const ThreeWayDiff& diff, const model::Document& document,
                                     MergeSide side, const std::vector<std::size_t>& indices);
// None when the edits can't be combined: removals, one element changed differently, different additions.
std::optional<std::vector<Json>> merge_json_lists(const std::vector<Json>& base,
                                                  const std::vector<Json>& branch,
                                                  const std::vector<Json>& main);
std::map<ChangeKey, std::vector<std::size_t>, ChangeKeyLess> index_ops_by_key(const ChangeBatch& ops);
ChangeBatch side_ops_at(const ThreeWayDiff& diff, MergeSide side, const std::vector<std::size_t>& indices);

// The resolution lookup of the branch commands: a conflict's key text in the table.
ResolveConflict resolve_from_table(std::map<std::string, MergeSide> table);

}  // namespace brendosta::collab

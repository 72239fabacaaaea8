#pragma once
// Applying change batches to a keyed document, in place: every operation is checked against the
// document, position keys follow the nodes, keys become sibling order, and a strict batch refuses a
// result that no document may have. Nothing is rolled back here: callers that need all or nothing
// apply to a copy (copies are cheap) and keep it on success.

#include <cstddef>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "collab/change_ops.h"
#include "collab/errors.h"
#include "collab/position_keys.h"

namespace brendosta::collab {

struct ApplyOutcome {
    // Per Delete in batch order: the node and its descendants, node first, depth first.
    std::vector<NodeId> deleted;
    std::set<NodeId> touched;
    std::size_t skipped = 0;  // lenient mode only
};

struct NoEffect {
    bool operator==(const NoEffect&) const = default;
};
// A page was created or deleted, or a parentless node got a new key: the page list is re-sorted.
struct PageEffect {
    NodeId id = 0;
    bool operator==(const PageEffect&) const = default;
};
struct LibrariesEffect {
    bool operator==(const LibrariesEffect&) const = default;
};
using ApplyEffect = std::variant<NoEffect, PageEffect, LibrariesEffect>;

CollabResult<ApplyOutcome> apply_ops(KeyedDocument& keyed, const ChangeBatch& ops, bool lenient);
CollabResult<ApplyEffect> apply_op(KeyedDocument& keyed, const ChangeOp& op, std::vector<NodeId>& deleted);
// Applies the operation to a copy and keeps the copy only when it applied.
bool try_apply_op(KeyedDocument& keyed, const ChangeOp& op);

}  // namespace brendosta::collab

#pragma once
// The difference between the agreed document (with every layer's position key) and the document as it
// is now, as change operations that take another copy of the agreed document to the same state. Sibling
// order becomes keys here: existing keys are kept wherever they still increase, and only the layers in
// between get new ones.

#include <string_view>

#include "collab/change_ops.h"
#include "collab/errors.h"
#include "collab/position_keys.h"
#include "model/node.h"

namespace brendosta::collab {

struct DiffOutcome {
    KeyedDocument base;  // the target with updated keys: the base of the next diff
    ChangeBatch ops;
};

// Neither input changes; on failure there are no operations.
CollabResult<DiffOutcome> diff_to_ops(const KeyedDocument& base, const model::Document& target);
// The Create that makes this layer, carrying only what differs from a fresh layer of its kind.
CollabResult<CreateOp> create_op_for_node(const model::Node& node, std::string_view key);

// Keys past this length make the diff spread a whole child list afresh.
inline constexpr std::size_t kRespreadKeyLength = 48;

}  // namespace brendosta::collab

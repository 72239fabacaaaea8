#pragma once
// Admission of one guest batch by the host, as one unit: every check passes and the batch becomes the
// session's next step, or nothing changes and the sender gets fix operations that undo its own
// optimistic copy. Also the whole document as operations, for joiners.

#include <cstdint>
#include <vector>

#include "collab/change_ops.h"
#include "collab/errors.h"
#include "collab/host_session.h"
#include "collab/position_keys.h"

namespace brendosta::collab {

// Success advances the session by one step; on failure the session is unchanged.
CollabResult<void> check_op_limits(HostSession& session, std::uint32_t sender, std::uint64_t base_seq,
                                   const ChangeBatch& changes);
// Deduplicated; fails instead of growing past the session's batch limit.
CollabResult<ChangeBatch> refusal_fixes(const HostSession& session, const ChangeBatch& changes);
CollabResult<ChangeBatch> document_as_ops(const KeyedDocument& keyed);

bool entry_exists(const KeyedDocument& keyed, const EntryKey& key);
// Kinds 0-3 (Style, Comment, Collection, Variable), in list order.
std::vector<EntryKey> entry_keys_of_kind(const KeyedDocument& keyed, std::size_t kind);

}  // namespace brendosta::collab

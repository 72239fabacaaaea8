#pragma once
// The encoded form of a change batch whose length `collab.diff` reports: the live-session wire form of
// the operations behind a leading format byte.

#include <string>

#include "collab/change_ops.h"
#include "collab/errors.h"

namespace brendosta::engine {

inline constexpr char kChangeBatchFormat = 1;

// The byte 1, the operation count, then each operation as its variant index and fields. The wire writer
// cannot fail today; a failure would come back as EncodeError ("can't encode: {}").
collab::CollabResult<std::string> encode_change_batch(const collab::ChangeBatch& ops);

}  // namespace brendosta::engine

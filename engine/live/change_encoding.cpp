/*
 * Puts the format byte before the batch in one wire writer and moves the finished bytes out.
 */
#include "engine/live/change_encoding.h"

namespace brendosta::engine {

collab::CollabResult<std::string> encode_change_batch(const collab::ChangeBatch& ops) {
    collab::WireWriter w;
    w.byte(static_cast<std::uint8_t>(kChangeBatchFormat));
    collab::write_batch(w, ops);
    return std::move(w.bytes());
}

}  // namespace brendosta::engine

#pragma once
// A guest coming back after its connection dropped: for the same session and client id it catches up
// with what it missed and sends its unanswered batches again; for another session or id it starts over
// from the new document and counts the own changes that were lost.

#include <cstdint>
#include <string_view>
#include <vector>

#include "collab/guest_state.h"
#include "collab/messages.h"

namespace brendosta::collab {

inline constexpr std::string_view kLostOnReconnect = "it no longer applied when the connection came back";

CollabResult<std::vector<client::Changes>> rejoin(GuestChangeState& state, std::uint64_t seq,
                                                  const CatchUp& catch_up, const Processed& processed,
                                                  const std::vector<Peer>& peers, const FixUpHook& hook);
// Nothing is sent; on failure the state keeps its documents, queue, history and notices.
CollabResult<void> restart_session(GuestChangeState& state, const server::Welcome& welcome);

}  // namespace brendosta::collab

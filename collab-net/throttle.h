#pragma once
// At most one presence per client per window: one offered too soon after the last one sent is held, the
// newest held one replacing the older, and goes out once the window has passed, so the last position of
// a burst is never lost. The clock is the caller's (monotonic), so the pacing can be driven in tests.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "collab-net/wire.h"

namespace brendosta::collab_net {

using HubClock = std::chrono::steady_clock;
using HubTime = HubClock::time_point;

inline constexpr std::chrono::milliseconds kPresenceWindow{33};

struct PresenceThrottle {
    std::optional<Presence> withheld;
    HubClock::duration window = kPresenceWindow;
    std::optional<HubTime> last_sent;
};

// One file's throttles by client id.
using ThrottleMap = std::map<std::uint32_t, PresenceThrottle>;

// The presence to send now, or none when it is held back.
std::optional<Presence> presence_offer(PresenceThrottle& t, Presence presence, HubTime now);
// The held presence once it has fallen due (the window counts from now on), else none.
std::optional<Presence> presence_take_due(PresenceThrottle& t, HubTime now);
// When the held presence falls due; `now` for one held before anything was sent.
std::optional<HubTime> presence_due(const PresenceThrottle& t, HubTime now);

// Every due presence of one file, in ascending client id order.
std::vector<std::pair<std::uint32_t, Presence>> due_presences(ThrottleMap& throttles, HubTime now);

// The earliest of `bound` and the due instants of every throttle that holds something.
HubTime earliest_presence_due(const std::vector<const ThrottleMap*>& files, HubTime bound, HubTime now);
// The earliest due instant over every file, or none when nothing is held anywhere.
std::optional<HubTime> next_presence_deadline(const std::vector<const ThrottleMap*>& files, HubTime now);

}  // namespace brendosta::collab_net

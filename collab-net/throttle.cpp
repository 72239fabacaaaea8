/*
 * Paces presences through a state kept per client: an offer either passes and starts a window, or
 * lands in `withheld`, from where a later take releases it. The deadline queries change nothing
 * and tell the caller when to call due_presences next. No lock is held here, so calls on one
 * throttle need ordering from outside.
 */
#include "collab-net/throttle.h"

namespace brendosta::collab_net {

std::optional<Presence> presence_offer(PresenceThrottle& t, Presence presence, HubTime now) {
    if (t.last_sent) {
        // An instant before the last send counts as zero elapsed, so its presence is held. With
        // the 33 ms window, a send at 100 ms holds an offer at 110 and passes one at 133.
        const auto elapsed = now > *t.last_sent ? now - *t.last_sent : HubClock::duration::zero();
        if (elapsed < t.window) {
            t.withheld = std::move(presence);
            return std::nullopt;
        }
    }
    t.last_sent = now;
    // Drops an older held presence, which would otherwise go out after this newer one.
    t.withheld.reset();
    return presence;
}

std::optional<HubTime> presence_due(const PresenceThrottle& t, HubTime now) {
    if (!t.withheld) return std::nullopt;
    if (!t.last_sent) return now;
    return *t.last_sent + t.window;
}

std::optional<Presence> presence_take_due(PresenceThrottle& t, HubTime now) {
    const std::optional<HubTime> due = presence_due(t, now);
    if (!due || *due > now) return std::nullopt;
    t.last_sent = now;
    std::optional<Presence> out = std::move(t.withheld);
    t.withheld.reset();
    return out;
}

std::vector<std::pair<std::uint32_t, Presence>> due_presences(ThrottleMap& throttles, HubTime now) {
    std::vector<std::pair<std::uint32_t, Presence>> out;
    for (auto& [client, t] : throttles)
        if (std::optional<Presence> p = presence_take_due(t, now)) out.emplace_back(client, std::move(*p));
    return out;
}

HubTime earliest_presence_due(const std::vector<const ThrottleMap*>& files, HubTime bound, HubTime now) {
    HubTime best = bound;
    for (const ThrottleMap* file : files)
        for (const auto& [client, t] : *file)
            if (std::optional<HubTime> due = presence_due(t, now); due && *due < best) best = *due;
    return best;
}

std::optional<HubTime> next_presence_deadline(const std::vector<const ThrottleMap*>& files, HubTime now) {
    std::optional<HubTime> best;
    for (const ThrottleMap* file : files)
        for (const auto& [client, t] : *file)
            if (std::optional<HubTime> due = presence_due(t, now); due && (!best || *due < *best)) best = due;
    return best;
}

}  // namespace brendosta::collab_net

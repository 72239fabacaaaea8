#pragma once
// The bounded queue from the live-session threads to the UI thread. Every push wakes the UI (outside the
// lock) so that its next frame takes the events. Peers' presences are not queued: only the latest per
// client is held, handed out after the queued events. Past 10000 untaken events the oldest one that is
// not a change for the document goes; changes are never dropped, since a guest's copy would silently
// drift, and when more than 256 MiB of them wait the session ends instead.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "collab-net/hub_log.h"
#include "collab-net/wire.h"
#include "engine/live/live_link.h"

namespace brendosta::collab_net {

using InboxEvent = engine::LiveEvent;
using Waker = std::function<void()>;

inline constexpr std::size_t kInboxCapacity = 10'000;
inline constexpr std::uint64_t kInboxChangeBytes = std::uint64_t{256} << 20;
inline constexpr std::string_view kTooFarBehind = "the live session is too far behind; join again";

class Inbox {
  public:
    Inbox(std::shared_ptr<const Waker> waker, LogSink log, std::size_t capacity = kInboxCapacity,
          std::uint64_t change_budget = kInboxChangeBytes);

    void push(InboxEvent event);
    void set_presence(std::uint32_t client, engine::Presence presence);
    // Every queued event in arrival order, then one presence event per held presence by client id.
    std::vector<InboxEvent> take_all();
    // The queued changes outgrew their budget: the session is over for this inbox's side.
    bool behind() const;

  private:
    void wake() const;

    mutable std::mutex lock_;
    std::deque<InboxEvent> queue_;
    std::map<std::uint32_t, engine::Presence> presences_;
    std::uint64_t change_bytes_ = 0;
    bool behind_ = false;
    std::size_t capacity_;
    std::uint64_t change_budget_;
    std::shared_ptr<const Waker> waker_;
    LogSink log_;
};

std::shared_ptr<Inbox> new_inbox(Waker waker, LogSink log = {});
// Shares a waker that other inboxes use too.
std::shared_ptr<Inbox> new_inbox(std::shared_ptr<const Waker> waker, LogSink log = {});

inline void inbox_push(Inbox& inbox, InboxEvent event) {
    inbox.push(std::move(event));
}
inline void inbox_set_presence(Inbox& inbox, std::uint32_t client, engine::Presence presence) {
    inbox.set_presence(client, std::move(presence));
}
inline std::vector<InboxEvent> inbox_take_all(Inbox& inbox) {
    return inbox.take_all();
}

// A server message addressed to the person hosting, who has no socket, as inbox traffic.
void deliver_to_host(Inbox& inbox, std::uint32_t host_client, ServerMessage message);

}  // namespace brendosta::collab_net

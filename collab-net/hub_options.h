#pragma once
// The application's live-session options, built once at start-up: the limits every hub and guest
// connection copies, the UI waker, the application's inbox and the flag that keeps team-library
// fetches to one at a time.

#include <atomic>
#include <memory>

#include "collab-net/inbox.h"
#include "collab-net/net_stream.h"

namespace brendosta::collab_net {

struct LiveOptions {
    HubLimits limits;
    std::shared_ptr<const Waker> waker;
    std::shared_ptr<Inbox> inbox;
    std::shared_ptr<std::atomic<bool>> fetching = std::make_shared<std::atomic<bool>>(false);
};

inline LiveOptions new_live_options(Waker waker) {
    LiveOptions o;
    o.waker = std::make_shared<const Waker>(std::move(waker));
    o.inbox = new_inbox(o.waker);
    return o;
}

}  // namespace brendosta::collab_net

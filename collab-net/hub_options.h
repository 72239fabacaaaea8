#pragma once
// The application's live-session options, built once at start-up: the limits every hub and guest
// connection copies, the UI waker, the hook every guest configuration passes through, the application's
// inbox and the flag that keeps team-library fetches to one at a time.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "collab-net/guest.h"
#include "collab-net/inbox.h"
#include "collab-net/net_stream.h"

namespace brendosta::collab_net {

// Changes a guest configuration before its connection starts (tests shorten delays with it); the limits
// it sets are not kept: they are always the options' own.
using GuestConfigHook = std::function<GuestConfig(GuestConfig)>;

struct LiveOptions {
    HubLimits limits;
    std::shared_ptr<const Waker> waker;
    GuestConfigHook guest_hook = [](GuestConfig c) { return c; };
    std::shared_ptr<Inbox> inbox;
    Flag fetching = std::make_shared<std::atomic<bool>>(false);
};

LiveOptions new_live_options(Waker waker);

// A join's or publish's guest configuration: the defaults, what the caller gives, then the options'
// hook, then the options' limits.
GuestConfig new_guest_config(const LiveOptions& options, const ServerAddress& server, std::string file,
                             std::string token, std::optional<std::string> code, std::string name,
                             std::optional<Resume> resume);

}  // namespace brendosta::collab_net

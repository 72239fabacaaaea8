#pragma once
// Starting and stopping the hub: a listener bound (with a free port when the preferred one is taken and
// the caller allows it), the file's session with the person hosting in it, the hub thread "live-hub" that
// owns it and the accept thread "live-accept" that starts a "live-conn" thread per connection. Dropping
// the handle stops the hub: every guest is told the host ended the session, both threads are joined, and
// connection threads get up to 2 s to finish; what they share is reference-counted, so one that lingers
// touches nothing freed.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <tl/expected.hpp>

#include "collab-net/hub.h"
#include "collab-net/hub_channel.h"
#include "collab-net/hub_connection.h"
#include "platform/tcp.h"

namespace brendosta::collab_net {

struct HubConfig {
    model::Document document;
    std::string session_id;
    std::string session_token;
    std::string host_name;
    HubLimits limits;
    platform::IpSocketAddress address;
    collab::HostLimits session_limits;
    std::uint64_t session_epoch = 0;  // a fresh random number from the caller
    bool free_port_fallback = false;
    LogSink log;
};

class Hub {
  public:
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;
    ~Hub();

    const platform::IpSocketAddress& bound_address() const { return bound_; }
    const HostIdentity& host() const { return host_; }
    // The person hosting's presence, own messages and removals; false once the hub has stopped.
    bool send(HubEvent event) const { return events_.send(std::move(event)); }
    std::uint64_t active_connections() const { return shared_->active.load(); }
    // A second call does nothing.
    void stop();

  private:
    friend tl::expected<std::unique_ptr<Hub>, std::string> start_hub(HubConfig, std::shared_ptr<Inbox>);
    Hub() = default;

    HubSender events_;
    platform::IpSocketAddress bound_;
    std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<HubShared> shared_;
    std::thread hub_thread_;
    std::thread accept_thread_;
    HostIdentity host_;
    LogSink log_;
};

tl::expected<std::unique_ptr<Hub>, std::string> start_hub(HubConfig config, std::shared_ptr<Inbox> inbox);
inline void stop_hub(Hub& hub) {
    hub.stop();
}

// The hub thread's body: until `Stop` or the channel's end, then every connection is closed.
void hub_clients(HubState state, std::shared_ptr<HubChannel> channel);

// The address other machines reach this one at, found by asking the system which source address it would
// use for `first`, then `second` (a UDP connect sends nothing); none without a usable one.
std::optional<platform::IpAddress> local_network_address(const platform::IpSocketAddress& first,
                                                         const platform::IpSocketAddress& second);
// The product's probes: a documentation address on the default route, then a private-network one.
std::optional<platform::IpAddress> local_network_address();

}  // namespace brendosta::collab_net

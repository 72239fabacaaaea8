/*
 * Binds a listener, gives the session state to one hub thread, and serves accepted sockets on
 * detached threads. Connection threads receive a sender for the hub's channel, and the hub thread
 * takes events from it one at a time, so a single thread owns the state. The accept loop, the
 * connection threads and the handle share a reference-counted block with the count of active
 * connections. Stopping follows a fixed order: set the flag, end the hub thread, wake the accept
 * loop with a connection, then wait briefly for that count to reach zero.
 */
#include "collab-net/hub_server.h"

#include <fmt/format.h>

#include "platform/threads.h"
#include "platform/udp.h"

namespace brendosta::collab_net {

namespace {

using base::LogLevel;
using namespace std::chrono_literals;

std::string address_text(const platform::IpSocketAddress& a) {
    const std::string ip = platform::ip_address_text(a.ip);
    return a.ip.v6 ? fmt::format("[{}]:{}", ip, a.port) : fmt::format("{}:{}", ip, a.port);
}

// Everything is taken by value, so the loop can outlive the Hub handle when a stop has to detach
// it.
void accept_connections(platform::TcpListener listener, HubSender events, HubLimits limits,
                        std::shared_ptr<std::atomic<bool>> stopping, std::shared_ptr<HubShared> shared) {
    std::uint64_t next_id = 0;
    for (;;) {
        auto socket = listener.accept();
        if (stopping->load()) return;  // the stop's own wake-up connection
        if (!socket) {
            write_log(shared->log, LogLevel::Warn, kHubLog,
                      fmt::format("live session: accept failed: {}", socket.error().message));
            // Without the pause, an accept that keeps failing would spin and flood the log; this
            // allows about 20 tries a second.
            std::this_thread::sleep_for(50ms);
            continue;
        }
        // Sessions past the opening are counted by their threads; here only the handshaking slots,
        // where a full list makes room by its oldest entry instead of refusing the newcomer.
        auto peer = socket->peer_address();
        // The handshake entry gets this second handle, while the connection thread owns the
        // original socket.
        auto handle = socket->duplicate();
        if (!peer || !handle) continue;
        const std::uint64_t id = ++next_id;
        admit_handshake(*shared, limits, id, platform::ip_socket_address(*peer).ip.canonical(),
                        std::move(*handle));
        // Counted before the thread starts, so a stop waiting for zero can't overlook a connection
        // whose thread hasn't run yet. If the thread can't start, the catch takes back both the
        // count and the handshake entry.
        shared->active.fetch_add(1);
        try {
            std::thread([s = std::move(*socket), id, events, limits, shared]() mutable {
                platform::set_current_thread_name("live-conn");
                hub_serve_connection(std::move(s), id, std::move(events), std::move(limits),
                                     std::move(shared));
            }).detach();
        } catch (const std::system_error& e) {
            end_handshake(*shared, id);
            shared->active.fetch_sub(1);
            write_log(shared->log, LogLevel::Warn, kHubLog,
                      fmt::format("live session: can't start a connection thread: {}", e.what()));
        }
    }
}

// Refuses the unspecified and loopback addresses, which other machines can't use to reach this
// one. For IPv4 only the first four bytes matter, and all of 127.x.x.x is loopback.
bool usable(const platform::IpAddress& ip) {
    if (ip.v6) {
        static constexpr std::array<std::uint8_t, 16> none{};
        std::array<std::uint8_t, 16> loopback{};
        loopback[15] = 1;
        return ip.bytes != none && ip.bytes != loopback;
    }
    return !(ip.bytes[0] == 0 && ip.bytes[1] == 0 && ip.bytes[2] == 0 && ip.bytes[3] == 0) &&
           ip.bytes[0] != 127;
}

}  // namespace

void hub_clients(HubState state, std::shared_ptr<HubChannel> channel) {
    for (;;) {
        // The deadline is worked out anew on each turn, since the event or presences just handled
        // may have moved it.
        auto [wait, event] = channel->receive(hub_deadline(state, HubClock::now()));
        if (wait == HubChannel::Wait::timeout) {
            hub_send_due_presences(state, HubClock::now());
            continue;
        }
        // The closed check comes first, so the event is dereferenced only when one arrived.
        if (wait == HubChannel::Wait::closed || !hub_step(state, std::move(*event), HubClock::now())) break;
    }
    channel->close_receiver();  // what was queued behind the stop is not served
    hub_finish(state);
}

tl::expected<std::unique_ptr<Hub>, std::string> start_hub(HubConfig config, std::shared_ptr<Inbox> inbox) {
    auto listener =
        platform::TcpListener::bind(platform::socket_address(config.address.ip, config.address.port));
    // Only a taken port falls back; other bind errors are returned. Port 0 lets the system choose,
    // which is why the bound address is read back from the listener below.
    if (!listener && listener.error().code == EADDRINUSE && config.free_port_fallback)
        listener = platform::TcpListener::bind(platform::socket_address(config.address.ip, 0));
    if (!listener) return tl::unexpected(listener.error().message);

    HubSetup setup;
    setup.document = std::move(config.document);
    setup.session_id = config.session_id;
    setup.token = std::move(config.session_token);
    setup.host_name = std::move(config.host_name);
    setup.epoch = config.session_epoch;
    setup.session_limits = config.session_limits;
    setup.host_inbox = std::move(inbox);
    setup.log = config.log;
    auto made = new_hub_state(std::move(setup));
    if (!made) return tl::unexpected(made.error());

    auto local = listener->local_address();
    if (!local) return tl::unexpected(local.error().message);

    std::unique_ptr<Hub> hub(new Hub());
    hub->bound_ = platform::ip_socket_address(*local);
    hub->host_ = made->second;
    hub->log_ = config.log;
    hub->shared_ = std::make_shared<HubShared>();
    hub->shared_->log = config.log;
    hub->shared_->reading_table->log = config.log;
    // The hub state and the connections' shared block must point at the same object, so this is
    // set before the state moves into its thread.
    made->first.pending = hub->shared_->pending;
    auto channel = std::make_shared<HubChannel>();
    hub->events_ = HubSender(channel);
    try {
        hub->hub_thread_ = std::thread([state = std::move(made->first), channel]() mutable {
            platform::set_current_thread_name("live-hub");
            hub_clients(std::move(state), std::move(channel));
        });
    } catch (const std::system_error& e) {
        return tl::unexpected(std::string(e.what()));
    }
    try {
        hub->accept_thread_ =
            std::thread([l = std::move(*listener), events = hub->events_, limits = config.limits,
                         stopping = hub->stopping_, shared = hub->shared_]() mutable {
                platform::set_current_thread_name("live-accept");
                accept_connections(std::move(l), std::move(events), std::move(limits), std::move(stopping),
                                   std::move(shared));
            });
    } catch (const std::system_error& e) {
        // With the flag already set, the destructor's stop returns at once, so the hub thread must
        // be ended and joined here: destroying a joinable std::thread terminates the program.
        hub->stopping_->store(true);
        hub->events_.send(hub_event::Stop{});
        hub->hub_thread_.join();
        return tl::unexpected(std::string(e.what()));
    }
    write_log(config.log, LogLevel::Info, kHubLog,
              fmt::format("live session: listening on {}", address_text(hub->bound_)));
    return hub;
}

void Hub::stop() {
    // Only the first caller goes on; a concurrent second one returns at once, perhaps before the
    // stop has finished.
    if (stopping_->exchange(true)) return;
    events_.send(hub_event::Stop{});
    if (hub_thread_.joinable()) hub_thread_.join();
    // The accept thread waits in accept: a connection of our own wakes it.
    platform::IpSocketAddress wake = bound_;
    static constexpr std::array<std::uint8_t, 16> any{};
    if (wake.ip.bytes == any) {
        wake.ip = wake.ip.v6 ? *platform::parse_ip_address("::1") : *platform::parse_ip_address("127.0.0.1");
    }
    if (auto s = platform::TcpStream::connect(platform::socket_address(wake.ip, wake.port), 1000ms)) {
        s->close();
        if (accept_thread_.joinable()) accept_thread_.join();
    } else {
        write_log(log_, LogLevel::Warn, kHubLog,
                  "live session: couldn't wake the accept loop; it ends with the next connection");
        // Joining a loop that nothing woke could block forever. The detached thread holds its own
        // listener and shared references, not the Hub.
        if (accept_thread_.joinable()) accept_thread_.detach();
    }
    // Connection threads are detached and can't be joined, so their count is polled every 5 ms.
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (shared_->active.load() != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    write_log(log_, LogLevel::Info, kHubLog,
              fmt::format("live session: stopped listening on {}", address_text(bound_)));
}

Hub::~Hub() {
    stop();
}

std::optional<platform::IpAddress> local_network_address(const platform::IpSocketAddress& first,
                                                         const platform::IpSocketAddress& second) {
    // A probe that fails at any step, or yields an unusable address, just gives way to the next.
    for (const platform::IpSocketAddress* probe : {&first, &second}) {
        auto socket = platform::UdpSocket::connect(platform::socket_address(probe->ip, probe->port));
        if (!socket) continue;
        auto local = socket->local_address();
        if (!local) continue;
        const platform::IpAddress ip = platform::ip_socket_address(*local).ip;
        if (usable(ip)) return ip;
    }
    return std::nullopt;
}

std::optional<platform::IpAddress> local_network_address() {
    return local_network_address({*platform::parse_ip_address("192.0.2.1"), 9},
                                 {*platform::parse_ip_address("10.255.255.255"), 9});
}

}  // namespace brendosta::collab_net

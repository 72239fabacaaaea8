/*
 * Runs a guest's side of a live session: connecting, joining, exchanging messages and reconnecting
 * after a loss. guest_connect drives the attempts on the calling thread; in each one serve does
 * the sending, while a second thread in guest_reader reads from the host, turns messages into
 * outbox events and reports back through the command channel. That channel carries the caller's
 * commands too, so serve waits in one place for everything. The resume point is shared between the
 * two threads under its own lock. The reader is joined before the next attempt starts, and
 * end_decision chooses between a retry and a final event.
 */
#include "collab-net/guest.h"

#include <algorithm>
#include <limits>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "base/log.h"
#include "collab-net/throttle.h"
#include "collab-net/ws_handshake.h"
#include "platform/threads.h"

namespace brendosta::collab_net {

namespace {

using std::chrono::milliseconds;
using Status = engine::event::Status;

class RealClock final : public GuestClock {
  public:
    GuestTime now() override { return std::chrono::steady_clock::now(); }
    void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, GuestTime deadline) override {
        // May return before the deadline without a command having arrived; receive loops and
        // checks again.
        cv.wait_until(lock, deadline);
    }
};

engine::LiveEvent failed(std::string text) {
    return engine::event::StatusChanged{Status::failed, 0, std::move(text)};
}

// The one kind of ending that end_decision may answer with a reconnect.
EndReason lost(std::string text) {
    return {EndReason::Kind::lost, std::move(text)};
}

// Keeps the value within 32 bits of milliseconds, which is about 49.7 days.
std::chrono::milliseconds read_timeout_ms(std::chrono::milliseconds t) {
    constexpr auto cap = std::chrono::milliseconds(std::numeric_limits<std::uint32_t>::max());
    return std::min(t, cap);
}

// A message that can't be encoded gives the same false as a failed send, and serve ends the
// connection for either.
bool send_frame(WsConnection& ws, const ClientMessage& m) {
    auto frame = encode_client_message(m);
    return frame && ws.send_binary(*frame).has_value();
}

}  // namespace

GuestClock& real_guest_clock() {
    static RealClock clock;
    return clock;
}

// Live senders are counted so that the receiver can tell an empty queue from one that nobody can
// fill any more.
GuestSender::GuestSender(std::shared_ptr<GuestChannelState> state) : state_(std::move(state)) {
    if (!state_) return;
    std::lock_guard<std::mutex> g(state_->lock);
    ++state_->senders;
}

GuestSender::~GuestSender() {
    if (!state_) return;
    {
        std::lock_guard<std::mutex> g(state_->lock);
        --state_->senders;
    }
    // Wakes a waiting receiver, which may now find that the last sender is gone and report Closed
    // instead of sleeping until its deadline.
    state_->cv.notify_all();
}

// True means the command was queued, not that it was handled: the receiver may still drop it when
// it is destroyed.
bool GuestSender::send(GuestCommand command) const {
    if (!state_) return false;
    {
        std::lock_guard<std::mutex> g(state_->lock);
        if (state_->receiver_gone) return false;
        state_->queue.push_back(std::move(command));
    }
    state_->cv.notify_all();
    return true;
}

GuestReceiver::GuestReceiver() : state_(std::make_shared<GuestChannelState>()) {}

GuestReceiver::~GuestReceiver() {
    if (!state_) return;
    std::lock_guard<std::mutex> g(state_->lock);
    // Later sends return false from here on, so nothing is queued that no one will read.
    state_->receiver_gone = true;
    state_->queue.clear();
}

// The order of the checks matters. Queued commands come first, so those sent before the last
// sender went away, or before the deadline passed, are still delivered; only then is Closed or
// TimedOut reported.
GuestReceiver::Received GuestReceiver::receive(GuestClock& clock, GuestTime deadline) {
    std::unique_lock<std::mutex> lock(state_->lock);
    for (;;) {
        if (!state_->queue.empty()) {
            GuestCommand c = std::move(state_->queue.front());
            state_->queue.pop_front();
            return c;
        }
        if (state_->senders == 0) return Closed{};
        if (clock.now() >= deadline) return TimedOut{};
        clock.wait(lock, state_->cv, deadline);
    }
}

// Empties the queue without waiting. The flag tells whether any sender was left at that moment, so
// commands and closed can both be returned by one call.
std::vector<GuestCommand> GuestReceiver::take_queued(bool& closed) {
    std::lock_guard<std::mutex> g(state_->lock);
    std::vector<GuestCommand> out(std::make_move_iterator(state_->queue.begin()),
                                  std::make_move_iterator(state_->queue.end()));
    state_->queue.clear();
    closed = state_->senders == 0;
    return out;
}

void GuestReceiver::put_back(std::vector<GuestCommand> commands) {
    {
        std::lock_guard<std::mutex> g(state_->lock);
        // Pushing to the front in reverse keeps the order: with a and b put back before a queued
        // c, b goes in first and then a, giving a, b, c.
        for (auto it = commands.rbegin(); it != commands.rend(); ++it)
            state_->queue.push_front(std::move(*it));
    }
    state_->cv.notify_all();
}

// Without a stated size the usual ceiling applies. With one, the welcome may be four times as
// large, but not less than kMinWelcomeLimit and never above the ceiling: under a 64 MiB ceiling, a
// stated 10 MiB allows 40 MiB if the minimum is no higher.
std::uint64_t welcome_limit(const GuestConfig& config) {
    const std::uint64_t ceiling = config.settings.max_join_message_bytes;
    if (!config.stated_size) return ceiling;
    const std::uint64_t stated = *config.stated_size;
    // Comparing with a quarter of the ceiling first means the multiplication can't overflow,
    // however large the size in the link is.
    const std::uint64_t four = stated > ceiling / 4 ? ceiling : stated * 4;
    return std::min(ceiling, std::max(kMinWelcomeLimit, four));
}

std::string join_size_limit_text(std::uint64_t limit) {
    // The shift divides by 1048576 and rounds down, so a limit below that shows as 0.
    return fmt::format("This file is too large to join here (up to {} MB)", limit >> 20);
}

// Decides by the WebSocket close code whether the guest retries. 1001 (going away) and 1008
// (policy violation) are final, while 1012 (service restart) and every code not listed count as a
// lost connection. For those unlisted codes the host's reason text is not used.
EndReason close_frame_reason(std::uint16_t code, std::string_view reason) {
    switch (code) {
        case 1001:
            return {EndReason::Kind::ended_by_host,
                    reason.empty() ? std::string("The host ended the session") : std::string(reason)};
        case 1008:
            return {EndReason::Kind::denied, std::string(reason)};
        case 1012:
            return lost(reason.empty() ? std::string("The server is restarting") : std::string(reason));
        default:
            return lost("the host closed the connection");
    }
}

// Runs on the reader's thread and applies one message to the reader's state and the outbox. A
// returned reason ends the connection; nullopt means to go on reading.
std::optional<EndReason> guest_on_message(ServerMessage message, const GuestConfig& config,
                                          GuestOutbox& outbox, ReaderState& state, SharedResume& resume,
                                          const GuestSender& commands, std::uint32_t connection) {
    auto drop_peer = [&](std::uint32_t id) {
        std::erase_if(state.peers, [&](const Peer& p) { return p.client_id == id; });
    };
    return std::visit(
        [&](auto& m) -> std::optional<EndReason> {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, server::Welcome>) {
                {
                    // serve reads the resume point from the other thread, so it is written under
                    // the lock. It is what the next join sends to continue from here.
                    std::lock_guard<std::mutex> g(resume.lock);
                    resume.point = Resume{m.session, m.client_id, m.seq};
                }
                // Copied and not moved, because the whole welcome, peers included, is handed to
                // the outbox at the end of this branch.
                state.peers = m.peers;
                if (state.peers.size() > kMaxGuestPeers) state.peers.resize(kMaxGuestPeers);
                engine::ConnectionInfo info;
                info.name = config.display_name;
                info.invite_link =
                    invite_link_text(config.server, config.file, config.token, config.stated_size);
                info.url = join_url(config.server, config.file, config.token);
                info.address = short_server_text(config.server);
                info.client_id = m.client_id;
                info.role = engine::LiveRole::guest;
                info.network = !is_loopback(config.server.host_port);
                info.access = m.access == Access::view ? engine::LinkAccess::view : engine::LinkAccess::edit;
                // Kept so that a later change of the guest's own name or color can announce
                // Connected again with the rest unchanged. It must be copied before info is moved
                // into the event.
                state.own = info;
                state.own_id = m.client_id;
                (void)commands.send(guest::Welcomed{connection});
                // Connected goes out before the welcome's contents, so the outbox learns of the
                // connection first.
                outbox.push(engine::event::Connected{std::move(info), state.peers});
                outbox.changes(std::move(message));
            } else if constexpr (std::is_same_v<M, server::Changes>) {
                {
                    std::lock_guard<std::mutex> g(resume.lock);
                    // A host that goes back in its sequence is not followed: resuming there would
                    // replay what this guest already has.
                    if (resume.point) resume.point->seq = std::max(resume.point->seq, m.accepted.seq);
                }
                outbox.changes(std::move(message));
            } else if constexpr (std::is_same_v<M, server::Reject>) {
                outbox.changes(std::move(message));
            } else if constexpr (std::is_same_v<M, server::PresenceOf>) {
                // Presence that arrives before the welcome, or that carries this guest's own id,
                // is dropped.
                if (state.own && m.client_id != state.own_id) outbox.presence(m.client_id, m.presence);
            } else if constexpr (std::is_same_v<M, server::PeerJoined>) {
                // A join notice about the guest itself isn't a new peer: it updates the name and
                // color and announces Connected again.
                if (m.peer.client_id == state.own_id && state.own) {
                    state.own->name = m.peer.name;
                    state.own->color = m.peer.color;
                    outbox.push(engine::event::Connected{*state.own, state.peers});
                } else {
                    // Removing an entry with the same id first makes a repeated notice replace the
                    // peer instead of listing it twice.
                    drop_peer(m.peer.client_id);
                    // The limit bounds only the list kept here; the event below is pushed either
                    // way. The peer is copied here because the event then takes it.
                    if (state.peers.size() < kMaxGuestPeers) state.peers.push_back(m.peer);
                    outbox.push(engine::event::PeerAdded{std::move(m.peer)});
                }
            } else if constexpr (std::is_same_v<M, server::PeerLeft>) {
                drop_peer(m.client_id);
                outbox.push(engine::event::PeerRemoved{m.client_id});
            } else if constexpr (std::is_same_v<M, server::Refused>) {
                // Ends as denied, which end_decision doesn't retry.
                return EndReason{EndReason::Kind::denied, std::move(m.reason)};
            } else if constexpr (std::is_same_v<M, server::SignalFrom>) {
                outbox.push(engine::event::SignalReceived{m.client_id, std::move(m.signal)});
            } else if constexpr (std::is_same_v<M, server::Hosting>) {
                outbox.push(engine::event::HostInfoReceived{std::move(m.info)});
            } else if constexpr (std::is_same_v<M, server::Reported>) {
                outbox.push(engine::event::ReportAnswered{std::move(m.error)});
            }
            return std::nullopt;
        },
        message);
}

// Reads until something ends the connection, then sends one ReaderEnded with the reason. It
// carries the connection number, because serve may have stopped listening by then and the command
// may surface only in a later attempt.
void guest_reader(WsConnection& ws, std::uint32_t connection, const GuestConfig& config, GuestOutbox& outbox,
                  GuestSender commands, SharedResume& resume) {
    ReaderState state;
    std::optional<EndReason> end;
    // Only the welcome is held to the invite's size; what follows is held to the usual limit.
    std::uint64_t limit = welcome_limit(config);
    while (!end) {
        auto m = ws.read();
        if (!m) {
            // An oversized message is fatal and not lost, since joining again would meet the same
            // message. The text names the limit in force at that moment.
            if (m.error().kind == WsError::Kind::too_big) {
                end = EndReason{EndReason::Kind::fatal, join_size_limit_text(limit)};
            } else {
                end = lost(m.error().text);
            }
            break;
        }
        switch (m->kind) {
            // The protocol uses binary messages only, so a text message ends the session without a
            // retry.
            case WsMessage::Kind::text:
                end = EndReason{EndReason::Kind::denied, "the host sent a text message"};
                break;
            case WsMessage::Kind::close:
                end = m->code == 0 ? lost("the host closed the connection")
                                   : close_frame_reason(m->code, m->data);
                break;
            case WsMessage::Kind::ping:
            case WsMessage::Kind::pong:
                break;
            case WsMessage::Kind::binary: {
                auto decoded = decode_server_message(m->data, limit);
                if (!decoded) {
                    end = EndReason{EndReason::Kind::denied,
                                    fmt::format("the host sent a message this version can't read ({})",
                                                collab::fmt_collab_error(decoded.error()))};
                    break;
                }
                // Once the welcome has been decoded, both the connection and the decoder move to
                // the usual limit. This happens before the next read, or a larger message
                // following a small welcome would be refused.
                if (std::holds_alternative<server::Welcome>(*decoded) &&
                    limit != config.settings.max_join_message_bytes) {
                    limit = config.settings.max_join_message_bytes;
                    ws.set_limits(limit, limit);
                }
                end = guest_on_message(std::move(*decoded), config, outbox, state, resume, commands,
                                       connection);
                break;
            }
        }
    }
    (void)commands.send(guest::ReaderEnded{connection, std::move(*end)});
}

// With a resume point the join asks to continue an earlier session; without one it is a fresh
// join.
ClientMessage build_join_message(const GuestConfig& config, const std::optional<Resume>& resume) {
    client::Join join;
    join.file = config.file;
    join.token = config.token;
    join.name = config.display_name;
    join.resume = resume;
    return join;
}

// The delay doubles with each attempt: a base of 500 ms gives 500, 1000 and 2000 ms for attempts
// 1, 2 and 3, until the cap. Attempt 0 counts as 1, and a negative base as no delay.
std::chrono::milliseconds reconnect_delay(std::uint32_t attempt, std::chrono::milliseconds base,
                                          std::chrono::milliseconds cap) {
    // Stops the doubling at 2 to the 16th, so the shift stays within the width of the type.
    const std::uint32_t shift = std::min<std::uint32_t>(attempt == 0 ? 0 : attempt - 1, 16);
    const auto b = static_cast<std::uint64_t>(std::max<std::int64_t>(base.count(), 0));
    const std::uint64_t factor = std::uint64_t{1} << shift;
    // Tests by division whether the product would overflow; one that large is above the cap
    // anyway.
    if (b != 0 && factor > std::numeric_limits<std::uint64_t>::max() / b) return cap;
    const std::uint64_t d = b * factor;
    if (d > static_cast<std::uint64_t>(cap.count())) return cap;
    return std::chrono::milliseconds(static_cast<std::int64_t>(d));
}

// The result has three forms: an event means a final end to announce, a delay means to try again,
// and neither means that the guest left and nothing more is said.
EndDecision end_decision(const EndReason& reason, bool ever_welcomed, std::uint32_t& attempts,
                         const GuestConfig& config, GuestOutbox& outbox) {
    using K = EndReason::Kind;
    switch (reason.kind) {
        case K::lost: {
            // A first connection that fails is reported at once; retries are only for a session
            // that has worked before.
            if (!ever_welcomed)
                return {failed(fmt::format("Couldn't join the live session: {}", reason.text)), {}};
            ++attempts;
            // The count was just raised, so with reconnect_attempts at 3 the fourth loss in a row
            // gives up. A welcome sets the count back to 0.
            if (attempts > config.reconnect_attempts)
                return {failed(fmt::format("Lost the connection to the host ({})", reason.text)), {}};
            if (base::log_enabled(kJoinLogTarget, base::LogLevel::Info)) {
                base::log(kJoinLogTarget, base::LogLevel::Info,
                          fmt::format("live session: connection lost ({}); reconnecting, attempt {}",
                                      reason.text, attempts));
            }
            outbox.push(engine::event::StatusChanged{Status::reconnecting, attempts, {}});
            return {std::nullopt, reconnect_delay(attempts, config.reconnect_base, config.reconnect_cap)};
        }
        case K::denied:
            return {failed(fmt::format("The host refused: {}", reason.text)), {}};
        case K::ended_by_host:
            return {engine::event::HostEnded{reason.text}, {}};
        case K::fatal:
            return {failed(reason.text), {}};
        case K::left:
            break;
    }
    return {};
}

namespace {

// One connection attempt and its command loop; the presence stored while not welcomed lives across
// attempts.
struct GuestRun {
    const GuestConfig& config;
    GuestOutbox& outbox;
    GuestReceiver& commands;
    GuestClock& clock;
    SharedResume resume;
    // Numbers the attempts. Welcomed and ReaderEnded carry it, so that serve can ignore those left
    // in the queue by an earlier connection.
    std::uint32_t connection = 0;
    // Losses since the last welcome, counted by end_decision and cleared by serve.
    std::uint32_t attempts = 0;
    // Stays true once set, across all later attempts.
    bool ever_welcomed = false;
    std::optional<Presence> stored;

    // Connects, shakes hands, starts the reader and serves until the connection ends. Failures on
    // the way up all count as lost, so whether they are retried depends on an earlier welcome.
    EndReason attempt() {
        ++connection;
        auto halves = connect_stream(config.server, config.connect_timeout, config.settings);
        if (!halves) return lost(std::move(halves.error()));
        auto& [reading, writing] = *halves;
        auto up = ws_client_handshake(reading, writing, config.server.host_port, config.server.path);
        if (!up) {
            return lost(fmt::format("{} doesn't answer as a Pelto session: {}",
                                    short_server_text(config.server), up.error()));
        }
        // Bounds how long the reader can block on a silent host: the read then fails and the
        // connection ends as lost.
        if (auto r =
                reading.socket.set_receive_timeout(read_timeout_ms(config.settings.session_read_timeout));
            !r)
            return lost(r.error().message);
        // Bytes that arrived together with the handshake's answer are passed on as leftover, or
        // the first frames would be missing. Both limits start at the size allowed for the
        // welcome.
        WsConnection ws(WsRole::client, std::move(reading), std::move(writing), std::move(up->leftover),
                        welcome_limit(config), welcome_limit(config));
        std::thread reader;
        try {
            // The thread borrows ws and the run, which is sound because it is joined before this
            // method returns. The connection number is copied, so the reader keeps the one it
            // started with.
            reader = std::thread([this, &ws, number = connection, sender = commands.sender()]() mutable {
                platform::set_current_thread_name("live-guest-read");
                guest_reader(ws, number, config, outbox, std::move(sender), resume);
            });
        } catch (const std::system_error& e) {
            return lost(e.what());
        }
        EndReason end = serve(ws);
        // The reader's blocking read fails once the socket is shut; it is joined before the next attempt.
        ws.reading().socket.shutdown();
        reader.join();
        return end;
    }

    // The sending side of a connection. The join goes out first; after that each pass waits for
    // one command or a deadline, sends what is ready and pings if the line has been idle.
    EndReason serve(WsConnection& ws) {
        if (!send_frame(ws, build_join_message(config, resume.get()))) return lost("the connection dropped");
        PresenceThrottle throttle;  // paced as the hub paces guests
        std::vector<ClientMessage> queue;
        bool welcomed = false;
        GuestTime last_send = clock.now();
        for (;;) {
            // Wakes at the next ping or when held-back presence falls due, whichever is earlier.
            // Any frame sent moves last_send and so puts off the ping.
            GuestTime deadline = last_send + config.settings.ping_interval;
            if (auto due = presence_due(throttle, clock.now())) deadline = std::min(deadline, *due);
            std::optional<Presence> out;
            auto got = commands.receive(clock, deadline);
            // With no sender left no command can come any more, so the guest leaves as if asked
            // to.
            if (std::holds_alternative<GuestReceiver::Closed>(got)) return leave(ws);
            if (auto* c = std::get_if<GuestCommand>(&got)) {
                if (auto* p = std::get_if<guest::UpdatePresence>(c)) {
                    if (welcomed) {
                        out = presence_offer(throttle, std::move(p->presence), clock.now());
                    } else {
                        // Before the welcome only the newest presence is kept, and it is sent once
                        // the host has answered.
                        stored = std::move(p->presence);
                    }
                } else if (auto* s = std::get_if<guest::Send>(c)) {
                    // Messages offered before the welcome are dropped, not held back like
                    // presence.
                    if (welcomed) queue.push_back(std::move(s->message));
                } else if (std::holds_alternative<guest::Leave>(*c)) {
                    return leave(ws);
                } else if (auto* w = std::get_if<guest::Welcomed>(c)) {
                    // A welcome from an earlier connection must not open this one for sending or
                    // clear the attempt count.
                    if (w->connection == connection) {
                        welcomed = ever_welcomed = true;
                        attempts = 0;
                        if (stored) {
                            out = presence_offer(throttle, std::move(*stored), clock.now());
                            stored.reset();
                        }
                    }
                } else if (auto* e = std::get_if<guest::ReaderEnded>(c)) {
                    // The reader of an earlier connection may have queued its end late; acting on
                    // it would close a healthy connection.
                    if (e->connection == connection) return std::move(e->reason);
                }
            }
            for (const ClientMessage& m : queue) {
                if (!send_frame(ws, m)) return lost("the connection dropped");
                last_send = clock.now();
            }
            queue.clear();
            // Held-back presence is taken only if this pass has none to send already, so at most
            // one update goes out per pass.
            if (!out) out = presence_take_due(throttle, clock.now());
            if (out) {
                if (!send_frame(ws, client::PresenceUpdate{std::move(*out)}))
                    return lost("the connection dropped");
                last_send = clock.now();
            } else if (clock.now() >= last_send + config.settings.ping_interval) {
                if (!send_frame(ws, client::Ping{})) return lost("the connection dropped");
                last_send = clock.now();
            }
        }
    }

    // 1000 is the normal closure code. The result of sending it is ignored, as the connection ends
    // either way.
    EndReason leave(WsConnection& ws) {
        (void)ws.send_close(1000, {});
        return {EndReason::Kind::left, {}};
    }

    // The reconnect wait: false when the guest is to end (a leave, or nobody left to send).
    bool wait(std::chrono::milliseconds delay) {
        // Fixed once, so that commands arriving during the wait don't lengthen it.
        const GuestTime until = clock.now() + delay;
        for (;;) {
            auto got = commands.receive(clock, until);
            if (std::holds_alternative<GuestReceiver::TimedOut>(got)) return true;
            if (std::holds_alternative<GuestReceiver::Closed>(got)) return false;
            auto& c = std::get<GuestCommand>(got);
            // Presence is kept for the next connection. Other commands, such as messages to send
            // or the late end of the last reader, are dropped here.
            if (auto* p = std::get_if<guest::UpdatePresence>(&c)) stored = std::move(p->presence);
            if (std::holds_alternative<guest::Leave>(c)) return false;
        }
    }
};

}  // namespace

// Returns when the session is over. A final event is pushed for a failure, a refusal or the host's
// end; a guest that leaves, even during the reconnect wait, gets none.
void guest_connect(const GuestConfig& config, GuestOutbox& outbox, GuestReceiver& commands, GuestClock& clock,
                   bool announced) {
    GuestRun run{config, outbox, commands, clock, {}, 0, 0, false, std::nullopt};
    // Lets the first join continue an earlier session if the caller supplied a point.
    run.resume.point = config.initial_resume;
    if (!announced) outbox.push(engine::event::StatusChanged{Status::connecting, 0, {}});
    for (;;) {
        EndReason end = run.attempt();
        EndDecision d = end_decision(end, run.ever_welcomed, run.attempts, config, outbox);
        if (d.event) {
            outbox.push(std::move(*d.event));
            return;
        }
        if (!d.reconnect || !run.wait(*d.reconnect)) return;
    }
}

}  // namespace brendosta::collab_net

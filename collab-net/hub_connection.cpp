/*
 * Serves one client connection on a thread of its own, from the first peeked bytes to the final
 * drain of the socket. hub_serve_connection drives it: health check, upgrade, address slots,
 * writer thread, opening message, hand-over to the hub, then the read loop. Messages travel to the
 * hub as events through a HubSender, and replies and close instructions travel back through the
 * WriterQueue that connection_writer empties. HubShared holds the counts that connections have in
 * common, so what is added on the way in must be given back on each path out. Once the writer
 * thread runs, leaving goes through the finish step, which joins it.
 */
#include "collab-net/hub_connection.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "collab-net/ws_handshake.h"
#include "platform/threads.h"

namespace brendosta::collab_net {

namespace {

using base::LogLevel;
using namespace std::chrono_literals;

constexpr std::size_t kMaxIoChunk = 1024;

// Stops at UINT64_MAX instead of wrapping, so a huge sum still compares as over a limit. The test
// subtracts first because a + b itself could overflow.
std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}
// Stops at UINT64_MAX like sat_add; the test for b == 0 comes first to keep the division valid.
std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// Takes the text between the first two spaces and cuts it at '?': "GET /healthz?x=1 HTTP/1.1"
// gives "/healthz". Just the ending is compared, so "/api/healthz" matches too. A missing second
// space or '?' leaves the rest whole, as substr accepts npos.
bool health_target(std::string_view line) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || space + 1 >= line.size()) return false;
    std::string_view target = line.substr(space + 1);
    target = target.substr(0, target.find(' '));
    if (target.empty()) return false;
    target = target.substr(0, target.find('?'));
    return target.size() >= 8 && target.ends_with("/healthz");
}

// A time-out in whole milliseconds, rounded up; 0 ends the connection.
bool set_timeouts(platform::TcpStream& s, std::chrono::milliseconds read, std::chrono::milliseconds write) {
    if (read.count() <= 0 || write.count() <= 0) return false;
    return s.set_receive_timeout(read).has_value() && s.set_send_timeout(write).has_value();
}

// Reads the request up to its blank line before answering, since closing a TCP socket with unread
// input can reset the connection and lose the answer. A failed or ended read still gets the
// answer.
void answer_health_check(platform::TcpStream& socket) {
    std::string request;
    char chunk[kMaxIoChunk];
    // The size is tested before each read, so the request can pass kHealthRequestBytes by one
    // chunk: at most 16383 + 1024 = 17407 bytes are kept.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() <= kHealthRequestBytes) {
        auto got = socket.receive(chunk, sizeof chunk);
        if (!got || *got == 0) break;
        request.append(chunk, *got);
    }
    (void)socket.send_all(kHealthAnswer);
    socket.shutdown_write();
}

// Reads and drops what the client still sends, so that the writer's close frame reaches it before the
// socket goes away.
void drain_before_close(platform::TcpStream& socket) {
    // The overall limit is needed because a client that keeps sending would never let a single
    // receive time out. With 250 ms a receive, the loop ends at most about a quarter second after
    // the 2 s.
    const auto until = std::chrono::steady_clock::now() + 2s;
    if (!socket.set_receive_timeout(250ms)) return;
    char chunk[4096];
    while (std::chrono::steady_clock::now() < until) {
        auto got = socket.receive(chunk, sizeof chunk);
        if (got && *got == 0) return;
        // A time-out only means that nothing came in this slice, so the loop goes on; other errors
        // end it.
        if (!got && got.error().code != ETIMEDOUT) return;
    }
}

// The numbers are positions in the ClientMessage variant. Reordering or inserting alternatives
// there changes which messages may open a connection, and the test for 0 and 5 in
// hub_serve_connection must change along with it.
bool opening_kind(const ClientMessage& m) {
    const std::size_t i = m.index();
    return i == 0 || i == 5 || i == 7 || i == 10 || i == 12 || i == 14;
}

// Runs once the hub has the connection. Each message passes the rate check, then the pending-bytes
// check, and then goes to the hub. On return the caller sends the Closed event and cleans up, so
// this loop only has to queue a close instruction where the client is to get one.
void connection_read_loop(WsConnection& ws, std::uint64_t id, const HubSender& events,
                          const HubLimits& limits, std::uint64_t limit, HubShared& shared,
                          const ConnectionLink& link) {
    ReadRates rates(limits, shared.clock());
    for (;;) {
        ReadOutcome r = read_client_message(ws, limit);
        if (std::holds_alternative<ReadEnd>(r)) {
            link.writer.push(CloseInstruction{kCloseNormal, {}}, true);
            return;
        }
        if (auto* refusal = std::get_if<ReadRefusal>(&r)) {
            close_with_reason(link, refusal->text, shared.log);
            return;
        }
        auto& m = std::get<ReadMessage>(r);
        switch (admit_message(rates, std::holds_alternative<client::SignalSend>(m.message), shared.clock())) {
            case Admit::too_many:
                write_log(shared.log, LogLevel::Info, kHubLog,
                          fmt::format("live session: connection {} sends too much; disconnecting it", id));
                close_with_reason(link, "too many messages", shared.log);
                return;
            case Admit::drop_signal:
                write_log(
                    shared.log, LogLevel::Debug, kHubLog,
                    fmt::format("live session: connection {} sends signals too fast; dropping one", id));
                // The dropped signal has already used up a message token, but no pending bytes
                // were added for it, so there is nothing to give back.
                continue;
            case Admit::pass:
                break;
        }
        // The pending counter is signed; the clamp keeps a large size from turning negative in the
        // cast.
        const auto size = static_cast<std::int64_t>(std::min<std::uint64_t>(m.size, INT64_MAX));
        // Adds first and checks afterwards, so two connections can't both claim the same remaining
        // room. fetch_add returns the old value: with 90 pending, a size of 20 and a limit of 100,
        // the sum is 110, and the 20 are taken off again. An accepted message stays counted when
        // this loop moves on.
        if (shared.pending->fetch_add(size) + size >
            static_cast<std::int64_t>(std::min<std::uint64_t>(limits.max_pending_bytes, INT64_MAX))) {
            shared.pending->fetch_sub(size);
            write_log(shared.log, LogLevel::Info, kHubLog,
                      fmt::format("live session: the hub is behind; dropping connection {}", id));
            close_with_reason(link, kServerBusy, shared.log);
            return;
        }
        // A failed send means the hub no longer receives, so the bytes counted above are taken
        // back here.
        if (!events.send(hub_event::Message{id, std::move(m.message), m.size})) {
            shared.pending->fetch_sub(size);
            return;
        }
    }
}

}  // namespace

// Decides on peeked bytes alone and needs the whole request line to say health. "GE" or "GET
// /heal" gives more, "PO" gives other. Without a line end, a full peek buffer or the last look
// turns more into other, so the caller's loop can't wait for ever.
Sniff sniff_health_check(std::string_view peeked, bool last_look) {
    constexpr std::string_view get = "GET ";
    if (peeked.empty()) return Sniff::other;
    // With fewer than four bytes, they must be a beginning of "GET "; with four or more, they must
    // begin with it.
    if (peeked.size() < get.size() ? !get.starts_with(peeked) : !peeked.starts_with(get)) return Sniff::other;
    const std::size_t eol = peeked.find("\r\n");
    if (eol != std::string_view::npos)
        return health_target(peeked.substr(0, eol)) ? Sniff::health : Sniff::other;
    if (peeked.size() >= kHealthPeekBytes || last_look) return Sniff::other;
    return Sniff::more;
}

// Copies whole bytes only, so prefixes must be multiples of 8: /64 takes 8 bytes, /56 takes 7, /48
// takes 6. The prefix is part of the key, which keeps the nested blocks of one address apart.
// hub_serve_connection relies on the broadest key being last.
std::vector<AddressKey> address_keys(const platform::IpAddress& ip) {
    const platform::IpAddress c = ip.canonical();
    const auto key = [&](std::uint8_t prefix, std::uint32_t weight) {
        AddressKey k;
        k.key.family = c.v6 ? 1 : 0;
        k.key.prefix = prefix;
        for (std::size_t i = 0; i < prefix / 8u; ++i)
            k.key.bits[i] = c.bytes[i];
        k.weight = weight;
        return k;
    };
    if (!c.v6) return {key(32, 1)};
    return {key(64, 1), key(56, 2), key(48, 4)};
}

// Broader keys allow more connections, but no more than a share of the server. With 10 per address
// and 256 in all, weight 2 gives min(20, 16) = 16 and weight 4 gives min(40, 32) = 32. Test for a
// per_address of 0 before calling, as hub_serve_connection does.
std::uint64_t address_key_limit(const AddressKey& key, std::uint64_t per_address,
                                std::uint64_t max_connections) {
    if (key.weight == 1) return per_address;
    const std::uint64_t share = key.weight == 2 ? max_connections / 16 : max_connections / 8;
    // The floor of 1 matters on small servers: with 8 connections in all, 8 / 16 is 0, which would
    // refuse every client of the block.
    return std::max<std::uint64_t>(1, std::min(sat_mul(key.weight, per_address), share));
}

// Both units round down: 65536 gives 64 KiB, and 1 MiB is the first limit to be told in MiB.
std::string too_large_text(std::uint64_t limit) {
    if (limit < (1u << 20))
        return fmt::format("message too large: this server takes at most {} KiB at once here", limit / 1024);
    return fmt::format(
        "message too large: this server takes at most {} MiB at once (a change that big can't be "
        "kept here)",
        limit >> 20);
}

// Loops until there is a binary message, an end or a reason to refuse. Failures worth telling the
// client become a ReadRefusal, whose text the callers send as the close reason; the remaining read
// errors count as a plain end.
ReadOutcome read_client_message(WsConnection& ws, std::uint64_t limit) {
    for (;;) {
        auto got = ws.read();
        if (!got) {
            const WsError& e = got.error();
            if (e.kind == WsError::Kind::too_big) return ReadRefusal{too_large_text(limit)};
            if (e.kind == WsError::Kind::io && e.io.kind == IoError::Kind::other)
                return ReadRefusal{e.io.text};
            return ReadEnd{};
        }
        switch (got->kind) {
            case WsMessage::Kind::binary: {
                // Comes before decoding, so the account hears of a complete message even when its
                // content can't be decoded. The account may be null.
                if (ws.reading().account) ws.reading().account->message_done();
                auto m = decode_client_message(got->data, limit);
                if (!m) return ReadRefusal{"that message couldn't be read"};
                return ReadMessage{std::move(*m), got->data.size()};
            }
            case WsMessage::Kind::text:
                return ReadRefusal{"only binary messages are spoken here"};
            case WsMessage::Kind::close:
                return ReadEnd{};
            case WsMessage::Kind::ping:
            case WsMessage::Kind::pong:
                // Leaves the switch only; the outer loop then reads the next message.
                break;
        }
    }
}

// Credits the time since the last refill, up to the capacity. At 20 per second, half a second adds
// 10 tokens, so 35 of 40 becomes 40 and not 45. A time that isn't later adds nothing.
void TokenBucket::refill(HubTime now) {
    if (now > last)
        tokens = std::min(capacity, tokens + std::chrono::duration<double>(now - last).count() * rate);
    last = now;
}

// Both buckets start full, so a new connection may use its burst at once. For signals that is 40
// together, then 20 per second.
ReadRates::ReadRates(const HubLimits& limits, HubTime now)
    : messages{limits.message_burst, limits.message_rate, limits.message_burst, now},
      signals{40, 20, 40, now} {}

// A signal needs a token from both buckets, other messages just one. The message bucket is asked
// first, so a flood of signals ends the connection once that bucket is empty instead of being
// dropped without end. The signal bucket is refilled only when a signal arrives, which is enough
// as refill counts elapsed time.
Admit admit_message(ReadRates& r, bool signal, HubTime now) {
    r.messages.refill(now);
    if (r.messages.tokens < 1) return Admit::too_many;
    r.messages.tokens -= 1;
    if (!signal) return Admit::pass;
    r.signals.refill(now);
    if (r.signals.tokens < 1) return Admit::drop_signal;
    r.signals.tokens -= 1;
    return Admit::pass;
}

// Sends until a close instruction comes, the queue ends or a send fails. An ended queue leaves the
// default CloseInstruction to be sent. Each way out shuts the socket down and then calls
// writer_gone.
void connection_writer(WsConnection& ws, const std::shared_ptr<WriterQueue>& queue,
                       platform::TcpStream socket) {
    CloseInstruction close;
    for (;;) {
        std::optional<WriterItem> item = queue->pop();
        if (!item) break;  // every sender is gone: a normal close
        if (auto* frame = std::get_if<QueuedFrame>(&*item)) {
            if (!ws.send_binary(*frame->bytes)) {
                // Shutdown acts on the connection, not just on this handle, so it also wakes the
                // connection thread if that is waiting in a read.
                socket.shutdown();
                queue->writer_gone();
                return;
            }
            continue;  // the frame's counts are given back as it goes
        }
        close = std::get<CloseInstruction>(std::move(*item));
        break;
    }
    (void)ws.send_close(close.code, close.reason);
    // Only the sending half ends here; the connection thread can still read in drain_before_close
    // while the client takes in the close frame.
    socket.shutdown_write();
    const auto until = std::chrono::steady_clock::now() + 2s;
    // Items queued behind the close are taken and discarded, with a limit of 2 s.
    while (queue->pop(until)) {
    }
    socket.shutdown();
    queue->writer_gone();
}

// The event gets its own copy of the link, and only that copy has the shutdown call set. On false
// the caller must take back the pending bytes it counted for the opening.
bool hand_over_connection(platform::OsResult<platform::TcpStream> duplicate, const ConnectionLink& link,
                          std::uint64_t id, ClientMessage opening, std::uint64_t size,
                          const HubSender& events) {
    if (!duplicate) return false;
    auto shut = std::make_shared<platform::TcpStream>(std::move(*duplicate));
    hub_event::Connected event{id, link, std::move(opening), size};
    event.link.shutdown = [shut] { shut->shutdown(); };
    // A hub that has ended drops the event, and with it the last share of the duplicate, which closes it.
    return events.send(std::move(event));
}

// Makes room by ending at most one older handshake, so the new connection always gets its place.
// New entries go to the end, so the first match is the oldest. With 2 slots per address, a third
// handshake from that address ends its first. The address limit is tried before the overall one,
// and an overall limit of 0 works as 1.
void admit_handshake(HubShared& shared, const HubLimits& limits, std::uint64_t id, platform::IpAddress ip,
                     platform::TcpStream socket) {
    std::lock_guard guard(shared.handshakes_lock);
    auto& list = shared.handshakes;
    const auto same = [&](const Handshake& h) { return h.ip == ip; };
    auto oldest = list.end();
    if (limits.max_handshakes_per_address != 0 &&
        static_cast<std::uint64_t>(std::count_if(list.begin(), list.end(), same)) >=
            limits.max_handshakes_per_address)
        oldest = std::find_if(list.begin(), list.end(), same);
    else if (!list.empty() && list.size() >= std::max<std::uint64_t>(limits.max_handshakes, 1))
        oldest = list.begin();
    if (oldest != list.end()) {
        // Erasing would only close the list's own handle; the shutdown is what ends the connection
        // for the thread serving it.
        oldest->socket.shutdown();
        list.erase(oldest);
    }
    list.push_back(Handshake{id, ip, std::move(socket)});
}

// An id that is no longer listed is fine: the entry may have been pushed out by admit_handshake,
// and hub_serve_connection calls this after the opening and again on its way out.
void end_handshake(HubShared& shared, std::uint64_t id) {
    std::lock_guard guard(shared.handshakes_lock);
    std::erase_if(shared.handshakes, [&](const Handshake& h) { return h.id == id; });
}

namespace {

// One deadline for the whole head and opening message: each byte restarts the receive time-out, so a
// client that trickles would otherwise hold its slot for as long as it likes. At the deadline the
// socket is shut down, which ends whatever read is waiting.
class HandshakeDeadline {
  public:
    // The thread uses this object's lock and flag, so the object must stay where it is until the
    // thread is joined. If no thread can be started, the connection goes on with the socket's own
    // time-outs.
    HandshakeDeadline(platform::TcpStream socket, std::chrono::milliseconds within) {
        try {
            thread_ = std::thread(
                [this, s = std::move(socket), until = std::chrono::steady_clock::now() + within]() mutable {
                    std::unique_lock lock(lock_);
                    if (!cv_.wait_until(lock, until, [&] { return done_; })) s.shutdown();
                });
        } catch (const std::system_error&) {
        }
    }
    ~HandshakeDeadline() { end(); }
    HandshakeDeadline(const HandshakeDeadline&) = delete;
    HandshakeDeadline& operator=(const HandshakeDeadline&) = delete;
    // May be called early and again by the destructor, as a joined thread is no longer joinable.
    // After it returns, the deadline can't shut the socket down any more.
    void end() {
        {
            // Set under the lock, so the change can't fall between the waiter's test and its sleep
            // and be missed.
            std::lock_guard guard(lock_);
            done_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

  private:
    std::mutex lock_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace

// Expects to be counted in shared->active and listed among the handshakes already, and undoes both
// itself. Before the writer thread starts, a plain return is enough; after that, each return must
// go through finish, because destroying a joinable std::thread ends the program.
void hub_serve_connection(platform::TcpStream socket, std::uint64_t id, HubSender events, HubLimits limits,
                          std::shared_ptr<HubShared> shared) {
    // Its destructor runs on each return. Being declared before the other locals, it is destroyed
    // after them, so active drops only when the deadline thread is joined and the WebSocket is
    // gone.
    struct Lower {
        HubShared& s;
        std::uint64_t id;
        bool session = false;
        ~Lower() {
            end_handshake(s, id);
            if (session) s.sessions.fetch_sub(1);
            s.active.fetch_sub(1);
        }
    } lower{*shared, id};
    const LogSink& log = shared->log;
    (void)socket.set_no_delay(true);
    if (!set_timeouts(socket, limits.read_timeout, limits.write_timeout)) return;
    // A handle of its own for the deadline thread, since the original socket is moved away further
    // down.
    auto watched = socket.duplicate();
    if (!watched) return;
    HandshakeDeadline deadline_of_opening(std::move(*watched), limits.read_timeout);

    // A health check is answered before anything is read for the upgrade.
    const auto deadline = std::chrono::steady_clock::now() + limits.read_timeout;
    char peeked[kHealthPeekBytes];
    for (;;) {
        // Peeking leaves the bytes in the socket, so the upgrade below still sees the request from
        // its start.
        auto n = socket.peek(peeked, sizeof peeked);
        if (!n || *n == 0) break;
        const Sniff s = sniff_health_check({peeked, *n}, std::chrono::steady_clock::now() >= deadline);
        if (s == Sniff::health) return answer_health_check(socket);
        if (s == Sniff::other) break;
        // Peek returns at once while the same unfinished line is waiting; without the pause this
        // loop would spin.
        std::this_thread::sleep_for(10ms);
    }

    auto peer = socket.peer_address();
    if (!peer) return;
    const platform::IpAddress peer_ip = platform::ip_socket_address(*peer).ip.canonical();
    const bool via_proxy = is_trusted_proxy(limits.trusted_proxy, peer_ip);

    // Kept for shutting down, draining and making further duplicates after split_connection has
    // taken the socket.
    auto control = socket.duplicate();
    if (!control) return;
    auto halves = split_connection(std::move(socket), nullptr);
    if (!halves) return;
    std::optional<platform::IpAddress> forwarded;
    auto upgraded = ws_server_handshake(halves->first, halves->second,
                                        [&](const HttpRequest& request, HttpResponse response) {
                                            forwarded = forwarded_client_address(via_proxy, request.headers);
                                            return response;
                                        });
    if (!upgraded) {
        write_log(log, LogLevel::Debug, kHubLog,
                  fmt::format("live session: handshake failed: {}", upgraded.error()));
        control->shutdown();
        return;
    }
    if (via_proxy && !forwarded)
        write_log(
            log, LogLevel::Debug, kHubLog,
            fmt::format("live session: connection {} came through the proxy without X-Forwarded-For", id));
    const platform::IpAddress client = forwarded ? forwarded->canonical() : peer_ip;

    // Per-address slots, given back when the connection ends.
    std::vector<AddressSlot> slots;
    bool too_many = false;
    const std::vector<AddressKey> keys = address_keys(client);
    // Takes a slot under each key, narrowest first, testing and counting under one lock so that
    // two connections can't share the last slot.
    for (const AddressKey& k : keys) {
        std::lock_guard guard(shared->addresses->lock);
        std::uint64_t& count = shared->addresses->counts[k.key];
        if (limits.max_connections_per_address != 0 &&
            count >= address_key_limit(k, limits.max_connections_per_address, limits.max_connections)) {
            too_many = true;
            break;
        }
        ++count;
        slots.emplace_back(shared->addresses, k.key);
    }
    // Gives back what was taken before the full key: if the /64 had room but the /56 didn't, the
    // /64 count goes down again. The refusal itself waits until the writer thread can send its
    // reason.
    if (too_many) slots.clear();

    std::shared_ptr<AddressCounters> counters;
    {
        std::lock_guard guard(shared->counters_lock);
        // A use count of 1 means only the map holds the entry. Connections take their copies under
        // this same lock, so the entry can't come into use while it is being erased.
        std::erase_if(shared->counters, [](const auto& e) { return e.second.use_count() == 1; });
        // Uses the broadest key, so IPv6 clients within one /48 share their byte counters.
        auto& entry = shared->counters[keys.back().key];
        if (!entry) entry = std::make_shared<AddressCounters>();
        counters = entry;
    }

    // Starts with the opening-message limits; set_limits replaces them once the opening shows what
    // the connection is for.
    WsConnection ws(WsRole::server, std::move(halves->first), std::move(halves->second),
                    std::move(upgraded->leftover), limits.max_opening_message_bytes,
                    limits.max_opening_message_bytes);
    ws.leave_oversize_close_to_caller();
    ws.reading().account =
        register_read_account(id, *control, shared->reading_table, counters->reading, shared->total_reading,
                              limits.group_read_limit, limits.total_read_limit);

    auto queue = std::make_shared<WriterQueue>(limits.writer_queue_length);
    auto writer_socket = control->duplicate();
    if (!writer_socket) return;
    ConnectionLink link;
    link.writer = WriterSender(queue);
    link.address_queued = counters->queued;
    link.total_queued = shared->total_queued;
    link.max_per_connection = limits.max_queued_bytes_per_connection;
    link.max_per_address = limits.max_queued_bytes_per_address;
    link.max_total = limits.max_queued_bytes_total;
    link.address = client;

    std::thread writer;
    try {
        // The thread holds ws by reference, so it must be joined before ws goes out of scope.
        writer = std::thread([&ws, queue, s = std::move(*writer_socket)]() mutable {
            platform::set_current_thread_name("live-write");
            connection_writer(ws, queue, std::move(s));
        });
    } catch (const std::system_error&) {
        return;
    }

    // The order matters. Slots and counters go first, so the drain of up to about 2 s doesn't
    // count against the address. The link goes before the join, because a writer still waiting on
    // the queue ends only when the last sender is gone.
    const auto finish = [&] {
        slots.clear();
        counters.reset();
        drain_before_close(*control);
        link = ConnectionLink{};
        writer.join();
    };

    if (too_many) {
        write_log(log, LogLevel::Info, kHubLog,
                  fmt::format("event=refused ip={} reason=connections_per_address",
                              platform::ip_address_text(client)));
        close_with_reason(link, "too many connections from your address: close some and try again", log);
        return finish();
    }

    ReadOutcome first = read_client_message(ws, limits.max_opening_message_bytes);
    if (std::holds_alternative<ReadEnd>(first)) {
        link.writer.push(CloseInstruction{kCloseNormal, {}}, true);
        return finish();
    }
    if (auto* refusal = std::get_if<ReadRefusal>(&first)) {
        close_with_reason(link, refusal->text, log);
        return finish();
    }
    ReadMessage opening = std::get<ReadMessage>(std::move(first));
    // From here on only the socket's time-outs apply; a deadline left running would cut off an
    // established connection.
    deadline_of_opening.end();
    end_handshake(*shared, id);
    const std::size_t kind = opening.message.index();
    if (!opening_kind(opening.message)) {
        close_with_reason(link, "say hello first", log);
        return finish();
    }
    const bool session_opening = kind == 0 || kind == 5;
    // Openings other than 0 and 5 leave the reserved places free. With 100 connections and 20
    // reserved, they are refused from the 81st on, and sessions from the 101st. The comparison
    // avoids an unsigned wrap when more is reserved than exists.
    const std::uint64_t room = limits.max_connections > limits.reserved_session_connections
                                   ? limits.max_connections - limits.reserved_session_connections
                                   : 0;
    // Sessions are counted once past the opening; the slots of those still handshaking are apart.
    lower.session = true;
    // The flag set just before makes the destructor take this count back, for a refused connection
    // too.
    const std::uint64_t sessions = shared->sessions.fetch_add(1) + 1;
    if (sessions > limits.max_connections || (!session_opening && sessions > room)) {
        write_log(log, LogLevel::Info, kHubLog, "live session: too many connections; refusing one");
        close_with_reason(link, kServerBusy, log);
        return finish();
    }
    const auto size = static_cast<std::int64_t>(std::min<std::uint64_t>(opening.size, INT64_MAX));
    // Counts first and checks afterwards, as the read loop does. A negative old value is raised to
    // 0, since its cast to unsigned would look enormous.
    if (sat_add(static_cast<std::uint64_t>(std::max<std::int64_t>(0, shared->pending->fetch_add(size))),
                opening.size) > limits.max_pending_bytes) {
        shared->pending->fetch_sub(size);
        close_with_reason(link, kServerBusy, log);
        return finish();
    }
    const auto* directory = std::get_if<client::OpenDirectory>(&opening.message);
    const std::uint64_t limit = directory != nullptr && directory->key.empty()
                                    ? limits.max_browse_message_bytes
                                    : limits.max_message_bytes;
    ws.set_limits(limit, limit);
    // On failure no Closed event is sent, as the hub never got the Connected one.
    if (!hand_over_connection(control->duplicate(), link, id, std::move(opening.message), opening.size,
                              events)) {
        shared->pending->fetch_sub(size);
        return finish();
    }
    if (control->set_receive_timeout(session_opening ? limits.session_read_timeout
                                                     : limits.request_read_timeout)) {
        connection_read_loop(ws, id, events, limits, limit, *shared, link);
    } else {
        link.writer.push(CloseInstruction{kCloseNormal, {}}, true);
    }
    // Goes through the same first-in, first-out channel as the earlier events, so the hub sees it
    // after the connection's last message.
    events.send(hub_event::Closed{id});
    finish();
}

}  // namespace brendosta::collab_net

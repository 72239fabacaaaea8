/*
 * Runs the threads that carry requests from loopback sockets to the interface and the replies
 * back. One thread accepts and picks who is served, one tells the surplus why they are refused,
 * and each served connection has a thread that reads a line, queues it and waits on that request's
 * reply slot before it reads the next. The queue and the context have a mutex each, and where both
 * are held the queue's is taken first. Connection threads never touch the connection list, so the
 * accept thread and the destructor can join them while holding its mutex. Stopping takes both the
 * flag and a shutdown of the sockets, as a thread blocked on a socket doesn't see the flag.
 */
#include "apps/brendosta/control_server.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "base/log.h"
#include "platform/socket_owner.h"
#include "platform/threads.h"

namespace brendosta::app {

// The serving thread works through a plain pointer to this object, so the object must outlive it:
// an entry leaves the list only after `done` is set and the thread is joined, or after the
// destructor has joined it.
struct ControlServer::Connection {
    platform::TcpStream stream;
    std::mutex mutex;  // closing and the stop's shutdown never meet
    std::atomic<bool> done{false};
    std::atomic<bool> answering{false};  // between queuing a request and writing its reply
    std::atomic<bool> evicted{false};    // shut down to make room; its thread is ending
    // When it last finished a request (or opened): the one idle longest makes room for a newcomer.
    std::atomic<std::chrono::steady_clock::rep> active_at{
        std::chrono::steady_clock::now().time_since_epoch().count()};
    std::thread thread;
};

namespace {

// The longest a waiting connection goes without looking at the stop flag.
constexpr std::chrono::milliseconds kWaitSlice{100};
// Refusals waiting past this many are closed without a word.
constexpr std::size_t kMaxRefusals = 256;

// Ends our direction, then reads and drops what the peer still sends until it closes, stays quiet for
// `quiet`, or the bounds are reached: closing with unread input resets the connection, and the peer would
// lose the reply it has not read yet.
void close_gracefully(platform::TcpStream& stream, std::chrono::milliseconds quiet,
                      std::chrono::milliseconds limit) {
    stream.shutdown_write();
    // Without a time-out a silent peer could block the read below for good, so the draining is
    // given up.
    if (!stream.set_receive_timeout(quiet)) return;
    constexpr std::size_t kMaxDrained = std::size_t{64} << 20;
    const auto end = std::chrono::steady_clock::now() + limit;
    std::vector<char> buffer(64 * 1024);
    // The bounds are checked between reads, so a last read may add up to `quiet`: with a limit of
    // 1 s and a quiet of 100 ms it ends after about 1.1 s.
    for (std::size_t drained = 0; drained < kMaxDrained && std::chrono::steady_clock::now() < end;) {
        auto n = stream.receive(buffer.data(), buffer.size());
        if (!n || *n == 0) return;
        drained += *n;
    }
}

// False means that the reply didn't go out, and the callers then end the connection. `id` is null
// where no request could be read from the line.
bool send_reply(platform::TcpStream& stream, const json::Json& id, const ui::ControlOutcome& outcome) {
    return stream.send_all(ui::control_reply_text(id, outcome)).has_value();
}

ui::ControlOutcome error_outcome(std::string_view text) {
    return tl::unexpected(std::string(text));
}

// The answer, or none after the time-out, when the interface dropped the request, or when the server
// stops.
std::optional<ui::ControlReply> await_reply(ui::ReplySlot& slot, std::chrono::milliseconds timeout,
                                            const std::atomic<bool>& stopping) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Requests answered between frames come back within microseconds: the first wait watches for them.
    for (auto spin = ui::kReplySpin;; spin = {}) {
        // The time left is taken before the wait and tested after it, so the slot gets one last
        // look at the deadline: 250 ms are waited as 100, 100 and 50, then once with 0.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (auto reply =
                ui::wait_for_reply(slot, std::clamp(left, std::chrono::milliseconds(0), kWaitSlice), spin))
            return reply;
        {
            std::lock_guard lock(slot.mutex);
            // A reply may have come in after the wait gave up; the slot is then not treated as
            // dropped, and the next round, if time remains, collects it.
            if (slot.sender_gone && !slot.reply) return std::nullopt;
        }
        if (left.count() <= 0 || stopping.load()) return std::nullopt;
    }
}

// Returning is what ends the connection: the caller closes the stream and marks it done. A full
// queue or a time-out is answered and the connection goes on, while a line that is too long or
// malformed is answered and then ends it.
void serve_connection(platform::TcpStream& stream, ControlQueue& queue, ContextSlot& context,
                      const ControlServerOptions& options, const std::atomic<bool>& stopping,
                      std::atomic<bool>& answering, std::atomic<std::chrono::steady_clock::rep>& active_at) {
    using Clock = std::chrono::steady_clock;
    const std::chrono::milliseconds io_timeout = options.io_timeout;
    if (!stream.set_receive_timeout(io_timeout) || !stream.set_send_timeout(io_timeout)) return;
    (void)stream.set_no_delay(true);
    // Since when the line being read has been waited for; none while no line is begun.
    std::optional<Clock::time_point> line_since;
    // The idle time-out runs from the last request, not from the last byte: bare newlines keep nothing.
    Clock::time_point idle_since = Clock::now();
    // Sets the local idle clock and the time accept_loop ranks connections by to the same instant.
    // It runs after a reply was sent, not for skipped lines.
    const auto mark_active = [&] {
        idle_since = Clock::now();
        active_at.store(idle_since.time_since_epoch().count());
    };
    // The receive time-out now set on the socket, kept so that it is changed only when the next
    // read needs another one.
    std::chrono::milliseconds wait = io_timeout;
    // Gives the reader its bytes, with none for a failure or a time-out. Each read waits no longer
    // than the nearest limit: with an io_timeout of 30 s, 28 s since the last request and a line
    // begun 3 s ago under a line_timeout of 10 s, that is min(30, 2, 7) = 2 s.
    ui::ControlLineReader reader([&](char* buffer, std::size_t size) -> std::optional<std::size_t> {
        const auto idle_left =
            std::chrono::duration_cast<std::chrono::milliseconds>(idle_since + io_timeout - Clock::now());
        if (idle_left < std::chrono::milliseconds(1)) return std::nullopt;
        std::chrono::milliseconds next = std::min(io_timeout, idle_left);
        if (line_since) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                *line_since + options.line_timeout - Clock::now());
            // A receive time-out of 0 would wait for ever.
            if (left < std::chrono::milliseconds(1)) return std::nullopt;
            next = std::min(next, left);
        }
        if (next != wait) {
            if (!stream.set_receive_timeout(next)) return std::nullopt;
            wait = next;
        }
        auto n = stream.receive(buffer, size);
        if (!n) return std::nullopt;
        if (*n > 0) {
            // The last newline decides whether a line is under way. With none, the line goes on
            // and keeps its first start; with one at the very end, nothing is begun; with bytes
            // after it, those begin a new line now.
            const char* last_lf = static_cast<const char*>(memrchr(buffer, '\n', *n));
            if (!last_lf)
                line_since = line_since.value_or(Clock::now());
            else if (last_lf == buffer + *n - 1)
                line_since.reset();
            else
                line_since = Clock::now();
        }
        return *n;
    });
    const auto close_after_reply = [&] {
        close_gracefully(stream, std::chrono::milliseconds(200), io_timeout);
    };
    std::string line;
    for (;;) {
        // A line begun before the last reply is waited for from now.
        if (line_since) line_since = Clock::now();
        const ui::LineRead read = reader.next(line);
        if (read == ui::LineRead::end || read == ui::LineRead::failed) return;
        if (read == ui::LineRead::too_long) {
            if (send_reply(stream, nullptr, error_outcome(ui::kControlTooLargeText))) close_after_reply();
            return;
        }
        ui::LineVerdict verdict = ui::read_control_line(line);
        if (std::holds_alternative<ui::SkipLine>(verdict)) continue;
        if (std::holds_alternative<ui::CloseConnection>(verdict)) return;
        if (auto* bad = std::get_if<ui::BadLine>(&verdict)) {
            if (send_reply(stream, nullptr, error_outcome(bad->error))) close_after_reply();
            return;
        }
        // The wait for the interface can be long, so the text is given up now, and the parsed
        // value just below, rather than held until the reply.
        line.clear();
        line.shrink_to_fit();
        std::shared_ptr<ui::ReplySlot> slot;
        ui::ControlRequest request = ui::control_request_from_value(std::get<json::Json>(verdict), slot);
        verdict = ui::SkipLine{};
        // Copied out because the request may be moved into the queue, while its id and its cancel
        // flag are still needed if no reply comes.
        const json::Json id = request.id;
        const auto cancelled = request.cancelled;
        bool full = false, answered = false;
        // Set before the request can be queued and cleared after the reply is written: meanwhile
        // accept_loop won't evict this connection, and the destructor grants it time to finish.
        answering.store(true);
        {
            std::lock_guard lock(queue.mutex);
            // Abandoned requests go first, so that they neither take up room in the queue nor keep
            // the next one from being answered here.
            std::erase_if(queue.requests, [](const ui::ControlRequest& r) { return r.abandoned(); });
            if (queue.requests.empty()) {
                std::lock_guard context_lock(context.mutex);
                // Tried only with an empty queue, so a request never overtakes an earlier one.
                // Both mutexes are held during the call, so `answer_here` must lock neither, and
                // when it returns false it must leave the request fit for queuing.
                answered = context.answer_here && context.answer_here(request);
            }
            if (!answered) {
                if (queue.requests.size() >= ui::kMaxControlRequests)
                    full = true;
                else
                    queue.requests.push_back(std::move(request));
            }
        }
        if (full) {
            const bool sent = send_reply(stream, id, error_outcome(ui::kControlQueueFullText));
            answering.store(false);
            if (!sent) return;
            mark_active();
            continue;
        }
        if (!answered) {
            // The queue is already unlocked, so the woken interface isn't held up by this thread.
            // The callback runs under the context's mutex and must not lock it; in return, whoever
            // replaces the callbacks under that mutex knows that none is still running.
            std::lock_guard lock(context.mutex);
            if (context.requests)
                context.requests();
            else if (context.repaint)
                context.repaint();
        }
        auto reply = await_reply(*slot, options.timeout, stopping);
        bool sent = false;
        if (reply) {
            sent = stream.send_all(ui::control_reply_text(*reply)).has_value();
        } else {
            // The queued request shares this flag, which tells the interface that nobody waits for
            // the answer any more.
            cancelled->store(true);
            const auto drawn_at = std::chrono::steady_clock::time_point(
                std::chrono::steady_clock::duration(context.drawn_at.load(std::memory_order_relaxed)));
            // Picks the wording only: a frame 2 s ago means the interface is running but slow, one
            // 8 s ago that it isn't drawing.
            const bool drawing = std::chrono::steady_clock::now() - drawn_at < kRecentFrame;
            sent = send_reply(stream, id,
                              error_outcome(drawing ? ui::kControlUnansweredText : ui::kControlTimeoutText));
        }
        answering.store(false);
        if (!sent) return;
        mark_active();
    }
}

}  // namespace

std::unique_ptr<ControlServer> ControlServer::start(std::uint16_t port, std::shared_ptr<ControlQueue> queue,
                                                    std::shared_ptr<ContextSlot> slot, std::ostream& err,
                                                    ControlServerOptions options) {
    auto listener = platform::TcpListener::bind_loopback(port);
    if (!listener) {
        base::log(kControlLogTarget, base::LogLevel::Error,
                  fmt::format("control server: can't bind 127.0.0.1:{}: {} (another app may own it; pick "
                              "another port)",
                              port, listener.error().message));
        err << fmt::format("Pelto control server failed to bind port {}: {}\n", port,
                           listener.error().message)
            << std::flush;
        return nullptr;
    }
    std::unique_ptr<ControlServer> server(new ControlServer());
    server->listener_ = std::move(*listener);
    server->port_ = server->listener_.port();
    server->queue_ = std::move(queue);
    server->slot_ = std::move(slot);
    // Filled in before the threads start, since accept_loop calls `peer_owner` and dereferences
    // `own_user` unchecked.
    if (!options.peer_owner) options.peer_owner = platform::loopback_peer_uid;
    if (!options.own_user) options.own_user = platform::current_user_id();
    server->options_ = std::move(options);
    // The bound port, so that port 0 tells the client which one it got.
    err << fmt::format("Pelto control server listening on 127.0.0.1:{}\n", server->port_) << std::flush;
    try {
        // The plain pointer stays valid when the unique_ptr is handed to the caller, and the
        // destructor joins the thread before the object goes.
        server->accept_thread_ = std::thread([s = server.get()] {
            platform::set_current_thread_name("brendosta-control");
            s->accept_loop();
        });
        server->refuse_thread_ = std::thread([s = server.get()] {
            platform::set_current_thread_name("brendosta-control-refuse");
            s->refuse_loop();
        });
    } catch (const std::system_error& e) {
        base::log(kControlLogTarget, base::LogLevel::Error,
                  fmt::format("control server thread: {}", e.what()));
        // If the second thread failed to start, the first is already accepting and has to be
        // stopped. The destructor, run by the return, then ends any connection it took in
        // meanwhile.
        server->stopping_.store(true);
        server->listener_.shutdown();
        if (server->accept_thread_.joinable()) server->accept_thread_.join();
        return nullptr;
    }
    return server;
}

void ControlServer::accept_loop() {
    while (!stopping_.load()) {
        auto stream = listener_.accept();
        // The destructor's shutdown of the listener is what ends a blocked accept, so the flag is
        // looked at before the result.
        if (stopping_.load()) return;
        if (!stream) {
            // A failed accept (out of descriptors, a reset) is not the end; do not spin on it.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // Checked before anything else, so that another user's connection takes no slot and gets
        // no reply.
        const std::optional<uid_t> owner = options_.peer_owner(*stream);
        if (!owner || *owner != *options_.own_user) {
            if (owner)
                base::log(
                    kControlLogTarget, base::LogLevel::Warn,
                    fmt::format("control server: refused a connection from another user (uid {})", *owner));
            continue;
        }
        std::lock_guard lock(connections_mutex_);
        // Finished connections are collected here, when the next one arrives. `done` is the last
        // thing their thread sets, so the join hardly waits.
        std::erase_if(connections_, [](const std::shared_ptr<Connection>& c) {
            if (!c->done.load()) return false;
            if (c->thread.joinable()) c->thread.join();
            return true;
        });
        // All slots taken: the connection idle longest (none waits for a reply) is closed to make room, so
        // a fresh client is always served however many sit on their sockets.
        const auto live = std::count_if(connections_.begin(), connections_.end(),
                                        [](const auto& c) { return !c->done.load() && !c->evicted.load(); });
        // Evicted connections don't count although their threads may still be ending. With a limit
        // of 64, the list can hold 65 entries just after an eviction, 64 of them live.
        bool room = static_cast<std::size_t>(live) < ui::kMaxControlConnections;
        if (!room) {
            // Idle: no reply awaited, no request begun since the last (nothing waiting to be read).
            std::vector<Connection*> idle;
            const auto now = std::chrono::steady_clock::now();
            for (const auto& c : connections_) {
                const auto since = std::chrono::steady_clock::time_point(
                    std::chrono::steady_clock::duration(c->active_at.load()));
                if (!c->done.load() && !c->evicted.load() && !c->answering.load() &&
                    now - since >= options_.idle_before_room)
                    idle.push_back(c.get());
            }
            std::sort(idle.begin(), idle.end(),
                      [](Connection* a, Connection* b) { return a->active_at.load() < b->active_at.load(); });
            for (Connection* c : idle) {
                std::lock_guard closing(c->mutex);
                // Bytes waiting to be read are a request the connection hasn't got to yet, so the
                // next longest idle is tried instead.
                if (!c->stream.is_open() || c->stream.probe() == platform::StreamProbe::data) continue;
                c->evicted.store(true);
                // Shut down, not closed: its own thread may be blocked on the descriptor. That
                // thread wakes, returns from serve_connection and closes it itself.
                c->stream.shutdown();
                room = true;
                break;
            }
        }
        if (!room) {
            std::lock_guard refusing(refusals_mutex_);
            if (refusals_.size() < kMaxRefusals) {
                // Handed to the other thread because telling a slow peer could take seconds,
                // during which nobody would be accepted.
                refusals_.push_back(std::move(*stream));
                refusals_waiting_.notify_one();
            }
            continue;
        }
        auto conn = std::make_shared<Connection>();
        conn->stream = std::move(*stream);
        try {
            // The queue and the context are shared with the thread, but `options_` and `stopping_`
            // are pointed to inside the server, so the server can't go before this thread is
            // joined.
            conn->thread = std::thread([c = conn.get(), queue = queue_, slot = slot_, options = &options_,
                                        stopping = &stopping_] {
                platform::set_current_thread_name("brendosta-control-conn");
                serve_connection(c->stream, *queue, *slot, *options, *stopping, c->answering, c->active_at);
                {
                    // Closed under the mutex so that an eviction or the destructor can't shut down
                    // a descriptor that has just been released.
                    std::lock_guard closing(c->mutex);
                    c->stream.close();
                }
                c->done.store(true);
            });
        } catch (const std::system_error& e) {
            base::log(kControlLogTarget, base::LogLevel::Error,
                      fmt::format("control connection thread: {}", e.what()));
            continue;
        }
        connections_.push_back(std::move(conn));
    }
}

// One refusal at a time, each bounded: the peer reads the reason instead of a reset.
void ControlServer::refuse_loop() {
    const std::string reply = ui::control_reply_text(nullptr, error_outcome(ui::kControlTooManyText));
    for (;;) {
        platform::TcpStream stream;
        {
            std::unique_lock lock(refusals_mutex_);
            refusals_waiting_.wait(lock, [&] { return stopping_.load() || !refusals_.empty(); });
            // A stop wins over refusals still waiting; those are dropped without the text.
            if (stopping_.load()) return;
            stream = std::move(refusals_.front());
            refusals_.erase(refusals_.begin());
        }
        // Sent with the mutex released, so accept_loop can go on adding. A peer that stays open
        // and quiet holds up the others for about 100 ms.
        if (stream.set_send_timeout(std::chrono::seconds(1)) && stream.send_all(reply))
            close_gracefully(stream, std::chrono::milliseconds(100), std::chrono::seconds(1));
    }
}

// The accept thread is joined first: after that no connection or refusal can be added, and the
// lists below are final.
ControlServer::~ControlServer() {
    stopping_.store(true);
    listener_.shutdown();
    if (accept_thread_.joinable()) accept_thread_.join();
    {
        // The flag was set without this mutex. Taking it here means that refuse_loop is either
        // already waiting and gets the notice, or has yet to test the flag and sees it; otherwise
        // the notice could fall between its test and its wait, and the join would hang.
        std::lock_guard lock(refusals_mutex_);
        refusals_waiting_.notify_all();
    }
    if (refuse_thread_.joinable()) refuse_thread_.join();
    std::lock_guard lock(connections_mutex_);
    // A reply the interface already gave (app.quit's, for one) still reaches its client.
    const auto grace = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Connections still waiting for the interface see the stop within about one wait slice and
    // send an error reply, so the full 2 s pass only when a write is stuck.
    while (std::chrono::steady_clock::now() < grace &&
           std::any_of(connections_.begin(), connections_.end(), [](const auto& c) {
               std::lock_guard slot(c->mutex);
               return c->answering.load() && c->stream.is_open();
           }))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // All are shut down before any is joined, so that they end side by side. The joins hold no
    // connection's mutex, because each thread needs its own to close its stream.
    for (auto& c : connections_) {
        std::lock_guard closing(c->mutex);
        c->stream.shutdown();
    }
    for (auto& c : connections_)
        if (c->thread.joinable()) c->thread.join();
}

}  // namespace brendosta::app

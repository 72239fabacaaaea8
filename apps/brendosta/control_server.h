#pragma once
// The control server: a TCP listener on 127.0.0.1 whose connections each read one JSON request per line,
// queue it for the interface thread, wait for its answer and write one reply line. It serves no method
// itself. Only connections whose other end belongs to our own user are served: any local user could
// otherwise run commands that write files. Up to 64 connections are served at once, each on a thread of
// its own; one more is told "too many connections" on a thread that only refuses.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "platform/tcp.h"
#include "ui/state/control_request.h"

namespace brendosta::app {

inline constexpr std::string_view kControlLogTarget = "brendosta::control_server";

// Requests from every connection for the interface thread.
struct ControlQueue {
    std::mutex mutex;
    std::vector<ui::ControlRequest> requests;
};

// How a connection wakes the interface thread; empty until the window exists. A queued request wakes it
// through `requests` when set (the interface may answer between frames), else through `repaint`.
// `answer_here`, when set, is offered each request first while nothing is queued: it answers it on the
// connection's thread when it can (the interface idle or presenting, and the request reading only or
// reaching the session alone) and says whether it did; the reply then goes out at once.
// `drawn_at` is when the interface last ran a frame (a steady-clock count; 0 before the first): a request
// that times out while frames go on is slow, not waiting for a hidden window.
struct ContextSlot {
    std::mutex mutex;
    std::function<void()> repaint;
    std::function<void()> requests;
    std::function<bool(ui::ControlRequest&)> answer_here;
    std::atomic<std::chrono::steady_clock::rep> drawn_at{0};
    void frame_drawn() {
        drawn_at.store(std::chrono::steady_clock::now().time_since_epoch().count(),
                       std::memory_order_relaxed);
    }
};

// Frames within this long of a time-out mean the window is drawing.
inline constexpr std::chrono::seconds kRecentFrame{5};

// The interface thread holds the application state except while it waits for events or presents a frame
// it built; meanwhile another thread may take it for a moment (a connection answering a request that
// reads only or reaches the session alone).
class IdleLending {
  public:
    // On the interface thread, which then holds the state.
    IdleLending() : held_(mutex_) {}
    // The interface thread, before its wait or present (true) and after it (false).
    void waiting(bool now) {
        if (now)
            held_.unlock();
        else
            held_.lock();
    }
    // Any other thread: `work`'s answer while the interface thread waits; false at once when it is busy.
    template <class Work>
    bool while_idle(Work&& work) {
        std::unique_lock lock(mutex_, std::try_to_lock);
        return lock.owns_lock() && std::forward<Work>(work)();
    }

  private:
    std::mutex mutex_;
    std::unique_lock<std::mutex> held_;
};

struct ControlServerOptions {
    // Who owns the peer's end; none refuses the connection.
    std::function<std::optional<uid_t>(const platform::TcpStream&)> peer_owner;
    std::optional<uid_t> own_user;                               // none: the process's user
    std::chrono::milliseconds timeout = ui::kControlTimeout;     // for the interface's reply
    std::chrono::milliseconds io_timeout = ui::kControlTimeout;  // for reading and writing the socket
    // From the first byte of a request line to its end: a client sending a byte now and then would
    // otherwise hold a connection for as long as it likes.
    std::chrono::milliseconds line_timeout = std::chrono::seconds(10);
    // With every slot taken, a connection idle this long makes room for a new one; a burst of fresh
    // clients is still told the server is full.
    std::chrono::milliseconds idle_before_room = std::chrono::seconds(1);
};

class ControlServer {
  public:
    // Binds 127.0.0.1:port and starts accepting; none when binding or starting failed (already reported in
    // the log and on `err`).
    static std::unique_ptr<ControlServer> start(std::uint16_t port, std::shared_ptr<ControlQueue> queue,
                                                std::shared_ptr<ContextSlot> slot, std::ostream& err,
                                                ControlServerOptions options = {});
    // Stops accepting, ends every connection and waits for the threads.
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    std::uint16_t port() const { return port_; }

    struct Connection;

  private:
    ControlServer() = default;
    void accept_loop();
    void refuse_loop();

    platform::TcpListener listener_;
    std::uint16_t port_ = 0;
    std::shared_ptr<ControlQueue> queue_;
    std::shared_ptr<ContextSlot> slot_;
    ControlServerOptions options_;
    std::atomic<bool> stopping_{false};
    std::mutex connections_mutex_;
    std::vector<std::shared_ptr<Connection>> connections_;
    std::thread accept_thread_;
    // Connections past the limit, waiting to be told so.
    std::mutex refusals_mutex_;
    std::condition_variable refusals_waiting_;
    std::vector<platform::TcpStream> refusals_;
    std::thread refuse_thread_;
};

}  // namespace brendosta::app

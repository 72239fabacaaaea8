#pragma once
// A connection's writer queue and the byte accounting of what waits in it. The hub thread and the
// connection's reader put frames and close instructions on the queue; only the connection's writer thread
// takes them and writes to the socket. One encoded frame is shared by every connection it goes to and is
// counted once per client address and once for the whole hub within one send batch; each count is given
// back when the last queued copy is written or dropped. The hub thread never waits on a queue: a full
// one answers as over its limit, and the hub drops that connection.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "collab-net/hub_log.h"
#include "collab-net/net_stream.h"
#include "collab-net/wire.h"
#include "platform/ip_address.h"

namespace brendosta::collab_net {

inline constexpr std::uint16_t kCloseNormal = 1000;
inline constexpr std::uint16_t kCloseGoingAway = 1001;
inline constexpr std::uint16_t kClosePolicy = 1008;
inline constexpr std::size_t kMinWriterQueue = 4;

// Bytes counted against one counter, given back when the last holder lets go.
struct ByteCharge {
    Counter counter;
    std::uint64_t bytes = 0;
    ByteCharge(Counter c, std::uint64_t n) : counter(std::move(c)), bytes(n) { counter->fetch_add(n); }
    ByteCharge(const ByteCharge&) = delete;
    ByteCharge& operator=(const ByteCharge&) = delete;
    ~ByteCharge() { counter->fetch_sub(bytes); }
};

// A connection's own count of one queued frame: one per queued copy, so it lives in the item itself.
class OwnCharge {
  public:
    OwnCharge() = default;
    OwnCharge(Counter c, std::uint64_t n) : counter_(std::move(c)), bytes_(n) { counter_->fetch_add(n); }
    OwnCharge(OwnCharge&& o) noexcept : counter_(std::move(o.counter_)), bytes_(o.bytes_) {}
    OwnCharge& operator=(OwnCharge&& o) noexcept {
        if (this != &o) {
            release();
            counter_ = std::move(o.counter_);
            bytes_ = o.bytes_;
        }
        return *this;
    }
    ~OwnCharge() { release(); }

  private:
    void release() {
        if (counter_) counter_->fetch_sub(bytes_);
        counter_.reset();
    }
    Counter counter_;
    std::uint64_t bytes_ = 0;
};

struct QueuedFrame {
    std::shared_ptr<const std::string> bytes;
    OwnCharge own;
    std::shared_ptr<ByteCharge> address;
    std::shared_ptr<ByteCharge> total;
};
struct CloseInstruction {
    std::uint16_t code = kCloseNormal;
    std::string reason;
};
using WriterItem = std::variant<QueuedFrame, CloseInstruction>;

class WriterQueue {
  public:
    explicit WriterQueue(std::size_t capacity);
    WriterQueue(const WriterQueue&) = delete;
    WriterQueue& operator=(const WriterQueue&) = delete;

    enum class Push : std::uint8_t { queued, full, gone };
    // Frames take the queue's places; control items (a refusal and its close) are always taken.
    Push push(WriterItem item, bool control = false);

    // The writer's side: the next item, waiting at most until `deadline` (none: without limit); none when
    // the time passed or every sender is gone and nothing is left.
    std::optional<WriterItem> pop(
        std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);
    bool closed() const;
    // The writer has ended: later pushes answer gone, and what waits is dropped.
    void writer_gone();
    std::size_t size() const;

  private:
    friend class WriterSender;
    void add_sender();
    void drop_sender();

    mutable std::mutex lock_;
    std::condition_variable ready_;
    std::deque<std::pair<WriterItem, bool>> items_;  // an item, and whether it takes a place
    std::size_t frames_ = 0;
    std::size_t capacity_;
    std::size_t senders_ = 0;
    bool writer_gone_ = false;
};

// A sending end: the queue closes for its writer when the last one is gone.
class WriterSender {
  public:
    WriterSender() = default;
    explicit WriterSender(std::shared_ptr<WriterQueue> q);
    WriterSender(const WriterSender& o);
    WriterSender(WriterSender&& o) noexcept = default;
    WriterSender& operator=(const WriterSender& o);
    WriterSender& operator=(WriterSender&& o) noexcept;
    ~WriterSender();
    WriterQueue::Push push(WriterItem item, bool control = false) const;
    const std::shared_ptr<WriterQueue>& queue() const { return queue_; }

  private:
    std::shared_ptr<WriterQueue> queue_;
};

// A connection as the hub holds it: its writer queue with the byte counters and limits that apply to it,
// a way to shut its socket down, and the client's address.
struct ConnectionLink {
    WriterSender writer;
    Counter queued = new_counter();
    Counter address_queued = new_counter();
    Counter total_queued = new_counter();
    std::uint64_t max_per_connection = UINT64_MAX;
    std::uint64_t max_per_address = UINT64_MAX;
    std::uint64_t max_total = UINT64_MAX;
    std::function<void()> shutdown;  // both directions; a failure is ignored
    platform::IpAddress address;
};

// One frame on its way to several connections.
struct SendBatch {
    bool welcome = false;  // a welcome is not held against the address
    std::map<const std::atomic<std::uint64_t>*, std::shared_ptr<ByteCharge>> address;
    std::shared_ptr<ByteCharge> total;
};

enum class PushResult : std::uint8_t { queued, over_limit, hub_full, writer_gone };
PushResult push_frame(const ConnectionLink& link, const std::shared_ptr<const std::string>& frame,
                      SendBatch& batch, bool lift_total);

// `Refused` with the reason, then a close 1008 whose reason is cut to 123 bytes at a character boundary;
// whether the close reached the queue.
bool close_with_reason(const ConnectionLink& link, std::string_view reason, const LogSink& log = {});

// The wire form of a message, or none after the warning line.
std::shared_ptr<const std::string> encode_frame(const ServerMessage& m, const LogSink& log);

}  // namespace brendosta::collab_net

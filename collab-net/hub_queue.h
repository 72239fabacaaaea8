#pragma once
// A connection's writer queue and the byte accounting of what waits in it. The hub thread and the
// connection's reader put frames and close instructions on the queue; only the connection's writer thread
// takes them and writes to the socket. One encoded frame is shared by every connection it goes to and is
// counted once per client address and once for the whole hub within one send batch; each count is given
// back when the last queued copy is written or dropped. A queue counts its own frames' bytes until its
// writer takes them. The hub thread never waits on a queue: a full one answers as over its limit, and
// the hub drops that connection.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "collab-net/hub_log.h"
#include "collab-net/net_stream.h"
#include "collab-net/wire.h"
#include "platform/ip_address.h"

namespace brendosta::collab_net {

inline constexpr std::uint16_t kCloseNormal = 1000;
inline constexpr std::uint16_t kCloseGoingAway = 1001;
inline constexpr std::uint16_t kClosePolicy = 1008;
inline constexpr std::size_t kMinWriterQueue = 4;

enum class PushResult : std::uint8_t { queued, over_limit, hub_full, writer_gone };

// An encoded frame, shared by every writer queue it waits in. A send batch takes a reserve of
// references at once and hands them to the copies it queues, so queuing a copy costs no atomic operation.
class FrameRef {
  public:
    FrameRef() = default;
    explicit FrameRef(std::string bytes);
    FrameRef(const FrameRef& o);
    FrameRef(FrameRef&& o) noexcept : block_(std::exchange(o.block_, nullptr)) {}
    FrameRef& operator=(FrameRef o) noexcept {
        std::swap(block_, o.block_);
        return *this;
    }
    ~FrameRef();

    const std::string& operator*() const { return block_->bytes; }
    const std::string* operator->() const { return &block_->bytes; }
    const std::string* get() const { return block_ ? &block_->bytes : nullptr; }
    explicit operator bool() const { return block_ != nullptr; }

  private:
    friend class SendBatch;
    struct Block {
        std::atomic<std::uint64_t> refs{1};
        std::string bytes;
    };
    Block* block_ = nullptr;
};

class ChargeBlock;
struct ChargeSlot;
struct LogSegment;
class BroadcastLog;
// A queued copy's share of its batch's counts: the hub-wide one and, unless it is a welcome, its client
// address's; or its share of a broadcast entry. Each count is given back when the last copy holding it
// is written or dropped.
class ChargeHold {
  public:
    ChargeHold() = default;
    ChargeHold(ChargeHold&& o) noexcept;
    ChargeHold& operator=(ChargeHold&& o) noexcept;
    ChargeHold(const ChargeHold&) = delete;
    ChargeHold& operator=(const ChargeHold&) = delete;
    ~ChargeHold() { release(); }

  private:
    friend class SendBatch;
    friend class WriterQueue;
    ChargeHold(ChargeBlock* block, ChargeSlot* slot) : block_(block), slot_(slot) {}
    ChargeHold(LogSegment* segment, std::uint32_t entry) : segment_(segment), entry_(entry) {}
    void release();
    ChargeBlock* block_ = nullptr;
    ChargeSlot* slot_ = nullptr;
    LogSegment* segment_ = nullptr;  // a broadcast entry's share instead
    std::uint32_t entry_ = 0;
};

struct QueuedFrame {
    FrameRef bytes;
    ChargeHold charges;
};
struct CloseInstruction {
    std::uint16_t code = kCloseNormal;
    std::string reason;
};
using WriterItem = std::variant<QueuedFrame, CloseInstruction>;

// What the writers of a file's members share with the hub: how far its broadcast log goes, and how many
// of them sleep.
struct LogShared {
    std::atomic<std::uint64_t> tail{0};
    std::atomic<std::uint64_t> bytes{0};  // of every entry so far; the hub's
    std::atomic<std::uint64_t> sleepers{0};
};

// Frames come from one thread at a time (the hub's) and go through a lock-free single-producer ring of
// chained segments; control items may come from any thread and wait under a lock, each behind the frames
// queued before them. A member's queue also reads its file's broadcast log, so a frame for everyone is
// appended once rather than pushed to each member; every item keeps its place among the log's entries.
// The writer alone takes items.
class WriterQueue {
  public:
    explicit WriterQueue(std::size_t capacity);
    WriterQueue(const WriterQueue&) = delete;
    WriterQueue& operator=(const WriterQueue&) = delete;
    ~WriterQueue();

    enum class Push : std::uint8_t { queued, full, gone };
    // Frames take the queue's places and count their bytes as the connection's own; control items (a
    // refusal and its close) are always taken and count nothing.
    Push push(WriterItem item, bool control = false);
    // A frame that doesn't wake the writer: the sender calls `wake` after its last one.
    Push push_quiet(QueuedFrame frame);
    // Wakes a writer waiting for items; after a full fence, which one call may serve for many queues.
    void wake_after_fence();

    // The writer's side: the next item, waiting at most until `deadline` (none: without limit); none when
    // the time passed or every sender is gone and nothing is left. A frame's bytes stop counting as it
    // is taken.
    std::optional<WriterItem> pop(
        std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);
    bool closed() const;
    // The writer has ended: later pushes answer gone, and what waits is dropped.
    void writer_gone();
    std::size_t size() const;
    // The bytes of the frames waiting here.
    std::uint64_t queued_bytes() const;

    // ---- The hub's side of a file's broadcast log.
    // From now on the writer also takes the log's entries, but those that exclude `client`.
    void subscribe(BroadcastLog& log, std::uint32_t client);
    // The writer takes no entry published from now on; a second call does nothing.
    void unsubscribe();
    bool subscribed_to(const BroadcastLog& log) const;
    bool unsubscribed() const { return log_ended_; }
    bool gone() const { return gone_.load(std::memory_order_acquire); }
    // Whether one more frame fits in the queue's places.
    bool has_room() {
        const std::uint64_t sent = tail_.load(std::memory_order_relaxed) + log_sent_frames();
        return sent - taken_seen_ < capacity_ || has_room_now(sent);
    }
    // The places free now, as the writer's progress shows.
    std::uint64_t free_places();
    // The log's entry just published excludes this member (it is counted among what waits here
    // otherwise).
    void skip_broadcast(std::uint64_t bytes) {
        ++log_skipped_frames_;
        log_skipped_bytes_ += bytes;
    }

  private:
    friend class WriterSender;
    friend class BroadcastLog;
    void add_sender();
    void drop_sender();
    std::optional<WriterItem> try_pop();
    QueuedFrame take_frame();
    void advance_head_segment();
    bool has_room_now(std::uint64_t sent);
    // The log's entries meant for this member so far: since it subscribed, before it unsubscribed, but
    // those it was excluded from.
    std::uint64_t log_sent_frames() const {
        if (!subscribed_.load(std::memory_order_relaxed)) return 0;
        const std::uint64_t upto =
            std::min(log_->tail.load(std::memory_order_relaxed), log_end_.load(std::memory_order_relaxed));
        return upto - log_start_frames_ - log_skipped_frames_;
    }
    std::uint64_t log_sent_bytes() const {
        if (!subscribed_.load(std::memory_order_relaxed)) return 0;
        const std::uint64_t upto = std::min(log_->bytes.load(std::memory_order_relaxed),
                                            log_end_bytes_.load(std::memory_order_relaxed));
        return upto - log_start_bytes_ - log_skipped_bytes_;
    }
    // The log entry at `pos` (the writer's position); none when it excludes this member.
    std::optional<QueuedFrame> take_entry(std::uint64_t pos);
    void drop_log_entries();
    // How far the writer may read the log.
    std::uint64_t log_limit() const;

    static constexpr std::size_t kSegment = 32;
    struct Segment {
        std::array<QueuedFrame, kSegment> frames;
        std::array<std::uint64_t, kSegment> bytes{};
        std::array<std::uint64_t, kSegment> log_at{};  // the log's entries published before the frame
        std::atomic<Segment*> next{nullptr};
    };
    struct Control {
        std::uint64_t frames = 0;  // own frames pushed before it
        std::uint64_t log = 0;     // log entries published before it
        WriterItem item;
    };

    // The producer's side; what a broadcast looks at for each member first, in one cache line.
    alignas(64) std::atomic<std::uint64_t> tail_{0};  // frames pushed
    std::uint64_t log_start_frames_ = 0;              // the log's entries and bytes when subscribed
    std::uint64_t log_start_bytes_ = 0;
    std::uint64_t log_skipped_frames_ = 0;
    std::uint64_t log_skipped_bytes_ = 0;
    std::uint64_t taken_seen_ = 0;  // frames the writer took, as last read; read again when full
    const std::size_t capacity_;
    std::atomic<bool> gone_{false};  // written once, read by every push
    bool log_ended_ = false;
    std::atomic<std::uint64_t> pushed_bytes_{0};
    Segment* tail_segment_;
    std::size_t tail_index_ = 0;
    // The writer's side.
    alignas(64) std::atomic<std::uint64_t> head_{0};  // frames taken
    std::atomic<std::uint64_t> taken_bytes_{0};
    Segment* head_segment_;
    std::size_t head_index_ = 0;
    std::atomic<Segment*> spare_{nullptr};  // a used segment handed back to the producer
    std::atomic<bool> waiting_{false};      // the writer sleeps, or is about to
    std::atomic<bool> has_controls_{false};
    std::atomic<std::uint64_t> log_taken_bytes_{0};
    std::atomic<std::uint64_t> log_taken_frames_{0};
    std::atomic<std::uint64_t> log_pos_{0};  // entries passed, this member's or not
    LogSegment* log_segment_ = nullptr;      // holds a reference

    // Set once, under the lock, by the hub.
    std::atomic<bool> subscribed_{false};
    std::shared_ptr<LogShared> log_;
    std::uint32_t log_client_ = 0;
    std::atomic<std::uint64_t> log_end_{UINT64_MAX};
    std::atomic<std::uint64_t> log_end_bytes_{UINT64_MAX};

    mutable std::mutex lock_;
    std::condition_variable ready_;
    std::deque<Control> controls_;  // behind the frames and log entries before each
    std::size_t senders_ = 0;
};

// A file's frames for everyone, appended once by the hub thread and read by each member's writer. An
// entry counts the readers it was meant for; the last one to write or drop it gives back its hub-wide
// count and its bytes. The hub also remembers recent entries' sizes to tell what an address holds.
class BroadcastLog {
  public:
    BroadcastLog();
    BroadcastLog(const BroadcastLog&) = delete;
    BroadcastLog& operator=(const BroadcastLog&) = delete;
    ~BroadcastLog();

    std::uint64_t tail() const { return tail_; }
    // `holders`: the subscribers neither unsubscribed nor excluded by `except` (that one is told with
    // `skip_broadcast`). `total` was raised by `charged` and is lowered by the last holder.
    void publish(FrameRef frame, std::optional<std::uint32_t> except, std::uint64_t holders, Counter total,
                 std::uint64_t charged);
    // Wakes those of `readers` that sleep; after a publish.
    void wake(const std::vector<WriterQueue*>& readers) const;
    // Whether any subscriber sleeps or is about to; after a full fence.
    bool sleeping() const { return shared_->sleepers.load(std::memory_order_acquire) != 0; }
    // The bytes of the remembered entries still waiting for at least one of `readers`.
    std::uint64_t waiting_for_any(const std::vector<const WriterQueue*>& readers) const;
    // Forgets the sizes of entries before `pos`.
    void forget_before(std::uint64_t pos);
    std::size_t remembered() const { return meta_.size(); }
    // The position of the slowest of `readers`; the tail without any.
    std::uint64_t slowest(const std::vector<const WriterQueue*>& readers) const;

  private:
    friend class WriterQueue;
    struct Meta {
        std::uint64_t bytes = 0;
        std::uint32_t except = 0;
        bool has_except = false;
    };
    std::shared_ptr<LogShared> shared_ = std::make_shared<LogShared>();
    LogSegment* segment_;  // the one appended to; holds a reference
    std::uint64_t tail_ = 0;
    std::deque<Meta> meta_;
    std::uint64_t meta_base_ = 0;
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
    Counter address_queued = new_counter();
    Counter total_queued = new_counter();
    std::uint64_t max_per_connection = UINT64_MAX;
    std::uint64_t max_per_address = UINT64_MAX;
    std::uint64_t max_total = UINT64_MAX;
    std::function<void()> shutdown;  // both directions; a failure is ignored
    platform::IpAddress address;
};

// The bytes waiting in a connection's writer queue.
inline std::uint64_t queued_bytes(const ConnectionLink& link) {
    return link.writer.queue() ? link.writer.queue()->queued_bytes() : 0;
}

// One frame on its way to several connections: counted once against the hub-wide total and once per
// client address (a welcome is not held against the address). `addresses` is how many distinct
// addresses to expect; more are taken all the same. The writers it queued for are woken when it ends,
// so their queues must outlive it.
class SendBatch {
  public:
    explicit SendBatch(std::size_t addresses = 4, bool welcome = false);
    SendBatch(const SendBatch&) = delete;
    SendBatch& operator=(const SendBatch&) = delete;
    ~SendBatch();

    bool welcome = false;

  private:
    friend PushResult push_frame(const ConnectionLink& link, const FrameRef& frame, SendBatch& batch,
                                 bool lift_total, std::uint64_t address_extra);
    struct Block {
        ChargeBlock* block = nullptr;
        std::uint64_t handed = 0;  // references given to copies
    };
    FrameRef copy_of(const FrameRef& frame);
    ChargeBlock* current_block();
    void charge_total(const Counter& counter, std::uint64_t bytes);
    ChargeSlot* find_slot(const std::atomic<std::uint64_t>* key) const;
    ChargeSlot* add_slot(const Counter& counter, std::uint64_t bytes);
    ChargeHold hold(ChargeSlot* slot);

    std::size_t expected_;
    FrameRef::Block* frame_ = nullptr;
    std::uint64_t frame_handed_ = 0;
    std::vector<Block> blocks_;                               // the first holds the hub-wide count
    std::vector<std::pair<const void*, ChargeSlot*>> index_;  // open addressing by counter
    unsigned index_bits_ = 0;
    std::size_t slots_ = 0;
    bool total_charged_ = false;
    std::vector<WriterQueue*> pushed_;  // to wake once the batch is done; alive while it is
};

// `address_extra`: what the address holds beyond its own counter (broadcast entries still waiting for it).
PushResult push_frame(const ConnectionLink& link, const FrameRef& frame, SendBatch& batch, bool lift_total,
                      std::uint64_t address_extra = 0);

// `Refused` with the reason, then a close 1008 whose reason is cut to 123 bytes at a character boundary;
// whether the close reached the queue.
bool close_with_reason(const ConnectionLink& link, std::string_view reason, const LogSink& log = {});

// The wire form of a message, or none after the warning line.
FrameRef encode_frame(const ServerMessage& m, const LogSink& log);

}  // namespace brendosta::collab_net

/*
 * Carries encoded frames from the hub to the connections' writers and keeps count of the bytes
 * still waiting. A frame reaches a writer either as a copy in its own queue, through push_frame
 * and a SendBatch, or from a broadcast log that subscribed queues read at their own pace. Frames
 * and controls remember how far the log had come when they were queued, and the writer merges the
 * two sources by that. Each queued copy carries a hold, and the last hold on a charge takes its
 * bytes off the counters. Queuing and waking are separate steps: a batch wakes its writers when it
 * ends, a log when wake is called after publish.
 */
#include "collab-net/hub_queue.h"

#include <bit>

#include <fmt/format.h>

#include "collab-net/ws_frames.h"

namespace brendosta::collab_net {

namespace {

// A WebSocket control frame holds at most 125 bytes, and the close code takes two of them.
constexpr std::size_t kMaxCloseReason = 123;
// References a send batch holds back for the copies it queues; far more than it can ever hand out.
constexpr std::uint64_t kReserve = std::uint64_t{1} << 40;

// Stops at UINT64_MAX, since a sum that wrapped round would be small and pass a limit check.
std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

}  // namespace

// One client address's count of a batch's frame.
struct ChargeSlot {
    // The address's counter, by which the batch's index finds the slot.
    const void* key = nullptr;
    Counter counter;
    std::uint64_t bytes = 0;
    // Copies not yet given back, plus the batch's reserve while it lives; whoever brings it to
    // zero takes bytes off counter.
    std::atomic<std::uint64_t> holders{0};
    std::uint64_t handed = 0;  // the hub thread's: references given to copies
    std::size_t block = 0;     // its block's place in the batch
};

// The counts of one send batch: the hub-wide one (in the batch's first block) and a run of address
// slots. Later blocks keep the first alive, so the hub-wide count lasts until the last copy is gone.
class ChargeBlock {
  public:
    explicit ChargeBlock(std::size_t capacity)
        : slots(std::make_unique<ChargeSlot[]>(capacity)), capacity(capacity) {}
    // Runs when the last hold on the block is gone. Only a batch's first block has total set, so
    // the hub-wide bytes are given back once.
    ~ChargeBlock() {
        if (total) total->fetch_sub(total_bytes);
    }
    std::atomic<std::uint64_t> refs{kReserve};
    std::unique_ptr<ChargeSlot[]> slots;
    std::size_t capacity = 0;
    std::size_t used = 0;
    Counter total;
    std::uint64_t total_bytes = 0;
    ChargeHold first;
};

constexpr std::size_t kLogSegment = 64;

// One frame of a file's broadcast log.
struct LogEntry {
    FrameRef frame;
    std::uint64_t bytes = 0;
    // The client that must not get the frame; it counts only with has_except, since 0 is stored
    // otherwise.
    std::uint32_t except = 0;
    bool has_except = false;
    // Readers not yet done with the entry, including those that have not reached it.
    std::atomic<std::uint64_t> holders{0};
    Counter total;
    std::uint64_t charged = 0;
};

// A run of entries. It is held by the log while appended to, by the one before it, by every reader
// placed in it and by every entry in it that still has holders.
struct LogSegment {
    explicit LogSegment(std::uint64_t base) : base(base) {}
    std::atomic<std::uint64_t> refs{1};
    std::atomic<LogSegment*> next{nullptr};
    // The log position of entries[0]: with base 128, position 130 is entries[2].
    const std::uint64_t base;
    std::array<LogEntry, kLogSegment> entries;
};

namespace {

void segment_ref(LogSegment* s) {
    s->refs.fetch_add(1, std::memory_order_relaxed);
}

// A deleted segment passes on the reference its link held on the next one. The loop does this
// without recursion, so a long chain can't exhaust the stack.
void segment_unref(LogSegment* s) {
    while (s != nullptr && s->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete std::exchange(s, s->next.load(std::memory_order_acquire));
}

// The last holder of an entry gives back its count and its bytes.
void release_entry(LogSegment* s, std::uint32_t i) {
    LogEntry& e = s->entries[i];
    if (e.holders.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    e.total->fetch_sub(e.charged);
    e.total.reset();
    e.frame = FrameRef();
    // Comes last, because the entry lives inside the segment this may delete.
    segment_unref(s);
}

}  // namespace

FrameRef::FrameRef(std::string bytes) : block_(new Block()) {
    block_->bytes = std::move(bytes);
}

FrameRef::FrameRef(const FrameRef& o) : block_(o.block_) {
    if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
}

// The acq_rel order makes the other holders' use of the bytes end before the last one deletes
// them.
FrameRef::~FrameRef() {
    if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
}

// Clears the source's pointers so that one reference is not given back twice; entry_ has a meaning
// only beside a segment_.
ChargeHold::ChargeHold(ChargeHold&& o) noexcept
    : block_(std::exchange(o.block_, nullptr)),
      slot_(std::exchange(o.slot_, nullptr)),
      segment_(std::exchange(o.segment_, nullptr)),
      entry_(o.entry_) {}

ChargeHold& ChargeHold::operator=(ChargeHold&& o) noexcept {
    if (this != &o) {
        release();
        block_ = std::exchange(o.block_, nullptr);
        slot_ = std::exchange(o.slot_, nullptr);
        segment_ = std::exchange(o.segment_, nullptr);
        entry_ = o.entry_;
    }
    return *this;
}

// Gives back what the hold stands for, a log entry or a batch's slot and block, and leaves it
// empty, so a second call does nothing. The slot goes before the block, which owns the slot's
// memory.
void ChargeHold::release() {
    if (segment_) release_entry(std::exchange(segment_, nullptr), entry_);
    if (slot_ && slot_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        slot_->counter->fetch_sub(slot_->bytes);
    if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
    slot_ = nullptr;
    block_ = nullptr;
}

// At least one address: a first block of capacity 0 would stay at 0 when doubled, and the index
// needs two places or more.
SendBatch::SendBatch(std::size_t addresses, bool welcome)
    : welcome(welcome), expected_(std::max<std::size_t>(addresses, 1)) {}

SendBatch::~SendBatch() {
    // One fence for every queue the batch reached, then each waiting writer is woken.
    if (!pushed_.empty()) std::atomic_thread_fence(std::memory_order_seq_cst);
    for (WriterQueue* q : pushed_)
        q->wake_after_fence();
    // The references not handed out go back: address slots first, since they live in their blocks.
    for (Block& b : blocks_) {
        for (std::size_t i = 0; i < b.block->used; ++i) {
            ChargeSlot& slot = b.block->slots[i];
            // With 3 references handed out, kReserve less 3 goes back. The old value equals that
            // amount just when all 3 have returned already, and then the batch does the last
            // holder's work.
            const std::uint64_t unused = kReserve - slot.handed;
            if (slot.holders.fetch_sub(unused, std::memory_order_acq_rel) == unused)
                slot.counter->fetch_sub(slot.bytes);
        }
    }
    for (auto b = blocks_.rbegin(); b != blocks_.rend(); ++b) {
        const std::uint64_t unused = kReserve - b->handed;
        if (b->block->refs.fetch_sub(unused, std::memory_order_acq_rel) == unused) delete b->block;
    }
    if (frame_) {
        const std::uint64_t unused = kReserve - frame_handed_;
        if (frame_->refs.fetch_sub(unused, std::memory_order_acq_rel) == unused) delete frame_;
    }
}

// Hands out references from one reserve taken up front, which costs a single atomic addition
// instead of one per copy. The first non-empty frame becomes the batch's own; a different one is
// copied the ordinary way.
FrameRef SendBatch::copy_of(const FrameRef& frame) {
    if (frame_ == nullptr && frame.block_ != nullptr) {
        frame_ = frame.block_;
        frame_->refs.fetch_add(kReserve, std::memory_order_relaxed);
    }
    if (frame.block_ != frame_) return frame;
    ++frame_handed_;
    FrameRef copy;
    copy.block_ = frame_;
    return copy;
}

// Gives a block with a free slot, adding one of double size when the last is full: for 4 expected
// addresses 4, then 8, then 16. Existing blocks are not resized, because the index and the queued
// holds point into them.
ChargeBlock* SendBatch::current_block() {
    if (blocks_.empty() || blocks_.back().block->used == blocks_.back().block->capacity) {
        const std::size_t capacity = blocks_.empty() ? expected_ : 2 * blocks_.back().block->capacity;
        auto* block = new ChargeBlock(capacity);
        if (!blocks_.empty()) {
            // The new block's hold on the first one comes out of the first one's reserve, so it
            // counts as handed out.
            ++blocks_.front().handed;
            block->first = ChargeHold(blocks_.front().block, nullptr);
        }
        blocks_.push_back(Block{block, 0});
    }
    return blocks_.back().block;
}

void SendBatch::charge_total(const Counter& counter, std::uint64_t bytes) {
    // A welcome adds no address slots, so the first block may not exist yet.
    if (blocks_.empty()) current_block();
    ChargeBlock* first = blocks_.front().block;
    counter->fetch_add(bytes);
    first->total = counter;
    first->total_bytes = bytes;
    total_charged_ = true;
}

namespace {

// The top bits of the product choose a place among 2 to the power of bits. With bits at 0 the
// shift would be by 64, which is undefined; the index starts at two places or more, so that can't
// arise.
std::size_t index_place(const void* key, unsigned bits) {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >>
                                    (64 - bits));
}

}  // namespace

// Probes place after place from the key's own. An empty place ends the search, and one exists
// because add_slot keeps the table at most half full.
ChargeSlot* SendBatch::find_slot(const std::atomic<std::uint64_t>* key) const {
    if (index_.empty()) return nullptr;
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = index_place(key, index_bits_);; i = (i + 1) & mask) {
        if (index_[i].first == key) return index_[i].second;
        if (index_[i].first == nullptr) return nullptr;
    }
}

// Charges an address once for the frame, however many of its connections get a copy. The caller
// looks with find_slot first; a second slot for the same counter would charge it twice.
ChargeSlot* SendBatch::add_slot(const Counter& counter, std::uint64_t bytes) {
    ChargeBlock* block = current_block();
    ChargeSlot& slot = block->slots[block->used++];
    slot.key = counter.get();
    slot.counter = counter;
    slot.bytes = bytes;
    slot.holders.store(kReserve, std::memory_order_relaxed);
    slot.block = blocks_.size() - 1;
    counter->fetch_add(bytes);

    // Kept at most half full.
    if (2 * (slots_ + 1) > index_.size()) {
        // For 4 expected addresses the table starts with 8 places, and the fifth address makes it
        // 16. Keys are then placed anew, since their place depends on the size, which stays a
        // power of two for the mask.
        const std::size_t size = std::bit_ceil(std::max<std::size_t>(2 * expected_, 2 * index_.size()));
        std::vector<std::pair<const void*, ChargeSlot*>> old(size, {nullptr, nullptr});
        old.swap(index_);
        index_bits_ = static_cast<unsigned>(std::countr_zero(size));
        slots_ = 0;
        for (const auto& [key, s] : old)
            if (key != nullptr) {
                const std::size_t mask = index_.size() - 1;
                std::size_t i = index_place(key, index_bits_);
                while (index_[i].first != nullptr)
                    i = (i + 1) & mask;
                index_[i] = {key, s};
                ++slots_;
            }
    }
    const std::size_t mask = index_.size() - 1;
    std::size_t i = index_place(slot.key, index_bits_);
    while (index_[i].first != nullptr)
        i = (i + 1) & mask;
    index_[i] = {slot.key, &slot};
    ++slots_;
    return &slot;
}

// Without a slot, as in a welcome, the hold still keeps the first block and so the hub-wide count.
// The handed counts must rise with each hold, because the destructor works out from them what to
// give back.
ChargeHold SendBatch::hold(ChargeSlot* slot) {
    if (blocks_.empty()) current_block();
    Block& b = blocks_[slot ? slot->block : 0];
    ++b.handed;
    if (slot) ++slot->handed;
    return ChargeHold(b.block, slot);
}

WriterQueue::WriterQueue(std::size_t capacity)
    : capacity_(std::max(capacity, kMinWriterQueue)),
      tail_segment_(new Segment),
      head_segment_(tail_segment_) {}

WriterQueue::~WriterQueue() {
    // Comes before the segment's reference is given back, since taking the entries walks on from
    // log_segment_.
    drop_log_entries();
    segment_unref(log_segment_);
    for (Segment* s = head_segment_; s != nullptr;)
        delete std::exchange(s, s->next.load(std::memory_order_relaxed));
    delete spare_.load(std::memory_order_relaxed);
}

// Adds a frame without waking the writer, which is left to the caller. Only one producer thread
// may call it: the tail segment and its index change without a lock. A refused frame is dropped
// with the parameter, which gives back its hold.
WriterQueue::Push WriterQueue::push_quiet(QueuedFrame frame) {
    if (gone_.load(std::memory_order_acquire)) return Push::gone;
    if (!has_room()) return Push::full;
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    if (tail_index_ == kSegment) {
        // Uses a segment the writer has emptied, if there is one, before allocating.
        Segment* next = spare_.exchange(nullptr, std::memory_order_acquire);
        if (next == nullptr) next = new Segment;
        next->next.store(nullptr, std::memory_order_relaxed);
        tail_segment_->next.store(next, std::memory_order_release);
        tail_segment_ = next;
        tail_index_ = 0;
    }
    const std::uint64_t bytes = frame.bytes ? frame.bytes->size() : 0;
    tail_segment_->frames[tail_index_] = std::move(frame);
    tail_segment_->bytes[tail_index_] = bytes;
    // With the log's tail at 7, the writer takes the entries up to 6 before this frame and entry 7
    // after it.
    tail_segment_->log_at[tail_index_] =
        subscribed_.load(std::memory_order_relaxed) ? log_->tail.load(std::memory_order_relaxed) : 0;
    ++tail_index_;
    pushed_bytes_.store(pushed_bytes_.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
    // Stored last, with release: a writer that sees the new tail also sees the frame, its size and
    // the link to its segment.
    tail_.store(tail + 1, std::memory_order_release);
    return Push::queued;
}

// The caller must have run a sequentially consistent fence since its push. With the writer's
// announcement in pop, either the flag is seen here or the writer sees the frame before it sleeps.
void WriterQueue::wake_after_fence() {
    if (!waiting_.load(std::memory_order_relaxed)) return;
    // Taken so that the writer is either still looking or already waiting, not in between.
    std::lock_guard guard(lock_);
    ready_.notify_one();
}

// Ordinary frames take the path without a lock. Controls and other items go to a locked list,
// which capacity does not limit, and remember how far the queue and the log had come.
WriterQueue::Push WriterQueue::push(WriterItem item, bool control) {
    if (auto* frame = std::get_if<QueuedFrame>(&item); frame != nullptr && !control) {
        const Push pushed = push_quiet(std::move(*frame));
        if (pushed == Push::queued) {
            std::atomic_thread_fence(std::memory_order_seq_cst);
            wake_after_fence();
        }
        return pushed;
    }
    {
        std::lock_guard guard(lock_);
        // Checked under the lock that writer_gone holds while it empties the list, so no control
        // is added after that.
        if (gone_.load(std::memory_order_relaxed)) return Push::gone;
        const std::uint64_t log_at =
            subscribed_.load(std::memory_order_acquire) ? log_->tail.load(std::memory_order_acquire) : 0;
        controls_.push_back(Control{tail_.load(std::memory_order_acquire), log_at, std::move(item)});
        has_controls_.store(true, std::memory_order_release);
    }
    ready_.notify_one();
    return Push::queued;
}

// With the segment used up, a frame must be waiting: only then is the next segment sure to be
// linked.
void WriterQueue::advance_head_segment() {
    if (head_index_ != kSegment) return;
    Segment* used = head_segment_;
    head_segment_ = used->next.load(std::memory_order_acquire);
    head_index_ = 0;
    // At most one spare is kept, and the one it displaces is deleted.
    delete spare_.exchange(used, std::memory_order_acq_rel);
}

QueuedFrame WriterQueue::take_frame() {
    advance_head_segment();
    QueuedFrame frame = std::move(head_segment_->frames[head_index_]);
    const std::uint64_t bytes = head_segment_->bytes[head_index_];
    ++head_index_;
    taken_bytes_.store(taken_bytes_.load(std::memory_order_relaxed) + bytes, std::memory_order_release);
    // Moved on last, so that the producer counts the place as free only once the frame is out.
    head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    return frame;
}

std::uint64_t WriterQueue::log_limit() const {
    // The tail first: an end set before entries it shows is seen with them.
    const std::uint64_t tail = log_->tail.load(std::memory_order_acquire);
    return std::min(tail, log_end_.load(std::memory_order_acquire));
}

// Moves the reader past entry pos and takes over its share of the holders. An entry that excepts
// this client gives none and no share is returned for it, so publish must be given a count without
// that client.
std::optional<QueuedFrame> WriterQueue::take_entry(std::uint64_t pos) {
    if (pos - log_segment_->base == kLogSegment) {
        // The entry exists, so the segment after this one is linked.
        LogSegment* next = log_segment_->next.load(std::memory_order_acquire);
        segment_ref(next);
        segment_unref(std::exchange(log_segment_, next));
    }
    const auto i = static_cast<std::uint32_t>(pos - log_segment_->base);
    LogEntry& e = log_segment_->entries[i];
    log_pos_.store(pos + 1, std::memory_order_release);
    if (e.has_except && e.except == log_client_) return std::nullopt;
    log_taken_bytes_.store(log_taken_bytes_.load(std::memory_order_relaxed) + e.bytes,
                           std::memory_order_release);
    log_taken_frames_.store(log_taken_frames_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    // Nothing is added to holders here: publish counted this reader in advance.
    return QueuedFrame{e.frame, ChargeHold(log_segment_, i)};
}

void WriterQueue::drop_log_entries() {
    if (!subscribed_.load(std::memory_order_acquire)) return;
    const std::uint64_t limit = log_limit();
    // Each entry taken is dropped at once, which gives back this reader's share.
    for (std::uint64_t pos = log_pos_.load(std::memory_order_relaxed); pos < limit; ++pos)
        (void)take_entry(pos);
}

std::optional<WriterItem> WriterQueue::try_pop() {
    // Every item waits for the frames and log entries queued before it; what is left is the log's next.
    for (;;) {
        const std::uint64_t head = head_.load(std::memory_order_relaxed);
        const bool subscribed = subscribed_.load(std::memory_order_acquire);
        const std::uint64_t pos = subscribed ? log_pos_.load(std::memory_order_relaxed) : 0;
        const std::uint64_t end = subscribed ? log_end_.load(std::memory_order_acquire) : 0;
        // The log's reach before the queue's tail: every own frame pushed before an entry seen here is
        // then seen too, so no entry is taken ahead of such a frame.
        const std::uint64_t limit = subscribed ? log_limit() : 0;
        if (has_controls_.load(std::memory_order_acquire)) {
            std::lock_guard guard(lock_);
            // A control queued at frame 5 and log position 12 waits until 5 frames are out and the
            // reader stands at 12. After an unsubscribe, the smaller of log and end keeps it from
            // waiting for entries this queue won't take.
            if (!controls_.empty() && controls_.front().frames <= head &&
                pos >= std::min(controls_.front().log, end)) {
                WriterItem item = std::move(controls_.front().item);
                controls_.pop_front();
                has_controls_.store(!controls_.empty(), std::memory_order_relaxed);
                return item;
            }
        }
        if (head != tail_.load(std::memory_order_acquire)) {
            advance_head_segment();
            if (pos >= std::min(head_segment_->log_at[head_index_], end)) return WriterItem(take_frame());
        }
        if (!subscribed || pos >= limit) return std::nullopt;
        // An entry that excepts this client yields nothing, and the loop looks again from the next
        // position.
        if (auto frame = take_entry(pos)) return WriterItem(std::move(*frame));
    }
}

// Waits for the next item. None means that the deadline passed, or that no sender is left and
// nothing was waiting.
std::optional<WriterItem> WriterQueue::pop(std::optional<std::chrono::steady_clock::time_point> deadline) {
    for (;;) {
        if (auto item = try_pop()) return item;
        std::unique_lock guard(lock_);
        // Announced before looking again: a producer either sees it or its frame is seen here.
        waiting_.store(true, std::memory_order_seq_cst);
        const bool subscribed = subscribed_.load(std::memory_order_acquire);
        // Raised before the log's tail is read below, so that BroadcastLog::wake can skip its
        // readers at zero without missing this one.
        if (subscribed) log_->sleepers.fetch_add(1, std::memory_order_seq_cst);
        const auto awake = [&] {
            waiting_.store(false, std::memory_order_relaxed);
            if (subscribed) log_->sleepers.fetch_sub(1, std::memory_order_relaxed);
        };
        if (!controls_.empty() ||
            head_.load(std::memory_order_relaxed) != tail_.load(std::memory_order_seq_cst) ||
            (subscribed &&
             log_pos_.load(std::memory_order_relaxed) < std::min(log_->tail.load(std::memory_order_seq_cst),
                                                                 log_end_.load(std::memory_order_seq_cst)))) {
            awake();
            // Leaving this pass releases the lock, which try_pop may need to take itself.
            continue;
        }
        // Reached only when nothing was found to take, so items queued before the last sender left
        // are still delivered.
        if (senders_ == 0 || (deadline && *deadline <= std::chrono::steady_clock::now())) {
            awake();
            return std::nullopt;
        }
        bool timed_out = false;
        if (deadline) {
            timed_out = ready_.wait_until(guard, *deadline) == std::cv_status::timeout;
        } else {
            ready_.wait(guard);
        }
        awake();
        if (timed_out) {
            guard.unlock();
            // One last look, since an item may have come in as the time ran out.
            return try_pop();
        }
    }
}

// Tells the end of the queue from a passed deadline, which pop answers alike: no senders, and
// nothing left in the controls, the frames or the log.
bool WriterQueue::closed() const {
    std::lock_guard guard(lock_);
    return senders_ == 0 && controls_.empty() &&
           head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire) &&
           (!subscribed_.load(std::memory_order_acquire) ||
            log_pos_.load(std::memory_order_acquire) >= log_limit());
}

// Belongs to the consuming side, since it takes frames as the writer does. The controls are
// swapped out under the lock and destroyed after it is released, when the function returns.
void WriterQueue::writer_gone() {
    std::deque<Control> dropped;
    {
        std::lock_guard guard(lock_);
        gone_.store(true, std::memory_order_seq_cst);
        dropped.swap(controls_);
        has_controls_.store(false, std::memory_order_relaxed);
    }
    // The frames' counts are given back here, outside the lock. One pushed meanwhile stays until the
    // queue goes.
    const std::uint64_t tail = tail_.load(std::memory_order_acquire);
    while (head_.load(std::memory_order_relaxed) != tail)
        (void)take_frame();
    drop_log_entries();
}

std::size_t WriterQueue::size() const {
    std::lock_guard guard(lock_);
    // Read before the sent counts: in the other order a frame pushed and taken in between could
    // make the unsigned difference wrap.
    const std::uint64_t taken =
        head_.load(std::memory_order_acquire) + log_taken_frames_.load(std::memory_order_acquire);
    const std::uint64_t sent = tail_.load(std::memory_order_acquire) + log_sent_frames();
    return controls_.size() + static_cast<std::size_t>(sent - taken);
}

std::uint64_t WriterQueue::queued_bytes() const {
    // Taken first: what was taken was pushed before, so the difference never goes below zero.
    const std::uint64_t taken =
        taken_bytes_.load(std::memory_order_acquire) + log_taken_bytes_.load(std::memory_order_acquire);
    const std::uint64_t pushed = pushed_bytes_.load(std::memory_order_acquire) + log_sent_bytes();
    return pushed >= taken ? pushed - taken : 0;
}

// With capacity 100, 250 sent and 180 taken, 70 are waiting and 30 places are free. A queue at or
// past its capacity gives 0 instead of wrapping.
std::uint64_t WriterQueue::free_places() {
    const std::uint64_t sent = tail_.load(std::memory_order_relaxed) + log_sent_frames();
    (void)has_room_now(sent);
    return sent - taken_seen_ < capacity_ ? capacity_ - (sent - taken_seen_) : 0;
}

bool WriterQueue::has_room_now(std::uint64_t sent) {
    // The taken counts only grow, so a kept taken_seen_ may understate the room but not overstate
    // it.
    taken_seen_ = head_.load(std::memory_order_acquire) + log_taken_frames_.load(std::memory_order_acquire);
    return sent - taken_seen_ < capacity_;
}

// A queue follows one log, once: a second call does nothing, even after unsubscribe. Reading
// starts at the log's tail, so earlier entries are not seen. If the current segment is full just
// then, take_entry steps to the next one at the first read.
void WriterQueue::subscribe(BroadcastLog& log, std::uint32_t client) {
    {
        std::lock_guard guard(lock_);
        if (subscribed_.load(std::memory_order_relaxed)) return;
        log_ = log.shared_;
        log_client_ = client;
        log_segment_ = log.segment_;
        segment_ref(log_segment_);
        log_pos_.store(log.tail_, std::memory_order_relaxed);
        log_start_frames_ = log.tail_;
        log_start_bytes_ = log.shared_->bytes.load(std::memory_order_relaxed);
        // Set last, with release: the writer reads the log's fields only after it has seen this
        // flag.
        subscribed_.store(true, std::memory_order_release);
    }
    // A writer asleep since before counts itself among the log's sleepers once it looks again.
    ready_.notify_one();
}

// Ends the reading at the log's present tail. Entries before it are still taken and later ones are
// not, so publish must no longer count this queue among the holders.
void WriterQueue::unsubscribe() {
    if (!subscribed_.load(std::memory_order_relaxed) || log_ended_) return;
    log_ended_ = true;
    log_end_bytes_.store(log_->bytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
    log_end_.store(log_->tail.load(std::memory_order_relaxed), std::memory_order_release);
}

// Stays true after unsubscribe, so entries the queue has still to take keep counting.
bool WriterQueue::subscribed_to(const BroadcastLog& log) const {
    return subscribed_.load(std::memory_order_relaxed) && log_ == log.shared_;
}

BroadcastLog::BroadcastLog() : segment_(new LogSegment(0)) {}

BroadcastLog::~BroadcastLog() {
    segment_unref(segment_);
}

// The count of holders must match the readers that will take the entry, since the last of them
// gives back the bytes and the segment's reference. Nothing is added to total here although
// charged is taken off it in the end, so the caller must have added it.
void BroadcastLog::publish(FrameRef frame, std::optional<std::uint32_t> except, std::uint64_t holders,
                           Counter total, std::uint64_t charged) {
    if (tail_ - segment_->base == kLogSegment) {
        auto* next = new LogSegment(tail_);  // the log's reference
        segment_ref(next);                   // the link's
        segment_->next.store(next, std::memory_order_release);
        segment_unref(std::exchange(segment_, next));
    }
    LogEntry& e = segment_->entries[tail_ - segment_->base];
    // Read before the frame is moved away.
    e.bytes = frame ? frame->size() : 0;
    e.frame = std::move(frame);
    e.except = except.value_or(0);
    e.has_except = except.has_value();
    e.total = std::move(total);
    e.charged = charged;
    e.holders.store(holders, std::memory_order_relaxed);
    segment_ref(segment_);  // the entry's, given back by its last holder
    // A record apart from the entries, whose segments may be gone by the time waiting_for_any adds
    // up the sizes.
    meta_.push_back(Meta{e.bytes, e.except, e.has_except});
    shared_->bytes.store(shared_->bytes.load(std::memory_order_relaxed) + e.bytes, std::memory_order_relaxed);
    // Makes the entry visible to writers, so it follows the filling of the entry and the linking
    // of its segment.
    shared_->tail.store(++tail_, std::memory_order_release);
}

void BroadcastLog::wake(const std::vector<WriterQueue*>& readers) const {
    // One fence for all: a writer that goes to sleep later sees the entries.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (shared_->sleepers.load(std::memory_order_acquire) == 0) return;
    for (WriterQueue* q : readers)
        q->wake_after_fence();
}

// The lowest position among the log's readers, or the tail when there are none.
std::uint64_t BroadcastLog::slowest(const std::vector<const WriterQueue*>& readers) const {
    std::uint64_t pos = tail_;
    for (const WriterQueue* q : readers)
        if (q->subscribed_to(*this)) pos = std::min(pos, q->log_pos_.load(std::memory_order_acquire));
    return pos;
}

// Counts an entry once if at least one reader has still to take it: with entries of 10, 20 and 30
// bytes and readers at positions 1 and 2, the answer is 50.
std::uint64_t BroadcastLog::waiting_for_any(const std::vector<const WriterQueue*>& readers) const {
    struct Reader {
        std::uint64_t pos;
        std::uint64_t end;
        std::uint32_t client;
    };
    std::vector<Reader> mine;
    for (const WriterQueue* q : readers)
        if (q->subscribed_to(*this))
            mine.push_back(Reader{q->log_pos_.load(std::memory_order_acquire),
                                  q->log_end_.load(std::memory_order_relaxed), q->log_client_});
    std::uint64_t from = tail_;
    for (const Reader& r : mine)
        from = std::min(from, r.pos);
    std::uint64_t bytes = 0;
    // Starting no earlier than meta_base_ keeps the subtraction below from wrapping for records
    // already forgotten.
    for (std::uint64_t i = std::max(from, meta_base_); i < tail_; ++i) {
        const Meta& m = meta_[static_cast<std::size_t>(i - meta_base_)];
        for (const Reader& r : mine)
            if (r.pos <= i && i < r.end && !(m.has_except && m.except == r.client)) {
                bytes += m.bytes;
                break;
            }
    }
    return bytes;
}

// The record and meta_base_ move together, so meta_[i - meta_base_] goes on describing entry i.
void BroadcastLog::forget_before(std::uint64_t pos) {
    while (meta_base_ < pos && !meta_.empty()) {
        meta_.pop_front();
        ++meta_base_;
    }
}

void WriterQueue::add_sender() {
    std::lock_guard guard(lock_);
    ++senders_;
}

void WriterQueue::drop_sender() {
    bool last = false;
    {
        std::lock_guard guard(lock_);
        // Counted down under the lock, so a writer can't check senders_ and then sleep through the
        // last one's notice.
        last = --senders_ == 0;
    }
    if (last) ready_.notify_all();
}

WriterSender::WriterSender(std::shared_ptr<WriterQueue> q) : queue_(std::move(q)) {
    if (queue_) queue_->add_sender();
}
WriterSender::WriterSender(const WriterSender& o) : queue_(o.queue_) {
    if (queue_) queue_->add_sender();
}
WriterSender& WriterSender::operator=(const WriterSender& o) {
    // The temporary registers before the old sender is dropped, so assigning from a sender of the
    // same queue can't bring the count to zero in between.
    if (this != &o) *this = WriterSender(o);
    return *this;
}
WriterSender& WriterSender::operator=(WriterSender&& o) noexcept {
    if (this != &o) {
        if (queue_) queue_->drop_sender();
        // The registration moves with the pointer: o is left empty and has nothing to drop.
        queue_ = std::move(o.queue_);
    }
    return *this;
}
WriterSender::~WriterSender() {
    if (queue_) queue_->drop_sender();
}
WriterQueue::Push WriterSender::push(WriterItem item, bool control) const {
    if (!queue_) return WriterQueue::Push::gone;
    return queue_->push(std::move(item), control);
}

// Checks the limits, charges the counters and queues one copy, without waking the writer. A batch
// serves one frame, since its charges are made once at that frame's size, and the frame must not
// be empty. The queues must outlive the batch, which keeps plain pointers to them.
PushResult push_frame(const ConnectionLink& link, const FrameRef& frame, SendBatch& batch, bool lift_total,
                      std::uint64_t address_extra) {
    const std::uint64_t n = frame->size();
    const std::uint64_t own = queued_bytes(link);
    // An empty queue takes a frame of any size. With a limit of 100, a frame of 50 is refused
    // behind 60 waiting bytes, but one of 500 passes when nothing waits.
    if (own > 0 && sat_add(own, n) > link.max_per_connection) return PushResult::over_limit;
    ChargeSlot* slot = nullptr;
    if (!batch.welcome) {
        slot = batch.find_slot(link.address_queued.get());
        if (slot == nullptr) {
            // address_extra weighs in the check but is not charged.
            const std::uint64_t held = sat_add(link.address_queued->load(), address_extra);
            if (held > 0 && sat_add(held, n) > link.max_per_address) return PushResult::over_limit;
            slot = batch.add_slot(link.address_queued, n);
        }
    }
    if (!batch.total_charged_) {
        // lift_total skips the check, not the charge. On a refusal, a slot added above has no
        // copies yet, and the batch's destructor takes its bytes off again.
        if (!lift_total && sat_add(link.total_queued->load(), n) > link.max_total)
            return PushResult::hub_full;
        batch.charge_total(link.total_queued, n);
    }
    WriterQueue* queue = link.writer.queue().get();
    if (queue == nullptr) return PushResult::writer_gone;
    // If the queue refuses, the copy and its hold are dropped with the frame, while the charges
    // stay for the batch's other copies.
    switch (queue->push_quiet(QueuedFrame{batch.copy_of(frame), batch.hold(slot)})) {
        case WriterQueue::Push::queued:
            if (batch.pushed_.empty()) batch.pushed_.reserve(batch.expected_);
            batch.pushed_.push_back(queue);
            return PushResult::queued;
        case WriterQueue::Push::full:
            return PushResult::over_limit;
        case WriterQueue::Push::gone:
            break;
    }
    return PushResult::writer_gone;
}

// A message that can't be encoded is logged and gives an empty frame, so callers must test the
// result before use.
FrameRef encode_frame(const ServerMessage& m, const LogSink& log) {
    auto bytes = encode_server_message(m);
    if (!bytes) {
        write_log(
            log, base::LogLevel::Warn, kHubLog,
            fmt::format("live session: can't encode a message: {}", collab::fmt_collab_error(bytes.error())));
        return {};
    }
    return FrameRef(std::move(*bytes));
}

// Both items go in as controls, which a full queue does not refuse and which follow what is queued
// already. The message carries the whole reason and the close a shortened one. The close is pushed
// even if the message could not be encoded, and the result tells whether it was queued.
bool close_with_reason(const ConnectionLink& link, std::string_view reason, const LogSink& log) {
    if (auto frame = encode_frame(server::Refused{std::string(reason)}, log))
        link.writer.push(QueuedFrame{std::move(frame), {}}, true);
    return link.writer.push(CloseInstruction{kClosePolicy, std::string(cut_at_char(reason, kMaxCloseReason))},
                            true) == WriterQueue::Push::queued;
}

}  // namespace brendosta::collab_net

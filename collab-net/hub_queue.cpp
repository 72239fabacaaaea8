#include "collab-net/hub_queue.h"

#include <bit>

#include <fmt/format.h>

#include "collab-net/ws_frames.h"

namespace brendosta::collab_net {

namespace {

constexpr std::size_t kMaxCloseReason = 123;
// References a send batch holds back for the copies it queues; far more than it can ever hand out.
constexpr std::uint64_t kReserve = std::uint64_t{1} << 40;

std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

}  // namespace

// One client address's count of a batch's frame.
struct ChargeSlot {
    const void* key = nullptr;
    Counter counter;
    std::uint64_t bytes = 0;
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

FrameRef::FrameRef(std::string bytes) : block_(new Block()) {
    block_->bytes = std::move(bytes);
}

FrameRef::FrameRef(const FrameRef& o) : block_(o.block_) {
    if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
}

FrameRef::~FrameRef() {
    if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
}

ChargeHold::ChargeHold(ChargeHold&& o) noexcept
    : block_(std::exchange(o.block_, nullptr)), slot_(std::exchange(o.slot_, nullptr)) {}

ChargeHold& ChargeHold::operator=(ChargeHold&& o) noexcept {
    if (this != &o) {
        release();
        block_ = std::exchange(o.block_, nullptr);
        slot_ = std::exchange(o.slot_, nullptr);
    }
    return *this;
}

void ChargeHold::release() {
    if (slot_ && slot_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        slot_->counter->fetch_sub(slot_->bytes);
    if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
    slot_ = nullptr;
    block_ = nullptr;
}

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

ChargeBlock* SendBatch::current_block() {
    if (blocks_.empty() || blocks_.back().block->used == blocks_.back().block->capacity) {
        const std::size_t capacity = blocks_.empty() ? expected_ : 2 * blocks_.back().block->capacity;
        auto* block = new ChargeBlock(capacity);
        if (!blocks_.empty()) {
            ++blocks_.front().handed;
            block->first = ChargeHold(blocks_.front().block, nullptr);
        }
        blocks_.push_back(Block{block, 0});
    }
    return blocks_.back().block;
}

void SendBatch::charge_total(const Counter& counter, std::uint64_t bytes) {
    if (blocks_.empty()) current_block();
    ChargeBlock* first = blocks_.front().block;
    counter->fetch_add(bytes);
    first->total = counter;
    first->total_bytes = bytes;
    total_charged_ = true;
}

namespace {

std::size_t index_place(const void* key, unsigned bits) {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >>
                                    (64 - bits));
}

}  // namespace

ChargeSlot* SendBatch::find_slot(const std::atomic<std::uint64_t>* key) const {
    if (index_.empty()) return nullptr;
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = index_place(key, index_bits_);; i = (i + 1) & mask) {
        if (index_[i].first == key) return index_[i].second;
        if (index_[i].first == nullptr) return nullptr;
    }
}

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
    for (Segment* s = head_segment_; s != nullptr;)
        delete std::exchange(s, s->next.load(std::memory_order_relaxed));
    delete spare_.load(std::memory_order_relaxed);
}

WriterQueue::Push WriterQueue::push_quiet(QueuedFrame frame) {
    if (gone_.load(std::memory_order_acquire)) return Push::gone;
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_seen_ >= capacity_) {
        head_seen_ = head_.load(std::memory_order_acquire);
        if (tail - head_seen_ >= capacity_) return Push::full;
    }
    if (tail_index_ == kSegment) {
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
    ++tail_index_;
    pushed_bytes_.store(pushed_bytes_.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
    tail_.store(tail + 1, std::memory_order_release);
    return Push::queued;
}

void WriterQueue::wake_after_fence() {
    if (!waiting_.load(std::memory_order_relaxed)) return;
    // Taken so that the writer is either still looking or already waiting, not in between.
    std::lock_guard guard(lock_);
    ready_.notify_one();
}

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
        if (gone_.load(std::memory_order_relaxed)) return Push::gone;
        controls_.emplace_back(tail_.load(std::memory_order_acquire), std::move(item));
        has_controls_.store(true, std::memory_order_release);
    }
    ready_.notify_one();
    return Push::queued;
}

QueuedFrame WriterQueue::take_frame() {
    if (head_index_ == kSegment) {
        Segment* used = head_segment_;
        head_segment_ = used->next.load(std::memory_order_acquire);
        head_index_ = 0;
        delete spare_.exchange(used, std::memory_order_acq_rel);
    }
    QueuedFrame frame = std::move(head_segment_->frames[head_index_]);
    const std::uint64_t bytes = head_segment_->bytes[head_index_];
    ++head_index_;
    taken_bytes_.store(taken_bytes_.load(std::memory_order_relaxed) + bytes, std::memory_order_release);
    head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    return frame;
}

std::optional<WriterItem> WriterQueue::try_pop() {
    const std::uint64_t head = head_.load(std::memory_order_relaxed);
    if (has_controls_.load(std::memory_order_acquire)) {
        std::lock_guard guard(lock_);
        if (!controls_.empty() && controls_.front().first <= head) {
            WriterItem item = std::move(controls_.front().second);
            controls_.pop_front();
            has_controls_.store(!controls_.empty(), std::memory_order_relaxed);
            return item;
        }
    }
    if (head != tail_.load(std::memory_order_acquire)) return WriterItem(take_frame());
    return std::nullopt;
}

std::optional<WriterItem> WriterQueue::pop(std::optional<std::chrono::steady_clock::time_point> deadline) {
    for (;;) {
        if (auto item = try_pop()) return item;
        std::unique_lock guard(lock_);
        // Announced before looking again: a producer either sees it or its frame is seen here.
        waiting_.store(true, std::memory_order_seq_cst);
        if (!controls_.empty() ||
            head_.load(std::memory_order_relaxed) != tail_.load(std::memory_order_seq_cst)) {
            waiting_.store(false, std::memory_order_relaxed);
            continue;
        }
        if (senders_ == 0 || (deadline && *deadline <= std::chrono::steady_clock::now())) {
            waiting_.store(false, std::memory_order_relaxed);
            return std::nullopt;
        }
        bool timed_out = false;
        if (deadline) {
            timed_out = ready_.wait_until(guard, *deadline) == std::cv_status::timeout;
        } else {
            ready_.wait(guard);
        }
        waiting_.store(false, std::memory_order_relaxed);
        if (timed_out) {
            guard.unlock();
            return try_pop();
        }
    }
}

bool WriterQueue::closed() const {
    std::lock_guard guard(lock_);
    return senders_ == 0 && controls_.empty() &&
           head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
}

void WriterQueue::writer_gone() {
    std::deque<std::pair<std::uint64_t, WriterItem>> dropped;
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
}

std::size_t WriterQueue::size() const {
    std::lock_guard guard(lock_);
    return controls_.size() + static_cast<std::size_t>(tail_.load(std::memory_order_acquire) -
                                                       head_.load(std::memory_order_acquire));
}

std::uint64_t WriterQueue::queued_bytes() const {
    // Taken first: what was taken was pushed before, so the difference never goes below zero.
    const std::uint64_t taken = taken_bytes_.load(std::memory_order_acquire);
    const std::uint64_t pushed = pushed_bytes_.load(std::memory_order_acquire);
    return pushed >= taken ? pushed - taken : 0;
}

void WriterQueue::add_sender() {
    std::lock_guard guard(lock_);
    ++senders_;
}

void WriterQueue::drop_sender() {
    bool last = false;
    {
        std::lock_guard guard(lock_);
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
    if (this != &o) *this = WriterSender(o);
    return *this;
}
WriterSender& WriterSender::operator=(WriterSender&& o) noexcept {
    if (this != &o) {
        if (queue_) queue_->drop_sender();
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

PushResult push_frame(const ConnectionLink& link, const FrameRef& frame, SendBatch& batch, bool lift_total) {
    const std::uint64_t n = frame->size();
    const std::uint64_t own = queued_bytes(link);
    if (own > 0 && sat_add(own, n) > link.max_per_connection) return PushResult::over_limit;
    ChargeSlot* slot = nullptr;
    if (!batch.welcome) {
        slot = batch.find_slot(link.address_queued.get());
        if (slot == nullptr) {
            const std::uint64_t held = link.address_queued->load();
            if (held > 0 && sat_add(held, n) > link.max_per_address) return PushResult::over_limit;
            slot = batch.add_slot(link.address_queued, n);
        }
    }
    if (!batch.total_charged_) {
        if (!lift_total && sat_add(link.total_queued->load(), n) > link.max_total)
            return PushResult::hub_full;
        batch.charge_total(link.total_queued, n);
    }
    WriterQueue* queue = link.writer.queue().get();
    if (queue == nullptr) return PushResult::writer_gone;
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

bool close_with_reason(const ConnectionLink& link, std::string_view reason, const LogSink& log) {
    if (auto frame = encode_frame(server::Refused{std::string(reason)}, log))
        link.writer.push(QueuedFrame{std::move(frame), {}}, true);
    return link.writer.push(CloseInstruction{kClosePolicy, std::string(cut_at_char(reason, kMaxCloseReason))},
                            true) == WriterQueue::Push::queued;
}

}  // namespace brendosta::collab_net

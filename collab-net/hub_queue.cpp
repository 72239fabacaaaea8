#include "collab-net/hub_queue.h"

#include <fmt/format.h>

#include "collab-net/ws_frames.h"

namespace brendosta::collab_net {

namespace {

constexpr std::size_t kMaxCloseReason = 123;

std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

}  // namespace

WriterQueue::WriterQueue(std::size_t capacity) : capacity_(std::max(capacity, kMinWriterQueue)) {}

WriterQueue::Push WriterQueue::push(WriterItem item, bool control) {
    std::unique_lock guard(lock_);
    if (writer_gone_) return Push::gone;
    const bool frame = std::holds_alternative<QueuedFrame>(item) && !control;
    if (frame && frames_ >= capacity_) return Push::full;
    if (frame) ++frames_;
    items_.emplace_back(std::move(item), frame);
    guard.unlock();
    ready_.notify_one();
    return Push::queued;
}

std::optional<WriterItem> WriterQueue::pop(std::optional<std::chrono::steady_clock::time_point> deadline) {
    std::unique_lock guard(lock_);
    const auto ready = [&] { return !items_.empty() || senders_ == 0; };
    if (deadline) {
        if (!ready() && *deadline <= std::chrono::steady_clock::now()) return std::nullopt;
        if (!ready_.wait_until(guard, *deadline, ready)) return std::nullopt;
    } else {
        ready_.wait(guard, ready);
    }
    if (items_.empty()) return std::nullopt;
    auto [item, counted] = std::move(items_.front());
    items_.pop_front();
    if (counted) --frames_;
    return std::move(item);
}

bool WriterQueue::closed() const {
    std::lock_guard guard(lock_);
    return senders_ == 0 && items_.empty();
}

void WriterQueue::writer_gone() {
    std::deque<std::pair<WriterItem, bool>> dropped;
    {
        std::lock_guard guard(lock_);
        writer_gone_ = true;
        dropped.swap(items_);
        frames_ = 0;
    }
    // The frames' counts are given back here, outside the lock.
}

std::size_t WriterQueue::size() const {
    std::lock_guard guard(lock_);
    return items_.size();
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

PushResult push_frame(const ConnectionLink& link, const std::shared_ptr<const std::string>& frame,
                      SendBatch& batch, bool lift_total) {
    const std::uint64_t n = frame->size();
    const std::uint64_t own = link.queued->load();
    if (own > 0 && sat_add(own, n) > link.max_per_connection) return PushResult::over_limit;
    QueuedFrame item;
    item.bytes = frame;
    if (!batch.welcome) {
        auto& charge = batch.address[link.address_queued.get()];
        if (!charge) {
            const std::uint64_t held = link.address_queued->load();
            if (held > 0 && sat_add(held, n) > link.max_per_address) {
                batch.address.erase(link.address_queued.get());
                return PushResult::over_limit;
            }
            charge = std::make_shared<ByteCharge>(link.address_queued, n);
        }
        item.address = charge;
    }
    if (!batch.total) {
        if (!lift_total && sat_add(link.total_queued->load(), n) > link.max_total)
            return PushResult::hub_full;
        batch.total = std::make_shared<ByteCharge>(link.total_queued, n);
    }
    item.total = batch.total;
    item.own = OwnCharge(link.queued, n);
    switch (link.writer.push(std::move(item))) {
        case WriterQueue::Push::queued:
            return PushResult::queued;
        case WriterQueue::Push::full:
            return PushResult::over_limit;
        case WriterQueue::Push::gone:
            break;
    }
    return PushResult::writer_gone;
}

std::shared_ptr<const std::string> encode_frame(const ServerMessage& m, const LogSink& log) {
    auto bytes = encode_server_message(m);
    if (!bytes) {
        write_log(
            log, base::LogLevel::Warn, kHubLog,
            fmt::format("live session: can't encode a message: {}", collab::fmt_collab_error(bytes.error())));
        return nullptr;
    }
    return std::make_shared<const std::string>(std::move(*bytes));
}

bool close_with_reason(const ConnectionLink& link, std::string_view reason, const LogSink& log) {
    if (auto frame = encode_frame(server::Refused{std::string(reason)}, log))
        link.writer.push(QueuedFrame{std::move(frame), {}, nullptr, nullptr}, true);
    return link.writer.push(CloseInstruction{kClosePolicy, std::string(cut_at_char(reason, kMaxCloseReason))},
                            true) == WriterQueue::Push::queued;
}

}  // namespace brendosta::collab_net

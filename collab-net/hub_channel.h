#pragma once
// The hub thread's event channel: unbounded, many senders, one receiver that waits with a deadline.
// It closes for the receiver when the last sender is gone, and for senders when the receiver is.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "collab-net/hub.h"

namespace brendosta::collab_net {

class HubChannel {
  public:
    enum class Wait : std::uint8_t { event, timeout, closed };
    bool send(HubEvent event);
    // The next event, waiting at most until `deadline` (none: without a limit).
    std::pair<Wait, std::optional<HubEvent>> receive(std::optional<HubTime> deadline);
    void close_receiver();

  private:
    friend class HubSender;
    void add_sender();
    void drop_sender();

    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<HubEvent> events_;
    std::size_t senders_ = 0;
    bool receiver_gone_ = false;
};

class HubSender {
  public:
    HubSender() = default;
    explicit HubSender(std::shared_ptr<HubChannel> c) : channel_(std::move(c)) {
        if (channel_) channel_->add_sender();
    }
    HubSender(const HubSender& o) : HubSender(o.channel_) {}
    HubSender(HubSender&& o) noexcept = default;
    HubSender& operator=(HubSender o) noexcept {
        std::swap(channel_, o.channel_);
        return *this;
    }
    ~HubSender() {
        if (channel_) channel_->drop_sender();
    }
    // False when the hub thread is gone.
    bool send(HubEvent e) const { return channel_ && channel_->send(std::move(e)); }

  private:
    std::shared_ptr<HubChannel> channel_;
};

inline bool HubChannel::send(HubEvent event) {
    {
        std::lock_guard guard(lock_);
        if (receiver_gone_) return false;
        events_.push_back(std::move(event));
    }
    ready_.notify_one();
    return true;
}

inline std::pair<HubChannel::Wait, std::optional<HubEvent>> HubChannel::receive(
    std::optional<HubTime> deadline) {
    std::unique_lock guard(lock_);
    const auto ready = [&] { return !events_.empty() || senders_ == 0; };
    if (deadline) {
        if (!ready_.wait_until(guard, *deadline, ready)) return {Wait::timeout, std::nullopt};
    } else {
        ready_.wait(guard, ready);
    }
    if (events_.empty()) return {Wait::closed, std::nullopt};
    HubEvent e = std::move(events_.front());
    events_.pop_front();
    return {Wait::event, std::move(e)};
}

inline void HubChannel::close_receiver() {
    std::deque<HubEvent> dropped;
    std::lock_guard guard(lock_);
    receiver_gone_ = true;
    dropped.swap(events_);
}

inline void HubChannel::add_sender() {
    std::lock_guard guard(lock_);
    ++senders_;
}

inline void HubChannel::drop_sender() {
    bool last = false;
    {
        std::lock_guard guard(lock_);
        last = --senders_ == 0;
    }
    if (last) ready_.notify_all();
}

}  // namespace brendosta::collab_net

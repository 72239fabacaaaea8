/*
 * Lets a test watch a running guest and control its time. The outbox's callbacks append to three
 * lists under one mutex and the getters return copies, so a test can read while the guest writes.
 * The clock adds an atomic offset to a fixed start. Its waits end after about a millisecond of
 * real time whatever the deadline, so the code that waits has to check the time again in a loop,
 * and that is how an advance gets noticed.
 */
#pragma once
// A guest outbox that keeps what it is handed, for the guest's tests; safe from the guest's two threads.
// Also a clock that moves only when a test says so, and that remembers the waits it was asked for.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "collab-net/guest.h"

namespace brendosta::collab_net::testing {

class GuestRecorder {
  public:
    // The callbacks hold a pointer to this recorder, so it must outlive the outbox and stay where
    // it is.
    GuestOutbox outbox() {
        return GuestOutbox{[this](engine::LiveEvent e) {
                               std::lock_guard<std::mutex> g(lock_);
                               events_.push_back(std::move(e));
                           },
                           [this](std::uint32_t client, const Presence& p) {
                               std::lock_guard<std::mutex> g(lock_);
                               presences_.emplace_back(client, p);
                           },
                           [this](ServerMessage m) {
                               std::lock_guard<std::mutex> g(lock_);
                               changes_.push_back(std::move(m));
                           }};
    }
    std::vector<engine::LiveEvent> events() {
        std::lock_guard<std::mutex> g(lock_);
        return events_;
    }
    std::vector<std::pair<std::uint32_t, Presence>> presences() {
        std::lock_guard<std::mutex> g(lock_);
        return presences_;
    }
    std::vector<ServerMessage> changes() {
        std::lock_guard<std::mutex> g(lock_);
        return changes_;
    }
    void clear() {
        std::lock_guard<std::mutex> g(lock_);
        events_.clear();
        presences_.clear();
        changes_.clear();
    }
    // Waits (at most `timeout`) until `pred` holds for the events.
    template <class Pred>
    bool wait_for(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            // The predicate gets a copy and runs without the lock held, so it may itself call the
            // recorder.
            if (pred(events())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One last look catches an event that came during the final sleep, and gives a zero
        // time-out one check.
        return pred(events());
    }

  private:
    std::mutex lock_;
    std::vector<engine::LiveEvent> events_;
    std::vector<std::pair<std::uint32_t, Presence>> presences_;
    std::vector<ServerMessage> changes_;
};

class ManualClock final : public GuestClock {
  public:
    // Starting an hour in means a default GuestTime reads as long past, not as now.
    GuestTime now() override { return GuestTime{} + std::chrono::hours(1) + offset(); }
    void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, GuestTime deadline) override {
        {
            std::lock_guard<std::mutex> g(waits_lock_);
            // The length is measured against the manual time, so a test can ask for the exact
            // figure.
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now());
            // The same deadline comes back on every short wait, and only its first sight is noted.
            // Otherwise a 500 ms wait seen again after an advance of 200 ms would also be listed
            // as 300 ms.
            if (waits_.empty() || waits_.back() != deadline) {
                waits_.push_back(deadline);
                asked_.push_back(wait);
            }
        }
        // Releases the caller's lock meanwhile, so other threads can get in and notify.
        cv.wait_for(lock, std::chrono::milliseconds(1));
    }
    // Wakes nobody; a waiting thread sees the new time when its current short wait ends.
    void advance(std::chrono::milliseconds d) { offset_ms_ += d.count(); }
    // Whether a wait of exactly `d` was asked for (waiting at most `timeout` of real time for it).
    bool asked_for(std::chrono::milliseconds d, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        // Real time, as the manual clock may stand still while the guest's thread gets to its
        // wait.
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            {
                std::lock_guard<std::mutex> g(waits_lock_);
                if (std::find(asked_.begin(), asked_.end(), d) != asked_.end()) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Keeps the last deadline in waits_, so a wait still going on isn't listed again after this;
    // only a different deadline is.
    void forget() {
        std::lock_guard<std::mutex> g(waits_lock_);
        asked_.clear();
    }

  private:
    std::chrono::milliseconds offset() const { return std::chrono::milliseconds(offset_ms_.load()); }
    // Atomic because the guest's thread reads it while the test's thread advances it.
    std::atomic<std::int64_t> offset_ms_{0};
    std::mutex waits_lock_;
    std::vector<GuestTime> waits_;
    std::vector<std::chrono::milliseconds> asked_;
};

}  // namespace brendosta::collab_net::testing

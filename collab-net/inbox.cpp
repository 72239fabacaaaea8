/*
 * Producers on other threads merge what they report into one mutex-guarded store that the UI
 * thread empties with a single call. Changes are measured by estimated bytes against a budget,
 * while other events are held back by the queue's length. Crossing the budget sets a flag that
 * stays set for the inbox's life, after which further changes are discarded but other events still
 * pass. The host's own copy of server messages is translated into the same calls that a guest
 * connection uses.
 */
#include "collab-net/inbox.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/overloaded.h"
#include "collab-net/hub_messages.h"
#include "collab/host_session.h"

namespace brendosta::collab_net {

namespace {

// Added to the estimate of each change. At the default budget of 268435456 bytes, 4194304 empty
// changes just fit and the next one ends the session.
constexpr std::uint64_t kMinChangeBytes = 64;

bool is_change(const InboxEvent& e) {
    return std::holds_alternative<engine::event::ServerChanges>(e);
}

std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
    // Testing against UINT64_MAX - b avoids the wrap itself. A wrapped sum would look small and
    // slip under the budget.
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// What a queued change holds, roughly; never 0, so that many empty ones still count.
std::uint64_t change_bytes(const InboxEvent& e) {
    const auto* c = std::get_if<engine::event::ServerChanges>(&e);
    if (c == nullptr) return 0;
    std::uint64_t n = kMinChangeBytes;
    // A welcome counts too, since its catch-up may hold a whole snapshot or many batches. Message
    // kinds without a branch here cost just the 64-byte floor.
    std::visit(
        base::Overloaded{
            [&](const collab::server::Changes& m) {
                n = sat_add(n, collab::estimate_batch_bytes(m.accepted.changes));
            },
            [&](const collab::server::Reject& m) { n = sat_add(n, collab::estimate_batch_bytes(m.fixes)); },
            [&](const collab::server::Welcome& m) {
                std::visit(base::Overloaded{
                               [&](const collab::SnapshotCatchUp& s) {
                                   n = sat_add(n, collab::estimate_batch_bytes(s.ops));
                               },
                               [&](const collab::DeltaCatchUp& d) {
                                   for (const collab::Accepted& a : d.batches)
                                       n = sat_add(n, collab::estimate_batch_bytes(a.changes));
                               },
                           },
                           m.catch_up);
            },
            [](const auto&) {},
        },
        c->message);
    return n;
}

}  // namespace

Inbox::Inbox(std::shared_ptr<const Waker> waker, LogSink log, std::size_t capacity,
             std::uint64_t change_budget)
    : capacity_(capacity), change_budget_(change_budget), waker_(std::move(waker)), log_(std::move(log)) {}

void Inbox::wake() const {
    // Both the pointer and the function may be empty, and calling an empty std::function throws.
    // Call this without lock_ held: a waker that took the events straight away would deadlock on
    // the mutex.
    if (waker_ && *waker_) (*waker_)();
}

void Inbox::push(InboxEvent event) {
    {
        std::lock_guard guard(lock_);
        // Held presences are handed out after the queue, so one left here would reach the UI after
        // the news that its client is gone.
        if (const auto* left = std::get_if<engine::event::PeerRemoved>(&event))
            presences_.erase(left->client);
        if (is_change(event)) {
            // After the first discarded change later ones would apply on top of a gap, so they go
            // too, and with nothing added there is no wake.
            if (behind_) return;
            change_bytes_ = sat_add(change_bytes_, change_bytes(event));
            // The new change is already in the sum, so a total equal to the budget still fits. The
            // change that crosses it is not queued.
            if (change_bytes_ > change_budget_) {
                // The document can't be kept in step any more: free what waits and end the session.
                std::erase_if(queue_, is_change);
                change_bytes_ = 0;
                behind_ = true;
                // Queued directly because push would lock the mutex again. behind_ is never reset,
                // so this status is added once.
                queue_.push_back(engine::event::StatusChanged{engine::event::Status::failed, 0,
                                                              std::string(kTooFarBehind)});
                write_log(log_, base::LogLevel::Warn, kInboxLog, kTooFarBehind);
            } else {
                queue_.push_back(std::move(event));
            }
        } else {
            // The length includes waiting changes, though they are never the ones removed.
            if (queue_.size() >= capacity_) {
                write_log(log_, base::LogLevel::Warn, kInboxLog,
                          fmt::format("live session: {} events not taken; dropping the oldest", capacity_));
                auto oldest = std::find_if(queue_.begin(), queue_.end(),
                                           [](const InboxEvent& e) { return !is_change(e); });
                // With nothing but changes waiting there is nothing to drop, and the queue grows
                // past its capacity.
                if (oldest != queue_.end()) queue_.erase(oldest);
            }
            queue_.push_back(std::move(event));
        }
    }
    wake();
}

void Inbox::set_presence(std::uint32_t client, engine::Presence presence) {
    {
        std::lock_guard guard(lock_);
        // Ten updates from one client between two polls leave one entry, the last.
        presences_.insert_or_assign(client, std::move(presence));
    }
    wake();
}

std::vector<InboxEvent> Inbox::take_all() {
    std::lock_guard guard(lock_);
    std::vector<InboxEvent> out;
    out.reserve(queue_.size() + presences_.size());
    for (InboxEvent& e : queue_)
        out.push_back(std::move(e));
    queue_.clear();
    // The bytes counted have left with the queue, but behind_ stays set, so emptying the inbox
    // does not revive the session.
    change_bytes_ = 0;
    for (auto& [client, p] : presences_)
        out.push_back(engine::event::PresenceChanged{client, std::move(p)});
    presences_.clear();
    return out;
}

bool Inbox::behind() const {
    std::lock_guard guard(lock_);
    return behind_;
}

std::shared_ptr<Inbox> new_inbox(Waker waker, LogSink log) {
    return std::make_shared<Inbox>(std::make_shared<const Waker>(std::move(waker)), std::move(log));
}

std::shared_ptr<Inbox> new_inbox(std::shared_ptr<const Waker> waker, LogSink log) {
    return std::make_shared<Inbox>(std::move(waker), std::move(log));
}

// The branches for changes and rejections ignore their parameter, because it refers into the
// message they move from. Nothing is pushed when session_answer yields no value.
void deliver_to_host(Inbox& inbox, std::uint32_t host_client, ServerMessage message) {
    std::visit(base::Overloaded{
                   [&](const server::Changes&) {
                       if (auto m = session_answer(std::move(message)))
                           inbox.push(engine::event::ServerChanges{std::move(*m)});
                   },
                   [&](const server::Reject&) {
                       if (auto m = session_answer(std::move(message)))
                           inbox.push(engine::event::ServerChanges{std::move(*m)});
                   },
                   [&](const server::PresenceOf& p) {
                       inbox.set_presence(p.client_id, engine_presence(p.presence));
                   },
                   [&](const server::PeerJoined& p) {
                       // The host's own arrival is skipped, so the host is not listed as their own
                       // peer.
                       if (p.peer.client_id != host_client) inbox.push(engine::event::PeerAdded{p.peer});
                   },
                   [&](const server::PeerLeft& p) { inbox.push(engine::event::PeerRemoved{p.client_id}); },
                   [&](const server::SignalFrom& s) {
                       inbox.push(engine::event::SignalReceived{s.client_id, s.signal});
                   },
                   [](const auto&) {},
               },
               message);
}

}  // namespace brendosta::collab_net

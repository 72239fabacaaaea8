// The live network's hot paths beside their floors: a guest reading a stream of small changes (decoding
// each and handing it to the session's inbox, beside only decoding it and pushing it), and one poll of
// ten sessions holding 10,000 events (beside moving them out of ten deques under their locks).
#include <benchmark/benchmark.h>

#include <deque>
#include <mutex>

#include "collab-net/guest.h"
#include "collab-net/hub_messages.h"
#include "collab-net/link.h"

namespace {

using namespace brendosta;
using namespace brendosta::collab_net;

// Both guest benchmarks empty their inbox at this interval, which bounds its size and puts the
// same share of draining into each result.
constexpr int kDrainEvery = 1000;

// One accepted rename, as a host sends it for each small edit.
std::vector<std::string> change_frames() {
    std::vector<std::string> frames;
    for (std::uint64_t seq = 1; seq <= 64; ++seq) {
        // The sequence number is also the operation's first field, so the 64 frames differ from
        // one another.
        collab::ChangeBatch batch{collab::SetOp{seq, collab::NodeProp::name, json::Json("Layer name")}};
        frames.push_back(*encode_server_message(server::Changes{{seq, 2, seq, std::move(batch)}}));
    }
    return frames;
}

// Reader, outbox and resume state live across iterations, so each message meets what the earlier
// ones left. After 64 messages the frames repeat from sequence number 1.
void BM_GuestReadsSmallChanges(benchmark::State& state) {
    const auto frames = change_frames();
    auto inbox = new_inbox([] {});
    GuestOutbox outbox = guest_outbox(inbox);
    GuestConfig config;
    ReaderState reader;
    SharedResume resume;
    resume.point = Resume{1, 3, 0};
    GuestReceiver receiver;
    const GuestSender commands = receiver.sender();
    std::size_t n = 0;
    for (auto _ : state) {
        // Decoded anew each time, because the message is moved into the handler below.
        auto m = decode_server_message(frames[n % frames.size()], config.settings.max_message_bytes);
        benchmark::DoNotOptimize(
            guest_on_message(std::move(*m), config, outbox, reader, resume, commands, 1));
        // The increment also selects the next frame, so it must run on every pass; the drain
        // follows messages 1000, 2000 and so on.
        if (++n % kDrainEvery == 0) benchmark::DoNotOptimize(inbox->take_all());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GuestReadsSmallChanges);

// Same frames and drain interval as BM_GuestReadsSmallChanges but without guest_on_message, so the
// difference between the two is the cost of the guest's handling.
void BM_DecodeAndPushFloor(benchmark::State& state) {
    const auto frames = change_frames();
    auto inbox = new_inbox([] {});
    const std::size_t limit = NetSettings{}.max_message_bytes;
    std::size_t n = 0;
    for (auto _ : state) {
        auto m = decode_server_message(frames[n % frames.size()], limit);
        inbox->push(engine::event::ServerChanges{*session_answer(std::move(*m))});
        if (++n % kDrainEvery == 0) benchmark::DoNotOptimize(inbox->take_all());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeAndPushFloor);

constexpr std::uint32_t kSessions = 10;
constexpr std::uint32_t kEventsPerSession = 1000;

// Carries a single number, so the poll benchmarks measure moving events more than copying their
// contents.
engine::LiveEvent small_event(std::uint32_t i) {
    return engine::event::PeerRemoved{i};
}

void BM_PollTenSessions(benchmark::State& state) {
    // Nothing is pushed here, so the events polled come from the ten session inboxes.
    auto own = new_inbox([] {});
    std::vector<std::shared_ptr<Inbox>> inboxes;
    // Holds plain pointers; the inboxes vector owns the inboxes and must outlive these entries.
    std::vector<std::pair<std::uint64_t, Inbox*>> sessions;
    for (std::uint32_t s = 0; s < kSessions; ++s) {
        inboxes.push_back(new_inbox([] {}));
        sessions.emplace_back(s + 1, inboxes.back().get());
    }
    for (auto _ : state) {
        // Refilling is not timed. Each poll has 10 × 1000 events to take, the number the item rate
        // counts.
        state.PauseTiming();
        for (auto& inbox : inboxes)
            for (std::uint32_t i = 0; i < kEventsPerSession; ++i)
                inbox->push(small_event(i));
        state.ResumeTiming();
        benchmark::DoNotOptimize(take_live_events(*own, sessions));
    }
    state.SetItemsProcessed(state.iterations() * kSessions * kEventsPerSession);
}
BENCHMARK(BM_PollTenSessions);

void BM_TenDequesFloor(benchmark::State& state) {
    struct Locked {
        std::mutex lock;
        std::deque<engine::LiveEvent> queue;
    };
    // Built at its full size at once, because a mutex can be neither copied nor moved and the
    // vector could not grow later.
    std::vector<Locked> queues(kSessions);
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& q : queues)
            for (std::uint32_t i = 0; i < kEventsPerSession; ++i)
                q.queue.push_back(small_event(i));
        state.ResumeTiming();
        std::vector<engine::KeyedLiveEvent> out;
        for (std::uint64_t id = 0; id < queues.size(); ++id) {
            // One queue is locked at a time, for as long as its events are moved out and it is
            // cleared.
            std::lock_guard g(queues[id].lock);
            for (auto& e : queues[id].queue)
                out.push_back({id + 1, std::move(e)});
            // Moving from the events leaves them in the deque; without this, the second pass would
            // find 2000 in each queue instead of 1000.
            queues[id].queue.clear();
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kSessions * kEventsPerSession);
}
BENCHMARK(BM_TenDequesFloor);

}  // namespace

// Live-session events polled from the link and applied: a frame's worth of presence from many people.
#include <chrono>

#include <benchmark/benchmark.h>

#include "collab/apply_ops.h"
#include "collab/diff_ops.h"
#include "collab/position_keys.h"
#include "engine/dispatcher.h"
#include "engine/jobs.h"
#include "engine/live/live_events.h"
#include "engine/live/live_link_fake.h"
#include "engine/live/live_loopback.h"
#include "engine/session.h"
#include "model/tree.h"

namespace {

using namespace brendosta;
using namespace brendosta::engine;

// With 10,000 events and 100 peers, each peer has 100 presence changes waiting in a single poll.
void BM_PresencePolledAndApplied(benchmark::State& state) {
    const std::size_t events = static_cast<std::size_t>(state.range(0));
    model::Document doc = model::new_document("Doc");
    const model::NodeId page = model::add_page(doc, "Page");
    Session s = session_with_document(std::move(doc));
    auto link = std::make_shared<FakeLiveLink>();
    // The link is set before the host command runs, and the session id is read only after it.
    s.live.link = link;
    (void)execute_command(s, "collab.host", json::Json::object());
    const std::uint64_t id = s.live.last_session_id;
    // Peers 1 to 100 are added first because the events below name exactly these ids: i = 99 gives
    // peer 100, and i = 100 gives peer 1 again.
    for (std::uint32_t c = 1; c <= 100; ++c)
        apply_live_event(s, id, event::PeerAdded{collab::Peer{c, "Peer", "#102030"}});
    for (auto _ : state) {
        // Queueing the events is kept out of the measured time, which leaves the poll.
        state.PauseTiming();
        for (std::size_t i = 0; i < events; ++i) {
            Presence p;
            p.page = page;
            // The x position grows with i, so one peer's successive cursors differ: peer 1 is at
            // 0, then 100, then 200.
            p.cursor = geom::Point{static_cast<double>(i), 1};
            p.selection = {1, 2, 3};
            link->push(id, event::PresenceChanged{static_cast<std::uint32_t>(1 + i % 100), std::move(p)});
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(poll_live_link(s));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PresencePolledAndApplied)->Arg(10000)->Unit(benchmark::kMillisecond);

model::Document page_of_rects(std::size_t n) {
    model::Document doc = model::new_document("Doc");
    const model::NodeId page = model::add_page(doc, "Page");
    for (std::size_t i = 0; i < n; ++i)
        (void)model::add_new_node(doc, page, model::Rectangle{}, "r", static_cast<double>(i), 0, 10, 10);
    // Drops whatever building the page noted here, so the session opens a document with an empty
    // touched list.
    doc.touched.clear();
    return doc;
}

// An edit of 1000 layers made in one session and applied in the other through the in-process loopback,
// beside applying the same operations to the guest's document directly. Only the guest's poll is timed.
void BM_RemoteBatchThroughLoopback(benchmark::State& state) {
    const std::size_t layers = static_cast<std::size_t>(state.range(0));
    // Both endpoints must come from this one hub, since it is what connects the two sessions.
    auto hub = std::make_shared<LoopbackHub>();
    Session a = session_with_document(page_of_rects(layers));
    Session b = session_with_document(model::new_document("Empty"));
    a.live.link = hub->endpoint();
    b.live.link = hub->endpoint();
    // Polls host then guest four times, because an answer from one side can need a further poll on
    // the other. The count is fixed; nothing here checks that the traffic has ended.
    auto settle = [&] {
        for (int i = 0; i < 4; ++i) {
            poll_background_jobs(a);
            poll_background_jobs(b);
        }
    };
    auto hosted = execute_command(a, "collab.host", json::Json::object());
    if (!hosted) return state.SkipWithError("host failed");
    if (!execute_command(b, "collab.join", json::Json{{"link", (*hosted)["link"]}}))
        return state.SkipWithError("join failed");
    settle();
    const model::Document& start = *a.tabs[0].document;
    json::Json ids = json::Json::array();
    const auto& children = model::node_by_id(start, a.tabs[0].page)->children;
    // Picks layers spread over the whole page: with 100,000 children the stride is 100, so the
    // indices are 0, 100, 200 and so on up to 99,900.
    for (std::size_t i = 0; i < 1000 && i < children.size(); ++i)
        ids.push_back(children[i * (children.size() / 1000)]);
    double through = 0, direct = 0;
    std::size_t ops = 0;
    // Each round sets x to three times this number (3, 6, 9), so an edit never repeats the
    // position set by the round before.
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Kept from before the edit, because the diff below needs both the old and the new
        // document.
        const Snapshot before = a.tabs[0].document;
        (void)execute_command(a, "node.set", json::Json{{"ids", ids}, {"x", ++round * 3}});
        poll_background_jobs(a);  // the host sends the batch
        // Taken before the guest polls, so that the direct application starts from the same
        // document as the guest did.
        const Snapshot guest_before = b.tabs.back().document;
        state.ResumeTiming();
        // Timed by hand as well, because the counters compare this poll with work done while the
        // benchmark's own timer is paused.
        auto t0 = std::chrono::steady_clock::now();
        poll_background_jobs(b);
        auto t1 = std::chrono::steady_clock::now();
        state.PauseTiming();
        through += std::chrono::duration<double>(t1 - t0).count();
        // Keys and diff are prepared before t2, so their cost stays out of the direct time.
        collab::KeyedDocument keyed = collab::assign_position_keys(*guest_before);
        auto diff = collab::diff_to_ops(collab::assign_position_keys(*before), *a.tabs[0].document);
        if (!diff) return state.SkipWithError("diff failed");
        ops = diff->ops.size();
        auto t2 = std::chrono::steady_clock::now();
        auto applied = collab::apply_ops(keyed, diff->ops, false);
        auto t3 = std::chrono::steady_clock::now();
        if (!applied) return state.SkipWithError("apply failed");
        direct += std::chrono::duration<double>(t3 - t2).count();
        // Lets both sides handle what is still under way before the next round takes its
        // snapshots.
        settle();
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    // Sums of seconds become average milliseconds per round: 0.25 s over 10 rounds gives 25.
    state.counters["loopback_ms"] = through * 1e3 / n;
    state.counters["apply_ops_ms"] = direct * 1e3 / n;
    state.counters["ops"] = static_cast<double>(ops);
    if (direct > 0) state.counters["ratio"] = through / direct;
}
BENCHMARK(BM_RemoteBatchThroughLoopback)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

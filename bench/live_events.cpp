// Live-session events polled from the link and applied: a frame's worth of presence from many people.
#include <benchmark/benchmark.h>

#include "engine/dispatcher.h"
#include "engine/live_events.h"
#include "engine/live_link_fake.h"
#include "engine/session.h"
#include "model/tree.h"

namespace {

using namespace brendosta;
using namespace brendosta::engine;

void BM_PresencePolledAndApplied(benchmark::State& state) {
    const std::size_t events = static_cast<std::size_t>(state.range(0));
    model::Document doc = model::new_document("Doc");
    const model::NodeId page = model::add_page(doc, "Page");
    Session s = session_with_document(std::move(doc));
    auto link = std::make_shared<FakeLiveLink>();
    s.live.link = link;
    (void)execute_command(s, "collab.host", json::Json::object());
    const std::uint64_t id = s.live.last_session_id;
    for (std::uint32_t c = 1; c <= 100; ++c)
        apply_live_event(s, id, event::PeerAdded{collab::Peer{c, "Peer", "#102030"}});
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < events; ++i) {
            Presence p;
            p.page = page;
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

}  // namespace

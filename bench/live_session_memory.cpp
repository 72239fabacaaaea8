// The heap a hosted live session keeps over many large edits: one engine session hosts a file through its
// hub, another joins it over 127.0.0.1 as the apps do, and the host renames one layer again and again with
// a long name. Printed: the heap above the joined start after each run of renames (host and guest in one
// process), against the resume history's cap. The goal: host and guest together within twice the cap
// plus 64 MB each, and no growth from one run to the next once the history is full.

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "bench/heap_counter.h"
#include "collab-net/link.h"
#include "collab/host_session.h"
#include "engine/dispatcher.h"
#include "engine/jobs.h"
#include "engine/live/live_events.h"
#include "engine/session.h"
#include "model/document.h"
#include "model/tree.h"

namespace {

using namespace brendosta;
using namespace std::chrono_literals;
using json::Json;

model::Document two_rectangles() {
    model::Document doc = model::new_document("Shared");
    const model::NodeId page = model::add_page(doc, "Page 1");
    (void)model::add_new_node(doc, page, model::Rectangle{}, "a", 0, 0, 10, 10);
    (void)model::add_new_node(doc, page, model::Rectangle{}, "b", 20, 0, 10, 10);
    doc.touched.clear();
    return doc;
}

struct Hosted {
    engine::Session host = engine::session_with_document(two_rectangles());
    engine::Session guest = engine::session_with_document(model::new_document("Empty"));
    model::NodeId layer = 0;

    Hosted() {
        host.live.link = std::make_shared<collab_net::LiveNetwork>([] {});
        guest.live.link = std::make_shared<collab_net::LiveNetwork>([] {});
        host.prefs.user_name = "Host";
        guest.prefs.user_name = "Guest";
    }
    // Frames on both sides, as the apps run them, until `done` (false after 60 s).
    bool settle_until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 60s;
        for (;;) {
            for (engine::Session* s : {&host, &guest}) {
                engine::poll_background_jobs(*s);
                engine::refresh_live_sessions(*s);
            }
            if (done()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(1ms);
        }
    }
    bool join() {
        auto hosted = engine::execute_command(host, "collab.host", Json{{"port", 0}});
        if (!hosted) return false;
        auto joining = engine::execute_command(guest, "collab.join", Json{{"link", (*hosted)["link"]}});
        if (!joining) return false;
        const model::Document& d = *host.tabs[0].document;
        layer = model::node_by_id(d, host.tabs[0].page)->children.at(0);
        return settle_until([&] { return guest.tabs.size() == 2; });
    }
    bool guest_has(const std::string& name) {
        const model::NodeRecord n = model::node_by_id(*guest.tabs.at(1).document, layer);
        return n && n->name == name;
    }
};

// Names of `bytes` bytes that differ in their first characters, so none shares a string with another.
std::string long_name(std::size_t i, std::size_t bytes) {
    std::string name = std::to_string(i) + ":";
    name.resize(bytes, static_cast<char>('a' + i % 26));
    return name;
}

// Arguments: renames per step, the name's bytes, steps. Each step's heap above the start is a counter.
void BM_HostedRenames(benchmark::State& state) {
    const auto per_step = static_cast<std::size_t>(state.range(0));
    const auto bytes = static_cast<std::size_t>(state.range(1));
    const auto steps = static_cast<std::size_t>(state.range(2));
    for (auto _ : state) {
        Hosted h;
        if (!h.join()) {
            state.SkipWithError("the guest never joined");
            return;
        }
        const long long start = bench_heap::live.load();
        const long long start_rss = bench_heap::resident_bytes();
        std::size_t i = 0;
        for (std::size_t step = 1; step <= steps; ++step) {
            std::string name;
            for (std::size_t k = 0; k < per_step; ++k, ++i) {
                name = long_name(i, bytes);
                if (!engine::execute_command(h.host, "node.set",
                                             Json{{"ids", Json::array({h.layer})}, {"name", name}})) {
                    state.SkipWithError("a rename failed");
                    return;
                }
                // A frame every few edits, as a busy editor draws them.
                if (k % 8 == 0) h.settle_until([] { return true; });
            }
            if (!h.settle_until([&] { return h.guest_has(name); })) {
                state.SkipWithError("the guest never caught up");
                return;
            }
            state.counters["MB_after_" + std::to_string(i)] =
                static_cast<double>(bench_heap::live.load() - start) / 1e6;
            state.counters["RSS_MB_after_" + std::to_string(i)] =
                static_cast<double>(bench_heap::resident_bytes() - start_rss) / 1e6;
        }
    }
    state.counters["cap_MB"] = static_cast<double>(collab::HostLimits{}.history_max_bytes) / 1e6;
}

BENCHMARK(BM_HostedRenames)
    ->Args({2500, 25000, 4})
    ->Args({50, 1 << 20, 3})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

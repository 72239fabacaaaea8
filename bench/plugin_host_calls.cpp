// A plug-in calling a read-only command 100,000 times (two runs of 50,000, within one run's fuel) beside
// the same 100,000 calls made directly with execute_command on the same session; and a control of an open
// plug-in panel used (`plugin.event`) beside a bare run of the plug-in's instance.
#include <benchmark/benchmark.h>

#include "base/base64.h"
#include "bench/plugin_peer/no_host.h"
#include "bench/plugin_peer/wasm_peer.h"
#include "engine/cmd/plugin/plugin_module.h"
#include "engine/dispatcher.h"
#include "engine/registry.h"
#include "engine/session.h"
#include "model/document.h"
#include "plugin/sandbox.h"

namespace {

using namespace brendosta;

// The module text in caller_module repeats this count as a literal, so the two must change
// together: BM_PluginCalls100k multiplies by this constant when it reports how many calls it made.
constexpr int kCallsPerRun = 50'000;
constexpr int kRuns = 2;

// Looks at neither the session nor the parameters, so both 100,000-call benchmarks measure the way
// to a handler and back plus one tiny reply, not the work of a real query.
engine::CommandResult small_query(engine::Session&, const json::Json&) {
    return json::Json{{"ok", true}};
}

engine::CommandResult no_op(engine::Session&, const json::Json&) {
    return json::Json();
}

const engine::CommandRegistry& registry() {
    // Built on the first call and kept until the program ends. Sessions hold a plain pointer to
    // it, so it has to outlive them.
    static const engine::CommandRegistry r = [] {
        // The two bench commands are added to the plug-in commands because the benchmarks also
        // reach plugin.import, plugin.run and plugin.event through this one registry.
        std::vector<engine::CommandRecord> rows = engine::plugin_commands();
        rows.push_back({"bench.query", "Query", "{}", small_query, false});
        rows.push_back({"bench.noop", "No-op", "{}", no_op, false});
        return engine::CommandRegistry(std::move(rows));
    }();
    return r;
}

// Each benchmark makes its own session here, so a plug-in imported by one is not installed in
// another's session.
engine::Session bench_session() {
    model::Document doc = model::new_document("Bench");
    doc.current_page = model::add_page(doc, "Page");
    engine::Session s = engine::session_with_document(std::move(doc));
    s.registry = &registry();
    return s;
}

// The call takes two offset and length pairs: the 11 bytes of bench.query at 0, and the 2 bytes of
// {} at 16. A renamed command needs its length changed, and one longer than 16 bytes would run
// into the parameters. The counter is raised before it is compared, so the loop goes back for 1 to
// 49,999 and ends at 50,000, which makes exactly 50,000 calls. The replies are dropped and the run
// returns 0.
const std::string& caller_module() {
    static const std::string bytes = [] {
        const auto wasm = plugin_bench::wat_to_wasm(R"((module
  (import "pelto" "call" (func $call (param i32 i32 i32 i32) (result i32)))
  (memory (export "memory") 1)
  (data (i32.const 0) "bench.query")
  (data (i32.const 16) "{}")
  (func (export "brendosta_run") (param $len i32) (result i32) (local $i i32)
    (loop $l
      (drop (call $call (i32.const 0) (i32.const 11) (i32.const 16) (i32.const 2)))
      (local.set $i (i32.add (local.get $i) (i32.const 1)))
      (br_if $l (i32.lt_u (local.get $i) (i32.const 50000))))
    (i32.const 0))))");
        return std::string(wasm.begin(), wasm.end());
    }();
    return bytes;
}

void BM_PluginCalls100k(benchmark::State& state) {
    engine::Session s = bench_session();
    const json::Json manifest{
        {"api", 3u},
        {"commands", json::Json::array({json::Json{{"id", "go"}, {"label", "Go"}}})},
        {"id", "bench.caller"},
        {"main", "caller.wasm"},
        {"name", "Caller"},
        {"permissions", json::Json{{"access", "read"}, {"commands", json::Json::array()}}},
        {"version", "1.0"}};
    // The parameters are JSON, so the binary module travels as base64 text. Encoding and import
    // both happen before the loop and stay out of the measured time.
    auto imported = engine::execute_command(
        s, "plugin.import",
        json::Json{{"manifest", manifest}, {"wasm", base::base64_encode(caller_module())}});
    if (!imported) {
        state.SkipWithError(imported.error().text().c_str());
        return;
    }
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            auto r = engine::execute_command(s, "plugin.run", json::Json{{"id", "bench.caller"}});
            if (!r) {
                // Google Benchmark lets a loop be left early only after SkipWithError, so the two
                // statements belong together.
                state.SkipWithError(r.error().text().c_str());
                return;
            }
            benchmark::DoNotOptimize(r);
        }
    }
    // One iteration is 2 runs of 50,000 calls, thus 100,000 items, the same as in
    // BM_DirectCalls100k. The two items-per-second figures can therefore be compared directly.
    state.SetItemsProcessed(state.iterations() * kRuns * kCallsPerRun);
}
BENCHMARK(BM_PluginCalls100k)->Unit(benchmark::kMillisecond);

void BM_DirectCalls100k(benchmark::State& state) {
    engine::Session s = bench_session();
    // Built once outside the loop, so the direct side does not pay for making its parameters on
    // each call.
    const json::Json params = json::Json::object();
    for (auto _ : state)
        for (int i = 0; i < kRuns * kCallsPerRun; ++i)
            benchmark::DoNotOptimize(engine::execute_command(s, "bench.query", params));
    state.SetItemsProcessed(state.iterations() * kRuns * kCallsPerRun);
}
BENCHMARK(BM_DirectCalls100k)->Unit(benchmark::kMillisecond);

// Shows a panel of one button on every run, events included.
const std::string& panel_module() {
    // In the text format \22 is a single quote-mark byte, so the description in memory is 39 bytes
    // long, the length given to ui_show. Change the title or the control and that number has to
    // follow.
    static const std::string bytes = [] {
        const auto wasm = plugin_bench::wat_to_wasm(R"((module
  (import "pelto" "ui_show" (func $ui_show (param i32 i32) (result i32)))
  (memory (export "memory") 1)
  (data (i32.const 0) "{\22title\22:\22T\22,\22controls\22:[{\22name\22:\22a\22}]}")
  (func (export "brendosta_run") (param $len i32) (result i32)
    (drop (call $ui_show (i32.const 0) (i32.const 39)))
    (i32.const 0))))");
        return std::string(wasm.begin(), wasm.end());
    }();
    return bytes;
}

void BM_PanelEvent(benchmark::State& state) {
    engine::Session s = bench_session();
    const json::Json manifest{
        {"api", 3u},           {"commands", json::Json::array({json::Json{{"id", "go"}, {"label", "Go"}}})},
        {"id", "bench.panel"}, {"main", "panel.wasm"},
        {"name", "Panel"},     {"permissions", json::Json{{"access", "read"}}},
        {"version", "1.0"}};
    if (auto r = engine::execute_command(
            s, "plugin.import",
            json::Json{{"manifest", manifest}, {"wasm", base::base64_encode(panel_module())}});
        !r)
        return state.SkipWithError(r.error().text().c_str());
    // This first run shows the panel, and it has to come before the loop: the events below are
    // addressed to control "a" of that panel.
    if (auto r = engine::execute_command(s, "plugin.run", json::Json{{"id", "bench.panel"}}); !r)
        return state.SkipWithError(r.error().text().c_str());
    const json::Json event{{"id", "bench.panel"}, {"control", "a"}, {"value", "x"}};
    for (auto _ : state) {
        auto r = engine::execute_command(s, "plugin.event", event);
        if (!r) return state.SkipWithError(r.error().text().c_str());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_PanelEvent)->Unit(benchmark::kMicrosecond);

// What any command costs before its handler does anything: the dispatcher running a command that does
// nothing and answers null, with the parameters of the event above. `plugin.event` cannot get under the
// bare run plus this.
void BM_DispatchNoOpFloor(benchmark::State& state) {
    engine::Session s = bench_session();
    const json::Json params{{"id", "bench.panel"}, {"control", "a"}, {"value", "x"}};
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::execute_command(s, "bench.noop", params));
}
BENCHMARK(BM_DispatchNoOpFloor)->Unit(benchmark::kMicrosecond);

using plugin_bench::NoHost;

void BM_BareRunFloor(benchmark::State& state) {
    // The module is kept as a string for base64_encode, while linking takes unsigned bytes, hence
    // the copy.
    const std::vector<std::uint8_t> bytes(panel_module().begin(), panel_module().end());
    // Linked once, before the loop. The iterations reuse this instance, so they time running it
    // and not loading it.
    auto inst = plugin::link_host_calls(bytes, plugin::PluginLimits{});
    if (!inst) return state.SkipWithError("the module didn't link");
    // Its methods return fixed values or do nothing, which keeps host work out of the floor.
    NoHost host;
    // The very input `plugin.event` hands the instance above.
    const std::string input =
        R"({"api":3,"command":"go","event":{"control":"a","value":"x"},"params":{},"selection":[],)"
        R"("values":{"a":"x"}})";
    for (auto _ : state)
        benchmark::DoNotOptimize(plugin::run_plugin(**inst, input, host));
}
BENCHMARK(BM_BareRunFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

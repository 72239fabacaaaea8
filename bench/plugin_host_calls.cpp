// A plug-in calling a read-only command 100,000 times (two runs of 50,000, within one run's fuel) beside
// the same 100,000 calls made directly with execute_command on the same session.
#include <benchmark/benchmark.h>

#include "base/base64.h"
#include "bench/plugin_peer/wasm_peer.h"
#include "engine/cmd/plugin/plugin_module.h"
#include "engine/dispatcher.h"
#include "engine/registry.h"
#include "engine/session.h"
#include "model/document.h"

namespace {

using namespace brendosta;

constexpr int kCallsPerRun = 50'000;
constexpr int kRuns = 2;

engine::CommandResult small_query(engine::Session&, const json::Json&) {
    return json::Json{{"ok", true}};
}

const engine::CommandRegistry& registry() {
    static const engine::CommandRegistry r = [] {
        std::vector<engine::CommandRecord> rows = engine::plugin_commands();
        rows.push_back({"bench.query", "Query", "{}", small_query, false});
        return engine::CommandRegistry(std::move(rows));
    }();
    return r;
}

engine::Session bench_session() {
    model::Document doc = model::new_document("Bench");
    doc.current_page = model::add_page(doc, "Page");
    engine::Session s = engine::session_with_document(std::move(doc));
    s.registry = &registry();
    return s;
}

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
                state.SkipWithError(r.error().text().c_str());
                return;
            }
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRuns * kCallsPerRun);
}
BENCHMARK(BM_PluginCalls100k)->Unit(benchmark::kMillisecond);

void BM_DirectCalls100k(benchmark::State& state) {
    engine::Session s = bench_session();
    const json::Json params = json::Json::object();
    for (auto _ : state)
        for (int i = 0; i < kRuns * kCallsPerRun; ++i)
            benchmark::DoNotOptimize(engine::execute_command(s, "bench.query", params));
    state.SetItemsProcessed(state.iterations() * kRuns * kCallsPerRun);
}
BENCHMARK(BM_DirectCalls100k)->Unit(benchmark::kMillisecond);

}  // namespace

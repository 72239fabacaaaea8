// How long a plug-in can hold the editor with the default fuel budget: programs that never end, each of
// one instruction mix, run on a plug-in run's budget until it is spent. The budget exists to bound
// time, so every mix should end within about 2 s: a branch loop, integer arithmetic, memory loads and
// stores, calls, and the bulk instructions (memory.fill and memory.copy of 32 MiB, table.fill of 100,000
// elements) that are charged by the elements they touch; and plug-ins that only call the engine, run by
// `plugin.run` with the editor's host: a command that reads, and one refused at once; loops of commands whose
// work grows with the document (`select.all` on 1,000 layers, `page.list` + `node.get` on 3,006); and the
// branch loop run by `plugin.run` in the editor's slices.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include <fmt/format.h>

#include <benchmark/benchmark.h>

#include "base/base64.h"
#include "bench/fixtures.h"
#include "bench/plugin_peer/wasm_peer.h"
#include "engine/cmd/plugin/plugin_run.h"
#include "engine/dispatcher.h"
#include "engine/live/server_replay.h"
#include "engine/session.h"
#include "model/document.h"
#include "model/tree.h"
#include "plugin/sandbox.h"
#include "plugin/wasm_exec.h"
#include "plugin/wasm_module.h"

namespace {

using namespace brendosta::plugin;

struct Mix {
    const char* name;
    const char* text;  // exports `run`, which loops until its fuel is gone
};

const Mix kMixes[] = {
    {"branch loop", R"((module
  (func (export "run") (loop $l (br $l)))))"},
    {"arithmetic", R"((module
  (func (export "run") (local $h i64)
    (loop $l
      (local.set $h (i64.xor (i64.mul (local.get $h) (i64.const 0x100000001b3)) (i64.const 7)))
      (br $l)))))"},
    {"loads and stores", R"((module
  (memory 1)
  (func (export "run") (local $i i32)
    (loop $l
      (i32.store (i32.and (local.get $i) (i32.const 0xfffc)) (i32.load (i32.and (local.get $i) (i32.const 0xfffc))))
      (local.set $i (i32.add (local.get $i) (i32.const 4)))
      (br $l)))))"},
    {"calls", R"((module
  (func $f (param i32) (result i32) (i32.add (local.get 0) (i32.const 1)))
  (func (export "run") (local $i i32)
    (loop $l (local.set $i (call $f (local.get $i))) (br $l)))))"},
    {"memory.fill 32 MiB", R"((module
  (memory 513)
  (func (export "run")
    (loop $l (memory.fill (i32.const 0) (i32.const 1) (i32.const 33554432)) (br $l)))))"},
    {"memory.copy 32 MiB", R"((module
  (memory 1025)
  (func (export "run")
    (loop $l (memory.copy (i32.const 33554432) (i32.const 0) (i32.const 33554432)) (br $l)))))"},
    {"table.fill 100000", R"((module
  (table $t 100000 funcref)
  (func $f)
  (elem declare func $f)
  (func (export "run")
    (loop $l (table.fill $t (i32.const 0) (ref.func $f) (i32.const 100000)) (br $l)))))"},
};

void default_budget(benchmark::State& state) {
    const Mix& mix = kMixes[state.range(0)];
    state.SetLabel(mix.name);
    const auto bytes = plugin_bench::wat_to_wasm(mix.text);
    auto module = wasm::compile_module(bytes.data(), bytes.size());
    if (!module) {
        state.SkipWithError(module.error().c_str());
        return;
    }
    const PluginLimits plugin_limits;
    wasm::ExecLimits limits;
    limits.memory_bytes = 128 * 1024 * 1024;
    limits.table_elements = 100000;
    auto inst = wasm::Instance::create(*module, limits, nullptr, 0);
    if (!inst) {
        state.SkipWithError("no instance");
        return;
    }
    const std::uint32_t run = module->find_export("run")->index;
    for (auto _ : state) {
        (*inst)->set_fuel(plugin_limits.fuel);
        if ((*inst)->call(run, {}) != wasm::Instance::Status::trapped ||
            (*inst)->trap() != wasm::Trap::out_of_fuel) {
            state.SkipWithError("the program did not run out of fuel");
            return;
        }
    }
}

BENCHMARK(default_budget)->DenseRange(0, 6)->ArgName("mix")->Unit(benchmark::kMillisecond)->Iterations(2);

// Commands a plug-in calls in a loop that never ends, each with no parameters.
const char* const kCommandMixes[] = {"view.get", "no.such.command"};

std::string command_loop(std::string_view command) {
    const std::string text = fmt::format(R"((module
  (import "pelto" "call" (func $call (param i32 i32 i32 i32) (result i32)))
  (memory (export "memory") 1)
  (data (i32.const 0) "{}")
  (data (i32.const 64) "{{}}")
  (func (export "brendosta_run") (param i32) (result i32)
    (loop $l (drop (call $call (i32.const 0) (i32.const {}) (i32.const 64) (i32.const 2))) (br $l))
    (i32.const 0))))",
                                         command, command.size());
    const auto bytes = plugin_bench::wat_to_wasm(text);
    return std::string(bytes.begin(), bytes.end());
}

// A session with the plug-in `bench.calls` of `wasm` imported, over `doc` (none: an empty page).
tl::expected<brendosta::engine::Session, std::string> session_with_plugin(
    const std::string& wasm, std::optional<brendosta::model::Document> doc = std::nullopt) {
    if (!doc) {
        doc = brendosta::model::new_document("Bench");
        doc->current_page = brendosta::model::add_page(*doc, "Page");
    }
    brendosta::engine::Session s = brendosta::engine::session_with_document(std::move(*doc));
    const brendosta::json::Json manifest{
        {"api", 3u},
        {"commands", brendosta::json::Json::array({brendosta::json::Json{{"id", "go"}, {"label", "Go"}}})},
        {"id", "bench.calls"},
        {"main", "calls.wasm"},
        {"name", "Calls"},
        {"permissions", brendosta::json::Json{{"access", "write"}}},
        {"version", "1.0"}};
    auto imported = brendosta::engine::execute_command(
        s, "plugin.import",
        brendosta::json::Json{{"manifest", manifest}, {"wasm", brendosta::base::base64_encode(wasm)}});
    if (!imported) return tl::unexpected(imported.error().text());
    return s;
}

void default_budget_of_calls(benchmark::State& state) {
    const char* command = kCommandMixes[state.range(0)];
    state.SetLabel(fmt::format("calls of {}", command));
    auto session = session_with_plugin(command_loop(command));
    if (!session) return state.SkipWithError(session.error().c_str());
    brendosta::engine::Session& s = *session;
    const brendosta::json::Json run{{"id", "bench.calls"}};
    for (auto _ : state) {
        auto r = brendosta::engine::execute_command(s, "plugin.run", run);
        if (r || r.error().text().find("instruction budget") == std::string::npos)
            return state.SkipWithError("the program did not run out of fuel");
    }
}

BENCHMARK(default_budget_of_calls)
    ->DenseRange(0, 1)
    ->ArgName("mix")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// Loops of commands whose work grows with the document, which the fuel follows: `select.all` on a page of
// 1,000 layers, `page.list` then `node.get` of the page on a page of 3,006, and the code of one screen.
struct WorkLoop {
    const char* name;
    std::size_t layers;
    std::vector<std::pair<std::string, std::string>> calls;  // command, parameters
};

const WorkLoop kWorkLoops[] = {
    {"select.all on 1000 layers", 1000, {{"select.all", "{}"}}},
    {"page.list + node.get on 3006 layers", 3006, {{"page.list", "{}"}, {"node.get", "{\\\"id\\\":1}"}}},
    {"inspect.code (react) of a screen of 30 layers",
     3006,
     {{"inspect.code", "{\\\"id\\\":2,\\\"language\\\":\\\"react\\\"}"}}},
};

std::string calls_loop(const std::vector<std::pair<std::string, std::string>>& calls) {
    std::string data, body;
    std::uint32_t at = 0;
    for (const auto& [command, params] : calls) {
        const std::uint32_t id_at = at, params_at = at + 64;
        at += 128;
        data += fmt::format("  (data (i32.const {}) \"{}\")\n  (data (i32.const {}) \"{}\")\n", id_at,
                            command, params_at, params);
        std::size_t params_len = 0;
        for (std::size_t i = 0; i < params.size(); ++i, ++params_len)
            if (params[i] == '\\') ++i;
        body += fmt::format(
            "      (drop (call $call (i32.const {}) (i32.const {}) (i32.const {}) (i32.const {})))\n", id_at,
            command.size(), params_at, params_len);
    }
    const std::string text = fmt::format(R"((module
  (import "pelto" "call" (func $call (param i32 i32 i32 i32) (result i32)))
  (memory (export "memory") 1)
{}  (func (export "brendosta_run") (param i32) (result i32)
    (loop $l
{}      (br $l))
    (i32.const 0))))",
                                         data, body);
    const auto bytes = plugin_bench::wat_to_wasm(text);
    return std::string(bytes.begin(), bytes.end());
}

// A page of `layers` layers: rectangles side by side on the page itself, or the generated screens.
brendosta::model::Document work_document(std::size_t layers, bool flat) {
    if (!flat) return brendosta::bench::generated_document(layers);
    brendosta::model::Document doc = brendosta::model::new_document("Bench");
    const brendosta::model::NodeId page = brendosta::model::add_page(doc, "Page");
    doc.current_page = page;
    for (std::size_t i = 0; i < layers; ++i)
        (void)brendosta::model::add_new_node(doc, page, brendosta::model::Rectangle{},
                                             fmt::format("Box {}", i), static_cast<double>(i % 40) * 20,
                                             static_cast<double>(i / 40) * 20, 10, 10);
    return doc;
}

void default_budget_of_work(benchmark::State& state) {
    const WorkLoop& loop = kWorkLoops[state.range(0)];
    state.SetLabel(loop.name);
    auto session =
        session_with_plugin(calls_loop(loop.calls), work_document(loop.layers, state.range(0) == 0));
    if (!session) return state.SkipWithError(session.error().c_str());
    brendosta::engine::Session& s = *session;
    const brendosta::json::Json run{{"id", "bench.calls"}};
    for (auto _ : state) {
        auto r = brendosta::engine::execute_command(s, "plugin.run", run);
        if (r || r.error().text().find("instruction budget") == std::string::npos)
            return state.SkipWithError(r ? "the program did not run out of fuel" : r.error().text().c_str());
    }
}

BENCHMARK(default_budget_of_work)
    ->DenseRange(0, 2)
    ->ArgName("loop")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The slowest mix as the editor runs it: `plugin.run` in slices of a frame's share, one slice a frame,
// the frames themselves left out.
void default_budget_in_slices(benchmark::State& state) {
    state.SetLabel("branch loop in slices");
    const auto bytes = plugin_bench::wat_to_wasm(R"((module
  (memory (export "memory") 1)
  (func (export "brendosta_run") (param i32) (result i32) (loop $l (br $l)) (i32.const 0))))");
    auto session = session_with_plugin(std::string(bytes.begin(), bytes.end()));
    if (!session) return state.SkipWithError(session.error().c_str());
    brendosta::engine::Session& s = *session;
    s.plugin_run_handover = brendosta::engine::kPluginSliceEachFrame;
    const brendosta::json::Json run{{"id", "bench.calls"}};
    for (auto _ : state) {
        auto started = brendosta::engine::execute_command(s, "plugin.run", run);
        if (!started) return state.SkipWithError(started.error().text().c_str());
        while (brendosta::engine::step_plugin_run(s, brendosta::engine::kPluginSliceEachFrame)) {
        }
        auto done = brendosta::engine::take_finished_command(s);
        if (!done || done->result ||
            done->result.error().text().find("instruction budget") == std::string::npos)
            return state.SkipWithError("the program did not run out of fuel");
    }
}

BENCHMARK(default_budget_in_slices)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

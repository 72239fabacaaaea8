// The sandbox's executor with fuel on beside wabt's interpreter in process, on four programs: a counting
// loop of 1e8 rounds, recursive fib(30), a byte copy over 16 MiB and a 1e8-step multiply-xor hash. The
// target is at most a quarter of the peer's time. Also one host call's round trip (`reply_len`) through the
// whole sandbox.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/plugin_peer/no_host.h"
#include "bench/plugin_peer/wasm_peer.h"
#include "plugin/sandbox.h"
#include "plugin/wasm_exec.h"
#include "plugin/wasm_module.h"

namespace {

using namespace brendosta::plugin;

// Every program exports `run`, taking a size and returning an i32.
const char* const kLoop = R"((module
  (func (export "run") (param $n i32) (result i32) (local $i i32)
    (loop $l
      (local.set $i (i32.add (local.get $i) (i32.const 1)))
      (br_if $l (i32.lt_u (local.get $i) (local.get $n))))
    (local.get $i))))";

const char* const kFib = R"((module
  (func $fib (param $n i32) (result i32)
    (if (result i32) (i32.lt_u (local.get $n) (i32.const 2))
      (then (local.get $n))
      (else (i32.add (call $fib (i32.sub (local.get $n) (i32.const 1)))
                     (call $fib (i32.sub (local.get $n) (i32.const 2)))))))
  (func (export "run") (param $n i32) (result i32) (call $fib (local.get $n)))))";

const char* const kCopy = R"((module
  (memory 513)
  (func (export "run") (param $n i32) (result i32) (local $i i32)
    (loop $l
      (i32.store8 (i32.add (local.get $i) (local.get $n)) (i32.load8_u (local.get $i)))
      (local.set $i (i32.add (local.get $i) (i32.const 1)))
      (br_if $l (i32.lt_u (local.get $i) (local.get $n))))
    (local.get $i))))";

const char* const kHash = R"((module
  (func (export "run") (param $n i32) (result i32) (local $i i32) (local $h i64)
    (local.set $h (i64.const 0xcbf29ce484222325))
    (loop $l
      (local.set $h (i64.xor (i64.mul (local.get $h) (i64.const 0x100000001b3)) (i64.extend_i32_u (local.get $i))))
      (local.set $i (i32.add (local.get $i) (i32.const 1)))
      (br_if $l (i32.lt_u (local.get $i) (local.get $n))))
    (i32.wrap_i64 (local.get $h)))))";

struct Program {
    const char* text;
    std::uint32_t arg;
};
const Program kPrograms[] = {{kLoop, 100000000}, {kFib, 30}, {kCopy, 16 * 1024 * 1024}, {kHash, 100000000}};

void ours(benchmark::State& state) {
    const Program& p = kPrograms[state.range(0)];
    const auto bytes = plugin_bench::wat_to_wasm(p.text);
    auto module = wasm::compile_module(bytes.data(), bytes.size());
    if (!module) {
        state.SkipWithError(module.error().c_str());
        return;
    }
    wasm::ExecLimits limits;
    limits.memory_bytes = 64 * 1024 * 1024;
    auto inst = wasm::Instance::create(*module, limits, nullptr, 0);
    const std::uint32_t run = module->find_export("run")->index;
    for (auto _ : state) {
        (*inst)->set_fuel(std::numeric_limits<std::uint64_t>::max() / 2);
        const std::uint64_t arg = p.arg;
        if ((*inst)->call(run, std::span<const std::uint64_t>(&arg, 1)) != wasm::Instance::Status::returned) {
            state.SkipWithError("trapped");
            return;
        }
        benchmark::DoNotOptimize((*inst)->results()[0]);
    }
}

void peer(benchmark::State& state) {
    const Program& p = kPrograms[state.range(0)];
    plugin_bench::Peer wabt(plugin_bench::wat_to_wasm(p.text), "run");
    for (auto _ : state)
        benchmark::DoNotOptimize(wabt.call(p.arg));
}

BENCHMARK(ours)
    ->DenseRange(0, 3)
    ->ArgName("loop_fib_copy_hash")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(peer)
    ->DenseRange(0, 3)
    ->ArgName("loop_fib_copy_hash")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

using plugin_bench::NoHost;

// One `reply_len` per round, through the sandbox's host function path.
void host_call_round_trip(benchmark::State& state) {
    const auto bytes = plugin_bench::wat_to_wasm(R"((module
  (import "pelto" "reply_len" (func $reply_len (result i32)))
  (memory (export "memory") 1)
  (func (export "brendosta_run") (param $n i32) (result i32) (local $i i32)
    (loop $l
      (drop (call $reply_len))
      (local.set $i (i32.add (local.get $i) (i32.const 1)))
      (br_if $l (i32.lt_u (local.get $i) (i32.const 1000000))))
    (i32.const 0))))");
    PluginLimits limits;
    limits.fuel = std::numeric_limits<std::uint64_t>::max() / 2;
    limits.host_calls = std::numeric_limits<std::uint32_t>::max();
    auto inst = link_host_calls(bytes, limits);
    NoHost host;
    for (auto _ : state) {
        auto out = run_plugin(**inst, "x", host);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(host_call_round_trip)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

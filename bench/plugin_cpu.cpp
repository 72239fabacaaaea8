// The sandbox's executor with fuel on beside its peers, on five programs: a counting loop of 1e8 rounds,
// recursive fib(30), a byte copy over 16 MiB, a 1e8-step multiply-xor hash and a sieve of the primes to
// 4e6. The peers: wabt's interpreter in process (`peer`) and as the `wasm-interp` program
// (`wasm_interp`, the whole process), and V8's compute under node (`node`: the call timed in node after
// warm-up runs, so its optimising tier has compiled it). The targets: at most a tenth of wabt's time and
// at most four times V8's. Also one host call's round trip (`reply_len`) through the whole sandbox.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/plugin_peer/no_host.h"
#include "bench/plugin_peer/wasm_peer.h"
#include "bench/process_run.h"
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

// Two calls at each level above the base case, so the time goes mostly to calls and returns:
// fib(30) is 832,040 and takes 2,692,537 calls of `$fib`.
const char* const kFib = R"((module
  (func $fib (param $n i32) (result i32)
    (if (result i32) (i32.lt_u (local.get $n) (i32.const 2))
      (then (local.get $n))
      (else (i32.add (call $fib (i32.sub (local.get $n) (i32.const 1)))
                     (call $fib (i32.sub (local.get $n) (i32.const 2)))))))
  (func (export "run") (param $n i32) (result i32) (call $fib (local.get $n)))))";

// Copies bytes 0 to n - 1 to n to 2n - 1. With n at 16 MiB the last store lands on the last byte
// below 32 MiB; 513 pages of 64 KiB are one page more than that, so a larger size in `kPrograms`
// needs more pages here. The test stands at the loop's end, so a size of 0 would still copy one
// byte.
const char* const kCopy = R"((module
  (memory 513)
  (func (export "run") (param $n i32) (result i32) (local $i i32)
    (loop $l
      (i32.store8 (i32.add (local.get $i) (local.get $n)) (i32.load8_u (local.get $i)))
      (local.set $i (i32.add (local.get $i) (i32.const 1)))
      (br_if $l (i32.lt_u (local.get $i) (local.get $n))))
    (local.get $i))))";

// Each round multiplies the hash the round before left, so no round can be skipped or run out of
// order. The product wraps at 64 bits, and `run` returns the low 32 bits.
const char* const kHash = R"((module
  (func (export "run") (param $n i32) (result i32) (local $i i32) (local $h i64)
    (local.set $h (i64.const 0xcbf29ce484222325))
    (loop $l
      (local.set $h (i64.xor (i64.mul (local.get $h) (i64.const 0x100000001b3)) (i64.extend_i32_u (local.get $i))))
      (local.set $i (i32.add (local.get $i) (i32.const 1)))
      (br_if $l (i32.lt_u (local.get $i) (local.get $n))))
    (i32.wrap_i64 (local.get $h)))))";

// A byte of 0 means prime, and `run` returns how many there are from 2 to n. The fill clears the
// marks of the call before, which matters because one instance serves several calls. Marking
// starts at i * i, as smaller multiples have a smaller factor, and stops once i * i passes n: for
// 4,000,000 at i = 2001. Bytes 0 to n need 4,000,001 bytes, and 62 pages give 4,063,232.
const char* const kSieve = R"((module
  (memory 62)
  (func (export "run") (param $n i32) (result i32) (local $i i32) (local $j i32) (local $count i32)
    (memory.fill (i32.const 0) (i32.const 0) (i32.add (local.get $n) (i32.const 1)))
    (local.set $i (i32.const 2))
    (block $done
      (loop $outer
        (br_if $done (i32.gt_u (i32.mul (local.get $i) (local.get $i)) (local.get $n)))
        (if (i32.eqz (i32.load8_u (local.get $i)))
          (then
            (local.set $j (i32.mul (local.get $i) (local.get $i)))
            (block $marked
              (loop $mark
                (br_if $marked (i32.gt_u (local.get $j) (local.get $n)))
                (i32.store8 (local.get $j) (i32.const 1))
                (local.set $j (i32.add (local.get $j) (local.get $i)))
                (br $mark)))))
        (local.set $i (i32.add (local.get $i) (i32.const 1)))
        (br $outer)))
    (local.set $i (i32.const 2))
    (loop $count
      (local.set $count (i32.add (local.get $count) (i32.eqz (i32.load8_u (local.get $i)))))
      (local.set $i (i32.add (local.get $i) (i32.const 1)))
      (br_if $count (i32.le_u (local.get $i) (local.get $n))))
    (local.get $count))))";

struct Program {
    const char* text;
    std::uint32_t arg;
};
// The benchmarks' argument is an index into this table, so its order has to match the names in
// `loop_fib_copy_hash_sieve`, and its length the `DenseRange(0, 4)` of each registration.
const Program kPrograms[] = {
    {kLoop, 100000000}, {kFib, 30}, {kCopy, 16 * 1024 * 1024}, {kHash, 100000000}, {kSieve, 4000000}};

// Compiling, instantiating and finding the export come before the timed loop, so a round measures
// the call alone.
void ours(benchmark::State& state) {
    const Program& p = kPrograms[state.range(0)];
    const auto bytes = plugin_bench::wat_to_wasm(p.text);
    auto module = wasm::compile_module(bytes.data(), bytes.size());
    if (!module) {
        state.SkipWithError(module.error().c_str());
        return;
    }
    wasm::ExecLimits limits;
    // Room for the largest memory among the programs, the copy's 513 pages, just over 32 MiB.
    limits.memory_bytes = 64 * 1024 * 1024;
    auto inst = wasm::Instance::create(*module, limits, nullptr, 0);
    const std::uint32_t run = module->find_export("run")->index;
    // Fuel is set anew each round, so no round starts on what the last one left. Metering stays
    // on, but the budget is far too large for these programs to spend.
    for (auto _ : state) {
        (*inst)->set_fuel(std::numeric_limits<std::uint64_t>::max() / 2);
        // Arguments travel as 64-bit slots, so the 32-bit size is widened first.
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
    // Built once outside the loop, so wabt's set-up stays out of the time, as it does in `ours`.
    plugin_bench::Peer wabt(plugin_bench::wat_to_wasm(p.text), "run");
    for (auto _ : state)
        benchmark::DoNotOptimize(wabt.call(p.arg));
}

// A program's module in a file of the run's temporary folder, for the peers that run as processes.
std::filesystem::path module_file(const Program& p, std::string_view extra = {}) {
    std::string text = p.text;
    if (!extra.empty()) {
        // The 5 steps past `(func`, giving `(func $run (export "run")`: the added text can then
        // call the function by name.
        text.insert(text.find("(func (export \"run\")") + 5, " $run");
        // The last parenthesis closes the module, so the added text goes in just before it and
        // becomes a field of the module.
        text.insert(text.rfind(')'), extra);
    }
    const auto bytes = plugin_bench::wat_to_wasm(text);
    const auto dir = std::filesystem::temp_directory_path();
    // The process id keeps two runs of the benchmark apart. Within one run every call gives the
    // same path, so a caller has to be done with its file before the next call.
    const auto path = dir / ("plugin_cpu_" + std::to_string(::getpid()) + ".wasm");
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // another process opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// wasm-interp runs every export that takes nothing: a `main` calling `run` with the program's size.
void wasm_interp(benchmark::State& state) {
    const Program& p = kPrograms[state.range(0)];
    const auto file = module_file(
        p, "(func (export \"main\") (result i32) (call $run (i32.const " + std::to_string(p.arg) + ")))");
    for (auto _ : state) {
        const auto run = brendosta::bench::run_program("wasm-interp", {file.string(), "--run-all-exports"});
        if (run.status != 0) {
            state.SkipWithError("wasm-interp isn't there or failed");
            // Leaves the loop rather than the function, so the file is still removed below.
            break;
        }
        state.SetIterationTime(run.seconds);
    }
    std::filesystem::remove(file);
}

// node times each call itself with its high-resolution clock, after three calls to warm up.
const char* const kNodeScript = R"(const fs = require('fs');
const [file, arg, turns] = process.argv.slice(2);
const run = new WebAssembly.Instance(new WebAssembly.Module(fs.readFileSync(file))).exports.run;
for (let i = 0; i < 3; ++i) run(+arg);
const times = [];
for (let i = 0; i < +turns; ++i) {
  const t = process.hrtime.bigint();
  run(+arg);
  times.push(Number(process.hrtime.bigint() - t) / 1e9);
}
console.log(times.join('\n'));
)";

// One node process makes all the timed calls before the benchmark loop starts; the loop only hands
// their times over, one a round.
void node(benchmark::State& state) {
    const Program& p = kPrograms[state.range(0)];
    const auto file = module_file(p);
    const auto script = std::filesystem::path(file).replace_extension(".js");
    std::ofstream(script) << kNodeScript;
    const std::string command = "node " + script.string() + " " + file.string() + " " +
                                std::to_string(p.arg) + " " + std::to_string(state.max_iterations);
    std::vector<double> times;
    // `popen` starts a shell, so it can succeed even where node is missing. That case shows up as
    // too few times read.
    if (FILE* out = ::popen(command.c_str(), "r")) {
        double t = 0;
        while (std::fscanf(out, "%lf", &t) == 1)
            times.push_back(t);
        ::pclose(out);
    }
    // `pclose` has waited for the process to end, so nothing still reads these files.
    std::filesystem::remove(file);
    std::filesystem::remove(script);
    // Checked before the loop, which takes one entry a round without a bounds check.
    if (times.size() < static_cast<std::size_t>(state.max_iterations)) {
        state.SkipWithError("node isn't there or failed");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state)
        state.SetIterationTime(times[i++]);
}

BENCHMARK(ours)
    ->DenseRange(0, 4)
    ->ArgName("loop_fib_copy_hash_sieve")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(peer)
    ->DenseRange(0, 4)
    ->ArgName("loop_fib_copy_hash_sieve")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(wasm_interp)
    ->DenseRange(0, 4)
    ->ArgName("loop_fib_copy_hash_sieve")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
// Manual time is essential here: the loop's own clock would measure only reads from a vector. The
// fixed count of 3 is also the number of turns passed to the script.
BENCHMARK(node)
    ->DenseRange(0, 4)
    ->ArgName("loop_fib_copy_hash_sieve")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

using plugin_bench::NoHost;

// One `reply_len` per round, through the sandbox's host function path.
void host_call_round_trip(benchmark::State& state) {
    // The module calls the import 1,000,000 times in one run, which makes the cost of entering and
    // leaving the sandbox small beside the calls.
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
    // Each run makes a million host calls, so both this limit and the fuel are raised to keep
    // either from ending it early.
    limits.host_calls = std::numeric_limits<std::uint32_t>::max();
    auto inst = link_host_calls(bytes, limits);
    NoHost host;
    for (auto _ : state) {
        auto out = run_plugin(**inst, "x", host);
        benchmark::DoNotOptimize(out);
    }
    // Items are host calls, so the rate reads as calls per second; a round of 50 ms would mean 50
    // ns a call. The factor must match the loop bound in the module.
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(host_call_round_trip)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

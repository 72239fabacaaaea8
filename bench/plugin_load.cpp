// Loading a 16 MiB plug-in module: our load, validation and compilation (one streaming pass) beside
// wabt's own load of it as wasm-interp does, time and peak heap. The target is at most 1.5 times the peer
// in both.

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/heap_counter.h"
#include "bench/plugin_peer/wasm_peer.h"
#include "plugin/sandbox.h"

namespace {

// Writes an unsigned LEB128 number: seven bits a byte, lowest first, with the top bit set while
// more follow. 16000 becomes 0x80 0x7D (0 + 125 * 128). The loop tests at its end so that 0 still
// writes one byte.
void leb(std::vector<std::uint8_t>& out, std::uint64_t v) {
    do {
        std::uint8_t b = v & 0x7F;
        v >>= 7;
        if (v) b |= 0x80;
        out.push_back(b);
    } while (v);
}

// The size goes in front of the contents, so a body must be complete before it is passed in.
// WebAssembly wants these sections in rising id order, which big_module keeps: 1, 3, 5, 7, 10.
void section(std::vector<std::uint8_t>& m, std::uint8_t id, const std::vector<std::uint8_t>& body) {
    m.push_back(id);
    leb(m, body.size());
    m.insert(m.end(), body.begin(), body.end());
}

// Functions of type (i32) -> i32, each a long run of additions, the first exported as brendosta_run.
const std::vector<std::uint8_t>& big_module() {
    static const std::vector<std::uint8_t> bytes = [] {
        constexpr std::size_t kFuncs = 16000;
        constexpr std::size_t kAdds = 340;  // 3 bytes each: about 1 KB a body
        std::vector<std::uint8_t> m = {0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00};
        section(m, 1, {0x01, 0x60, 0x01, 0x7F, 0x01, 0x7F});
        std::vector<std::uint8_t> funcs;
        leb(funcs, kFuncs);
        // One entry per function. This count and the number of bodies in section 10 must agree, so
        // both come from kFuncs.
        funcs.insert(funcs.end(), kFuncs, 0x00);
        section(m, 3, funcs);
        section(m, 5, {0x01, 0x00, 0x01});
        section(m, 7, {0x02, 0x06, 'm', 'e', 'm', 'o', 'r', 'y', 0x02, 0x00, 0x0D, 'b',  'r',
                       'e',  'n',  'd', 'o', 's', 't', 'a', '_', 'r',  'u',  'n',  0x00, 0x00});
        // A finished body is 3 + 340 * 3 + 1 = 1024 bytes, and its size prefix takes two more.
        // 16000 of them make about 16.4 million bytes.
        std::vector<std::uint8_t> body = {0x00, 0x20, 0x00};
        for (std::size_t i = 0; i < kAdds; ++i)
            body.insert(body.end(), {0x41, 0x01, 0x6A});
        body.push_back(0x0B);
        std::vector<std::uint8_t> code;
        leb(code, kFuncs);
        for (std::size_t i = 0; i < kFuncs; ++i) {
            leb(code, body.size());
            code.insert(code.end(), body.begin(), body.end());
        }
        section(m, 10, code);
        return m;
    }();
    return bytes;
}

// The module is built before the loop, so neither its making nor its own bytes count. Each pass
// measures the peak against what was live just before the load, and the highest of the passes is
// reported.
template <class F>
void measure(benchmark::State& state, F&& load) {
    const auto& bytes = big_module();
    long long peak = 0;
    for (auto _ : state) {
        const long long base = bench_heap::live.load();
        bench_heap::reset_peak();
        load(bytes);
        peak = std::max(peak, bench_heap::peak.load() - base);
    }
    state.counters["module_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
}

void ours(benchmark::State& state) {
    measure(state, [&](const std::vector<std::uint8_t>& bytes) {
        brendosta::plugin::PluginLimits limits;
        // 32 MiB leaves ample room above the module's 16.4 million bytes, so the size limit
        // doesn't turn it away.
        limits.module_bytes = 32 * 1024 * 1024;
        auto m = brendosta::plugin::load_plugin_module(bytes, limits.module_bytes);
        if (!m) state.SkipWithError(m.error().message().c_str());
        // The loaded module dies when the lambda returns, so its release is timed too, as it is
        // inside peer_load.
        benchmark::DoNotOptimize(m);
    });
}

void peer(benchmark::State& state) {
    measure(state, [&](const std::vector<std::uint8_t>& bytes) {
        if (!plugin_bench::peer_load(bytes)) state.SkipWithError("the peer refused the module");
    });
}

// A fixed count of three passes for both sides, rather than one chosen from how long each pass
// takes.
BENCHMARK(ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(peer)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

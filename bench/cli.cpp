// The console program from process start to its last byte of output: `info`, and `convert` from .pelto
// to .json and back, on synthetic documents of 1e3, 1e4 and 1e5 layers, and a REST API file JSON to
// .json beside `jq`. Each run is a real process
// (the brendosta-cli next to this benchmark's build folder, or $BRENDOSTA_CLI); the time is wall clock
// up to the end of its output and its exit, the memory its peak resident set.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "apps/brendosta-cli/files.h"
#include "apps/brendosta-cli/fixtures.h"
#include "bench/process_run.h"
#include "bench/rest_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace brendosta;
using bench::ProcessRun;
using bench::run_cli;

fs::path scratch_path() {
    return fs::temp_directory_path() / ("pelto-bench-cli-" + std::to_string(::getpid()));
}
const fs::path& scratch() {
    static const fs::path dir = [] {
        fs::path d = scratch_path();
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// The fixture of `layers` layers as a .pelto file and as its .json form.
struct Fixture {
    std::string pelto;
    std::string json;
};
const Fixture& fixture(std::size_t layers) {
    static std::map<std::size_t, Fixture> made;
    auto it = made.find(layers);
    if (it != made.end()) return it->second;
    Fixture f;
    f.pelto = (scratch() / ("doc" + std::to_string(layers) + ".pelto")).string();
    f.json = (scratch() / ("doc" + std::to_string(layers) + ".json")).string();
    // Made in a child process: a spawned program's peak resident set starts from its parent's, so this
    // process must never hold the large documents itself.
    const pid_t maker = ::fork();
    if (maker == 0) {
        const auto doc = cli::synthetic_document(layers);
        auto bytes = cli::native_document_bytes(doc);
        auto text = cli::document_json_text(doc);
        if (!bytes || !text) ::_exit(1);
        std::ofstream(f.pelto, std::ios::binary) << *bytes;
        std::ofstream(f.json, std::ios::binary) << *text;
        ::_exit(0);
    }
    int status = -1;
    if (maker > 0) ::waitpid(maker, &status, 0);
    if (status != 0) f = {};
    return made.emplace(layers, std::move(f)).first->second;
}

void report(benchmark::State& state, const ProcessRun& last, long peak) {
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
    state.counters["out_bytes"] = static_cast<double>(last.output_bytes);
    state.counters["layers/s"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void timed(benchmark::State& state, const std::vector<std::string>& args) {
    ProcessRun last;
    long peak = 0;
    for (auto _ : state) {
        last = run_cli(args);
        if (last.status != 0) {
            state.SkipWithError("brendosta-cli failed (is it built?)");
            return;
        }
        state.SetIterationTime(last.seconds);
        peak = std::max(peak, last.peak_kib);
    }
    report(state, last, peak);
}

void BM_InfoProcess(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<std::size_t>(state.range(0)));
    timed(state, {"info", f.pelto, "--no-system-fonts"});
}
BENCHMARK(BM_InfoProcess)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_InfoJsonProcess(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<std::size_t>(state.range(0)));
    timed(state, {"info", f.pelto, "--json", "--no-system-fonts"});
}
BENCHMARK(BM_InfoJsonProcess)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ConvertPeltoToJsonProcess(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<std::size_t>(state.range(0)));
    const std::string out = (scratch() / ("out" + std::to_string(state.range(0)) + ".json")).string();
    timed(state, {"convert", f.pelto, out, "--no-system-fonts"});
}
BENCHMARK(BM_ConvertPeltoToJsonProcess)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ConvertJsonToPeltoProcess(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<std::size_t>(state.range(0)));
    const std::string out = (scratch() / ("out" + std::to_string(state.range(0)) + ".pelto")).string();
    timed(state, {"convert", f.json, out, "--no-system-fonts"});
}
BENCHMARK(BM_ConvertJsonToPeltoProcess)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A 16384-pixel square rendered from an SVG a billion units wide (the largest output there is, 1 GiB of
// pixels): a filled circle (0), the same with a wide stroke (1), whose outline is long at the document's
// tolerance. The peak resident set is the figure.
void BM_RenderHugeSvgProcess(benchmark::State& state) {
    const bool stroked = state.range(0) != 0;
    const std::string svg = (scratch() / (stroked ? "huge-stroked.svg" : "huge.svg")).string();
    std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1e9\" height=\"1e9\">"
                       << "<circle cx=\"5e8\" cy=\"5e8\" r=\"4e8\" fill=\"#f80\""
                       << (stroked ? " stroke=\"#048\" stroke-width=\"4e7\"" : "") << "/></svg>\n";
    const std::string out = (scratch() / "huge.png").string();
    ProcessRun last;
    long peak = 0;
    for (auto _ : state) {
        last = run_cli({"render", svg, "-o", out, "--no-system-fonts"});
        if (last.status != 0) {
            state.SkipWithError("brendosta-cli failed (is it built?)");
            return;
        }
        state.SetIterationTime(last.seconds);
        peak = std::max(peak, last.peak_kib);
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
    state.SetLabel(stroked ? "stroked circle" : "filled circle");
}
BENCHMARK(BM_RenderHugeSvgProcess)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A 480 × 360 drawing exported to PNG beside rsvg-convert on the same file, one process each: at this
// size the peak resident set is mostly what a program holds to start, and the ratio is the figure.
void BM_ExportSmallSvgBesideRsvg(benchmark::State& state) {
    const std::string svg = (scratch() / "small.svg").string();
    std::ofstream(svg) << R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="480" height="360">
<rect width="480" height="360" fill="#f4f1ea"/>
<circle cx="120" cy="140" r="80" fill="#e4572e"/>
<rect x="220" y="60" width="200" height="140" rx="16" fill="#29335c" opacity="0.85"/>
<path d="M40 320 C 140 220, 260 380, 440 280" stroke="#f3a712" stroke-width="12" fill="none"/>
<linearGradient id="g" x1="0" x2="1"><stop offset="0" stop-color="#669bbc"/><stop offset="1" stop-color="#003049"/></linearGradient>
<ellipse cx="330" cy="280" rx="90" ry="40" fill="url(#g)"/>
</svg>
)svg";
    const std::string out = (scratch() / "small.png").string(),
                      peer_out = (scratch() / "small-peer.png").string();
    long own = 0, peer = 0;
    for (auto _ : state) {
        const ProcessRun ours = run_cli({"export", svg, "-o", out});
        const ProcessRun theirs = bench::run_program("rsvg-convert", {svg, "-o", peer_out});
        if (theirs.status != 0) {
            state.SkipWithError("rsvg-convert is not installed");
            return;
        }
        if (ours.status != 0) {
            state.SkipWithError("brendosta-cli failed (is it built?)");
            return;
        }
        state.SetIterationTime(ours.seconds);
        own = std::max(own, ours.peak_kib);
        peer = std::max(peer, theirs.peak_kib);
    }
    state.counters["peak_MiB"] = static_cast<double>(own) / 1024.0;
    state.counters["rsvg_peak_MiB"] = static_cast<double>(peer) / 1024.0;
    state.counters["memory_ratio"] = peer > 0 ? static_cast<double>(own) / static_cast<double>(peer) : 0;
}
BENCHMARK(BM_ExportSmallSvgBesideRsvg)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// A .json of 1e5 layers converted to .json beside `jq -c .` of the same file, in turns, the side that
// starts alternating: the document's own .json (0: about 69 MB; the output is as large) and a REST API
// file JSON (1: about 90 MB, the output indented 230 MB). The time is ours; the median of the turns'
// ratios (ours over jq's wall clock) is the figure.
void BM_ConvertJsonBesideJq(benchmark::State& state) {
    constexpr std::size_t kLayers = 100000;
    const bool rest = state.range(0) != 0;
    std::string in = (scratch() / ("rest" + std::to_string(kLayers) + ".json")).string();
    if (!rest) {
        in = fixture(kLayers).json;
    } else if (!fs::exists(in)) {
        // Made in a child process, for the reason fixture() gives.
        const pid_t maker = ::fork();
        if (maker == 0)
            std::_Exit((std::ofstream(in, std::ios::binary) << bench::rest_text(kLayers, false)) ? 0 : 1);
        int status = -1;
        if (maker > 0) ::waitpid(maker, &status, 0);
        if (status != 0) in.clear();
    }
    if (in.empty()) {
        state.SkipWithError("the input could not be made");
        return;
    }
    const std::string out = (scratch() / (rest ? "rest-out.json" : "doc-out.json")).string();
    std::vector<double> ratios, peer_ms;
    long own = 0, peer = 0;
    for (auto _ : state) {
        const bool peer_first = ratios.size() % 2 == 1;
        ProcessRun theirs;
        if (peer_first) theirs = bench::run_program("jq", {"-c", ".", in});
        const ProcessRun ours = run_cli({"convert", in, out, "--no-system-fonts"});
        if (!peer_first) theirs = bench::run_program("jq", {"-c", ".", in});
        if (theirs.status != 0) {
            state.SkipWithError("jq is not installed");
            return;
        }
        if (ours.status != 0) {
            state.SkipWithError("brendosta-cli failed (is it built?)");
            return;
        }
        state.SetIterationTime(ours.seconds);
        ratios.push_back(ours.seconds / theirs.seconds);
        peer_ms.push_back(theirs.seconds * 1e3);
        own = std::max(own, ours.peak_kib);
        peer = std::max(peer, theirs.peak_kib);
    }
    const auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.SetLabel(rest ? "REST API file JSON" : "document .json");
    state.counters["jq_ms"] = median(peer_ms);
    state.counters["ratio"] = median(ratios);
    state.counters["peak_MiB"] = static_cast<double>(own) / 1024.0;
    state.counters["jq_peak_MiB"] = static_cast<double>(peer) / 1024.0;
}
BENCHMARK(BM_ConvertJsonBesideJq)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

// The floor every run above pays: a process that only prints its version.
void BM_VersionProcess(benchmark::State& state) {
    ProcessRun last;
    for (auto _ : state) {
        last = run_cli({"--version"});
        state.SetIterationTime(last.seconds);
    }
    state.counters["peak_MiB"] = static_cast<double>(last.peak_kib) / 1024.0;
}
BENCHMARK(BM_VersionProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

struct Cleanup {
    ~Cleanup() {
        std::error_code ec;
        fs::remove_all(scratch_path(), ec);
    }
} cleanup;

}  // namespace

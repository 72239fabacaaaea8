// SVG reading measured beside its peers in one run: bytes to our DOM against `xmllint --noout` on a
// 150k-rectangle file (time and peak memory, each a process of its own), and the icon theme to resolved
// trees against `rsvg-convert -w 1 -h 1` per icon less its start-up.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "svg/tree.h"
#include "svg/xml_reader.h"

// Measures reading SVG at two depths, from bytes to a DOM and from bytes to resolved trees, and
// checks that two inputs built to explode in size are refused. The DOM benchmarks share one
// generated file, read once in this process for throughput and once per iteration in child
// processes for the comparison. The icon benchmark times our side in this process and the peer as
// one process per icon, so it first estimates the peer's start-up and subtracts it.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace brendosta::svg;

// The status holds the raw wait status, where 0 means a normal exit with code 0; the initial -1
// marks a process that could not be started.
struct Run {
    double seconds = 0;
    long peak_kib = 0;
    int status = -1;
};

Run spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::vector<std::string> owned = args;
    for (auto& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run r;
    // The clock starts just before the spawn, so process creation counts, while the preparation of
    // arguments and redirections does not.
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, owned[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return r;
    struct rusage usage {};
    ::wait4(pid, &r.status, 0, &usage);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peak_kib = usage.ru_maxrss;
    return r;
}

std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Our reader in a child process of its own that reads the file as xmllint does: time and peak memory.
Run own_reader_process(const std::string& path) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        // The file is read inside the child, so its buffer counts in the peak memory and the
        // reading counts in the time.
        std::string bytes = read_file(path);
        auto doc = read_xml(bytes);
        ::_exit(doc ? 0 : 1);
    }
    // Only the parent gets here, since the child leaves through _exit. That call runs no
    // destructors, so freeing the DOM and the bytes is not part of the child's measured time.
    Run r;
    struct rusage usage {};
    ::wait4(pid, &r.status, 0, &usage);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peak_kib = usage.ru_maxrss;
    return r;
}

const std::string& rect_file() {
    static const std::string path = [] {
        std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4000\" height=\"4000\">\n";
        for (int i = 0; i < 150000; ++i)
            s += "<rect x=\"" + std::to_string(i % 4000) + "\" y=\"" + std::to_string(i / 40) +
                 "\" width=\"10\" height=\"12\" fill=\"#3366cc\"/>\n";
        s += "</svg>\n";
        std::string p = (fs::temp_directory_path() / "pelto_bench_rects.svg").string();
        std::ofstream(p, std::ios::binary) << s;
        return p;
    }();
    return path;
}

// The bytes are loaded once before the loop, so this measures parsing alone, without disk access
// or process start-up.
void BM_SvgDomFromBytes(benchmark::State& state) {
    std::string bytes = read_file(rect_file());
    std::size_t memory = 0;
    for (auto _ : state) {
        auto doc = read_xml(bytes);
        memory = doc ? doc->memory_bytes() : 0;
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["input_MB"] = static_cast<double>(bytes.size()) / 1e6;
    // Memory held by the DOM per byte of input: a value of 3 means that a 10 MB file needs 30 MB.
    // It drops to 0 when the parse fails.
    state.counters["dom_per_input"] = static_cast<double>(memory) / static_cast<double>(bytes.size());
}
BENCHMARK(BM_SvgDomFromBytes)->Unit(benchmark::kMillisecond);

// One iteration runs both, each as a process reading the same file: the ratios are ours over xmllint's.
void BM_SvgDomBesideXmllint(benchmark::State& state) {
    const std::string& path = rect_file();
    double own_s = 0, peer_s = 0;
    long own_kib = 0, peer_kib = 0;
    for (auto _ : state) {
        Run own = own_reader_process(path);
        Run peer = spawn({"xmllint", "--noout", path});
        if (peer.status != 0) {
            state.SkipWithError("xmllint is not installed");
            return;
        }
        own_s += own.seconds, peer_s += peer.seconds;
        own_kib = std::max(own_kib, own.peak_kib), peer_kib = std::max(peer_kib, peer.peak_kib);
        // The loop runs both programs, but only our share is reported as the iteration time; the
        // peer's average is given as xmllint_ms.
        state.SetIterationTime(own.seconds);
    }
    state.counters["time_ratio"] = own_s / peer_s;
    state.counters["peak_ratio"] = static_cast<double>(own_kib) / static_cast<double>(peer_kib);
    state.counters["own_peak_MB"] = static_cast<double>(own_kib) / 1024;
    state.counters["xmllint_peak_MB"] = static_cast<double>(peer_kib) / 1024;
    state.counters["xmllint_ms"] = peer_s * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SvgDomBesideXmllint)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Returns an empty list when the theme directory is absent, which the caller turns into a skipped
// benchmark. The error code overloads keep a missing or unreadable directory from throwing.
std::vector<fs::path> icons() {
    std::vector<fs::path> out;
    std::error_code ec;
    const fs::path root = "/usr/share/icons/Adwaita";
    if (!fs::is_directory(root, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (!ec && it->path().extension() == ".svg") out.push_back(it->path());
    // Directory iteration has no specified order, so sorting gives the same sequence of files on
    // each run.
    std::sort(out.begin(), out.end());
    return out;
}

void BM_SvgIconTreesBesideRsvg(benchmark::State& state) {
    auto files = icons();
    if (files.empty()) {
        state.SkipWithError("adwaita-icon-theme is not installed");
        return;
    }
    std::vector<std::string> bytes;
    for (const auto& f : files)
        bytes.push_back(read_file(f));
    // The peer's start-up: the fastest of a few runs on an empty drawing.
    std::string empty = (fs::temp_directory_path() / "pelto_bench_empty.svg").string();
    std::ofstream(empty) << "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'/>";
    // Starts far above any real run, so the first measurement replaces it. The minimum of five is
    // used because disturbances from the system only ever add time.
    double startup = 1e9;
    for (int i = 0; i < 5; ++i) {
        Run r = spawn({"rsvg-convert", "-w", "1", "-h", "1", empty});
        if (r.status != 0) {
            state.SkipWithError("rsvg-convert is not installed");
            return;
        }
        startup = std::min(startup, r.seconds);
    }
    // The peer is measured once, outside the timed loop. Each icon is clamped at zero, because a
    // run may beat the start-up estimate: 0.010 s against 0.012 s counts as 0 and not as -0.002,
    // which would shrink the total.
    double peer = 0;
    for (const auto& f : files)
        peer += std::max(0.0, spawn({"rsvg-convert", "-w", "1", "-h", "1", f.string()}).seconds - startup);
    double own = 0;
    std::size_t parsed = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // Reset per iteration, so the counter tells how many icons one pass could read; each
        // success adds 1 and each failure 0.
        parsed = 0;
        for (const auto& b : bytes)
            parsed += read_svg_for_import(b).has_value();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        own += s;
        state.SetIterationTime(s);
    }
    // The sum becomes the average of one pass over all icons, which makes it comparable with the
    // peer's single pass.
    own /= static_cast<double>(state.iterations());
    state.counters["icons"] = static_cast<double>(files.size());
    state.counters["parsed"] = static_cast<double>(parsed);
    state.counters["rsvg_ms_less_startup"] = peer * 1000;
    state.counters["time_ratio"] = own / peer;
}
BENCHMARK(BM_SvgIconTreesBesideRsvg)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Ten levels of ten uses each: the element limit ends it.
void BM_SvgUseBomb(benchmark::State& state) {
    std::string body =
        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><defs><rect id='l0' width='1' "
        "height='1'/>";
    // Each group uses the one before it ten times, so l1 stands for 10 rectangles, l2 for 100 and
    // l10 for 10,000,000,000, from only about two kilobytes of text.
    for (int level = 1; level <= 10; ++level) {
        body += "<g id='l" + std::to_string(level) + "'>";
        for (int k = 0; k < 10; ++k)
            body += "<use href='#l" + std::to_string(level - 1) + "'/>";
        body += "</g>";
    }
    body += "</defs><use href='#l10'/></svg>";
    for (auto _ : state) {
        // Success here is a refusal: a tree that comes back means the expansion was carried out,
        // and the benchmark reports an error.
        auto tree = parse_svg_tree(body);
        if (tree) state.SkipWithError("the element limit was not reached");
    }
}
BENCHMARK(BM_SvgUseBomb)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Nine levels of ten references each: libxml2's amplification guard ends it early.
void BM_SvgEntityBomb(benchmark::State& state) {
    std::string s = "<!DOCTYPE svg [<!ENTITY a0 'aaaaaaaaaa'>";
    // Entity a0 is 10 characters long and each further one repeats its predecessor ten times, so
    // a1 has 100 and a9 has 10,000,000,000, while the source stays under a kilobyte.
    for (int i = 1; i <= 9; ++i) {
        s += "<!ENTITY a" + std::to_string(i) + " '";
        for (int k = 0; k < 10; ++k)
            s += "&a" + std::to_string(i - 1) + ";";
        s += "'>";
    }
    // The last entity is referenced both in an attribute and in the content, so each of the two
    // places would call for the expansion.
    s += "]><svg a='&a9;'>&a9;</svg>";
    for (auto _ : state) {
        auto doc = read_xml(s);
        if (doc) state.SkipWithError("the entity bomb was expanded");
    }
}
BENCHMARK(BM_SvgEntityBomb)->Unit(benchmark::kMillisecond);

}  // namespace

// SVG import measured beside rsvg-convert in one run, each side a process of its own (time and peak
// memory): 150k rectangles to layers, an 80-line text to text layers, and imported drawings rendered to PNG
// (10k rounded rectangles at alpha 0.8; 50 drop shadows at sigma 8). Peers run with `-w 1 -h 1` where the
// figure is about reading, at full size where it is about drawing; the ratios are ours over theirs.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/tree.h"
#include "render/codecs/raster_export.h"
#include "render/render.h"
#include "svg/import_layers.h"

// Compares importing an SVG file, with or without rendering it to PNG, against an external
// converter given the same file. Each benchmark picks a generated file and a render flag and hands
// both to side_by_side, which runs our work in a forked child and the peer in a spawned one. Both
// children end in wait_for, so time and peak memory are taken the same way on both sides. The
// input files are written once per process, before the timed loop.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace brendosta;

// The status is the raw wait status, not the exit code: it is 0 only after a normal exit with code
// 0, while an exit code of 1 shows as 256. The initial -1 makes a process that never started count
// as failed.
struct Run {
    double seconds = 0;
    long peak_kib = 0;
    int status = -1;
};

// wait4 returns the resource usage of this one child, whereas the usage of all children together
// would keep the highest peak of any earlier run. The clock is read after the child has been
// reaped, so start-up and exit are part of the time; start must be taken before the child is
// created.
Run wait_for(pid_t pid, std::chrono::steady_clock::time_point start) {
    Run r;
    struct rusage usage {};
    ::wait4(pid, &r.status, 0, &usage);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peak_kib = usage.ru_maxrss;
    return r;
}

Run spawn(const std::vector<std::string>& args) {
    // argv needs writable character pointers, so the constant arguments are copied, and the copy
    // must outlive the spawn call.
    std::vector<std::string> owned = args;
    std::vector<char*> argv;
    for (auto& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, owned[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return {};
    return wait_for(pid, start);
}

// Our side in a child process, so that its peak memory is its own.
Run own_process(const std::function<bool()>& work) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    // _exit ends the child without running the exit handlers or flushing the stdio buffers it
    // inherited from the parent. The result of work travels back only as the exit code, so nothing
    // it builds reaches the parent.
    if (pid == 0) ::_exit(work() ? 0 : 1);
    return wait_for(pid, start);
}

std::string read_file(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string write_temp(const std::string& name, const std::string& text) {
    std::string p = (fs::temp_directory_path() / name).string();
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

const std::string& rect_file() {
    static const std::string path = [] {
        std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4000\" height=\"4000\">\n";
        // Neighbours overlap heavily, since x moves by 1 and y by 1 every 40 rectangles: number
        // 4100 sits at x = 100, y = 102. The last starts at y = 3749 and ends at 3761, within the
        // height of 4000.
        for (int i = 0; i < 150000; ++i)
            s += "<rect x=\"" + std::to_string(i % 4000) + "\" y=\"" + std::to_string(i / 40) +
                 "\" width=\"10\" height=\"12\" fill=\"#3366cc\"/>\n";
        return write_temp("pelto_bench_import_rects.svg", s + "</svg>\n");
    }();
    return path;
}

const std::string& text_file() {
    static const std::string path = [] {
        std::string s =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"1700\"><text "
            "font-family=\"sans-serif\" font-size=\"16\">\n";
        // Each tspan sets its own x and y, so each starts a new line; the baselines run from 20 to
        // 20 + 20 * 79 = 1600, inside the height of 1700.
        for (int i = 0; i < 80; ++i)
            s += "<tspan x=\"20\" y=\"" + std::to_string(20 + 20 * i) + "\">Line " + std::to_string(i) +
                 ": the quick brown fox jumps over the lazy dog, again and again.</tspan>\n";
        return write_temp("pelto_bench_import_text.svg", s + "</text></svg>\n");
    }();
    return path;
}

const std::string& rounded_rects_file() {
    static const std::string path = [] {
        std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\">\n";
        for (int i = 0; i < 10000; ++i)
            s += "<rect x=\"" + std::to_string(i % 100 * 10) + "\" y=\"" + std::to_string(i / 100 * 10) +
                 "\" width=\"9\" height=\"9\" rx=\"2\" fill=\"#cc3366\" fill-opacity=\"0.8\"/>\n";
        return write_temp("pelto_bench_import_rounded.svg", s + "</svg>\n");
    }();
    return path;
}

const std::string& shadows_file() {
    static const std::string path = [] {
        // The filter shifts the alpha down by 4, blurs it and merges the drawing on top. Its
        // region adds 50 % on each side, 30 units for a box of 60, which holds three sigmas plus
        // the shift: 24 + 4 = 28.
        std::string s =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"500\"><filter id=\"s\" "
            "x=\"-50%\" y=\"-50%\" width=\"200%\" height=\"200%\"><feOffset in=\"SourceAlpha\" dy=\"4\" "
            "result=\"o\"/><feGaussianBlur in=\"o\" stdDeviation=\"8\" result=\"b\"/><feMerge><feMergeNode "
            "in=\"b\"/><feMergeNode in=\"SourceGraphic\"/></feMerge></filter>\n";
        // Ten columns and five rows: number 37 lands at x = 7 * 100 + 20 = 720 and y = 3 * 100 +
        // 20 = 320.
        for (int i = 0; i < 50; ++i)
            s += "<g filter=\"url(#s)\"><rect x=\"" + std::to_string(i % 10 * 100 + 20) + "\" y=\"" +
                 std::to_string(i / 10 * 100 + 20) + "\" width=\"60\" height=\"60\" fill=\"#3366cc\"/></g>\n";
        return write_temp("pelto_bench_import_shadows.svg", s + "</svg>\n");
    }();
    return path;
}

// Called inside the forked child, so reading the file counts towards our time just as it does for
// the peer. A false result becomes a non-zero exit code.
bool import_file(const std::string& path, bool render_png) {
    std::string bytes = read_file(path);
    model::Document doc = model::new_document("bench");
    const model::NodeId page = model::add_page(doc, "Page 1");
    auto r = svg::import_svg(doc, bytes, page, 0, 0, "Drawing");
    if (!r) return false;
    if (!render_png) return true;
    auto frame = model::node_by_id(doc, r->root_frame);
    render::Pixmap pixmap(static_cast<std::uint32_t>(frame->width),
                          static_cast<std::uint32_t>(frame->height));
    const model::NodeId ids[] = {r->root_frame};
    // At scale 1 one document unit is one pixel, so the pixmap sized from the root frame holds the
    // whole drawing.
    render::render_into_pixmap(doc, ids, render::RenderView{0, 0, 1, pixmap.width, pixmap.height}, pixmap);
    auto png = render::encode_png(pixmap);
    return png.has_value();
}

// One iteration runs both sides on the same file; the counters are the ratios of ours over the peer's.
void side_by_side(benchmark::State& state, const std::string& path, bool render_png) {
    std::vector<std::string> peer_args = {"rsvg-convert"};
    if (!render_png) peer_args.insert(peer_args.end(), {"-w", "1", "-h", "1"});
    peer_args.push_back(path);  // its PNG goes to standard output, which is discarded
    double own_s = 0, peer_s = 0;
    long own_kib = 0, peer_kib = 0;
    for (auto _ : state) {
        Run own = own_process([&] { return import_file(path, render_png); });
        Run peer = spawn(peer_args);
        if (peer.status != 0) {
            state.SkipWithError("rsvg-convert is not installed");
            return;
        }
        if (own.status != 0) {
            state.SkipWithError("the import failed");
            return;
        }
        // Times are added up and peaks are kept as maxima, so the time ratio weighs all iterations
        // while the memory ratio compares the worst run of each side.
        own_s += own.seconds;
        peer_s += peer.seconds;
        own_kib = std::max(own_kib, own.peak_kib);
        peer_kib = std::max(peer_kib, peer.peak_kib);
        // Only our time is reported as the benchmark's own; the peer's appears in the counters.
        // This needs UseManualTime at the registration.
        state.SetIterationTime(own.seconds);
    }
    // Below 1 means ours is faster: sums of 0.3 s and 0.6 s give 0.5.
    state.counters["time_ratio"] = own_s / peer_s;
    state.counters["memory_ratio"] = static_cast<double>(own_kib) / static_cast<double>(peer_kib);
    state.counters["rsvg_ms"] = peer_s * 1000 / static_cast<double>(state.iterations());
    state.counters["peak_MB"] = static_cast<double>(own_kib) / 1024;
    state.counters["rsvg_peak_MB"] = static_cast<double>(peer_kib) / 1024;
}

void BM_SvgRectsToLayersBesideRsvg(benchmark::State& state) {
    side_by_side(state, rect_file(), false);
}
BENCHMARK(BM_SvgRectsToLayersBesideRsvg)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SvgTextToLayersBesideRsvg(benchmark::State& state) {
    side_by_side(state, text_file(), false);
}
BENCHMARK(BM_SvgTextToLayersBesideRsvg)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_SvgRoundedRectsRenderBesideRsvg(benchmark::State& state) {
    side_by_side(state, rounded_rects_file(), true);
}
BENCHMARK(BM_SvgRoundedRectsRenderBesideRsvg)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SvgShadowsRenderBesideRsvg(benchmark::State& state) {
    side_by_side(state, shadows_file(), true);
}
BENCHMARK(BM_SvgShadowsRenderBesideRsvg)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

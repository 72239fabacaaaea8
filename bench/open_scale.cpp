// Whole console processes on large documents, each beside its peer in interleaved turns (medians of
// PELTO_BENCH_TURNS turns, at least 5; the machine's load average is reported with them, as other work
// may share the machine):
// - `info` of a `.fig` written by our own export beside `info` of the same `.pelto`: wall and processor
//   time ratios (and the worst turn's), peak ratio;
// - `info` of a million-layer document as `.pelto` and as `.json`, and `run` with one edit and a save:
//   the peak resident set a layer;
// - a text layer of 114,000 characters made by `run --out` and exported to PNG and PDF, beside the same
//   with one character: the peak's bytes a character above it, and the time;
// - the editor under xvfb-run opening the million-layer .pelto, beside it on an empty document: the peak
//   resident set once its canvas has settled, a layer, whole and above the empty editor's.
// The console program is the one beside this build (or $BRENDOSTA_CLI), the editor too ($BRENDOSTA).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "apps/brendosta-cli/files.h"
#include "apps/brendosta-cli/fixtures.h"
#include "bench/process_run.h"
#include "json/json_type.h"

namespace {

namespace fs = std::filesystem;
using namespace brendosta;
using bench::ProcessRun;
using bench::run_cli;

// $PELTO_BENCH_SCRATCH names a folder whose fixtures are made once and kept (for profiling the runs).
const char* kept_scratch() {
    const char* given = std::getenv("PELTO_BENCH_SCRATCH");
    return given != nullptr && *given != '\0' ? given : nullptr;
}
fs::path scratch_path() {
    if (const char* kept = kept_scratch()) return kept;
    return fs::temp_directory_path() / ("pelto-bench-open-scale-" + std::to_string(::getpid()));
}
const fs::path& scratch() {
    static const fs::path dir = [] {
        fs::path d = scratch_path();
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

std::size_t turns() {
    const char* given = std::getenv("PELTO_BENCH_TURNS");
    const long n = given ? std::strtol(given, nullptr, 10) : 5;
    return static_cast<std::size_t>(std::max(5L, n));
}

double load_now() {
    double load[1] = {0};
    return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

// Made in a child process: a spawned program's peak resident set starts from its parent's, so this
// process never holds the large documents itself.
bool make_in_child(const std::function<bool()>& make) {
    const pid_t maker = ::fork();
    if (maker == 0) ::_exit(make() ? 0 : 1);
    int status = -1;
    if (maker > 0) ::waitpid(maker, &status, 0);
    return status == 0;
}

// The synthetic document of `layers` layers as .pelto and .json, written once.
struct Fixture {
    std::string pelto, json;
};
const Fixture& fixture(std::size_t layers) {
    static std::map<std::size_t, Fixture> made;
    if (auto it = made.find(layers); it != made.end()) return it->second;
    Fixture f;
    f.pelto = (scratch() / ("doc" + std::to_string(layers) + ".pelto")).string();
    f.json = (scratch() / ("doc" + std::to_string(layers) + ".json")).string();
    if (kept_scratch() && fs::exists(f.pelto) && fs::exists(f.json))
        return made.emplace(layers, f).first->second;
    const bool ok = make_in_child([&] {
        const auto doc = cli::synthetic_document(layers);
        auto bytes = cli::native_document_bytes(doc);
        if (!bytes) return false;
        std::ofstream(f.pelto, std::ios::binary) << *bytes;
        auto text = cli::document_json_text(doc);
        if (!text) return false;
        std::ofstream(f.json, std::ios::binary) << *text;
        return true;
    });
    if (!ok) f = {};
    return made.emplace(layers, std::move(f)).first->second;
}

struct Turns {
    std::vector<double> seconds, cpu_seconds;
    std::vector<long> peak_kib;
    bool failed = false;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}
// The largest ratio of one turn's two runs: a run that stalls shows here though the medians hide it.
double max_ratio(const std::vector<double>& a, const std::vector<double>& b) {
    double top = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (b[i] > 0) top = std::max(top, a[i] / b[i]);
    return top;
}
double median_kib(const std::vector<long>& v) {
    return median(std::vector<double>(v.begin(), v.end()));
}

// Runs each argument list once a turn, in turns, so that a change in the machine's load falls on all.
std::vector<Turns> interleaved(const std::vector<std::vector<std::string>>& runs) {
    std::vector<Turns> out(runs.size());
    for (std::size_t t = 0; t < turns(); ++t)
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const ProcessRun r = run_cli(runs[i]);
            if (r.status != 0) out[i].failed = true;
            out[i].seconds.push_back(r.seconds);
            out[i].cpu_seconds.push_back(r.cpu_seconds);
            out[i].peak_kib.push_back(r.peak_kib);
        }
    return out;
}

bool any_failed(benchmark::State& state, const std::vector<Turns>& all) {
    for (const Turns& t : all)
        if (t.failed) {
            state.SkipWithError("brendosta-cli failed (is it built?)");
            return true;
        }
    return false;
}

void BM_InfoFigBesidePelto(benchmark::State& state) {
    const auto layers = static_cast<std::size_t>(state.range(0));
    const Fixture& f = fixture(layers);
    const std::string fig = (scratch() / ("doc" + std::to_string(layers) + ".fig")).string();
    if (f.pelto.empty() || run_cli({"export", f.pelto, "-o", fig, "--no-system-fonts"}).status != 0) {
        state.SkipWithError("no fixture");
        return;
    }
    for (auto _ : state) {
        const double load_before = load_now();
        const auto all =
            interleaved({{"info", fig, "--no-system-fonts"}, {"info", f.pelto, "--no-system-fonts"}});
        if (any_failed(state, all)) return;
        const double fig_s = median(all[0].seconds), pelto_s = median(all[1].seconds);
        state.SetIterationTime(fig_s);
        state.counters["fig_ms"] = fig_s * 1e3;
        state.counters["pelto_ms"] = pelto_s * 1e3;
        state.counters["time_ratio"] = fig_s / pelto_s;
        // The parallel decode can hide work in the wall time: the processor time of each, beside it.
        const double fig_cpu = median(all[0].cpu_seconds), pelto_cpu = median(all[1].cpu_seconds);
        state.counters["fig_cpu_ms"] = fig_cpu * 1e3;
        state.counters["pelto_cpu_ms"] = pelto_cpu * 1e3;
        state.counters["cpu_ratio"] = pelto_cpu > 0 ? fig_cpu / pelto_cpu : 0;
        state.counters["time_ratio_max"] = max_ratio(all[0].seconds, all[1].seconds);
        state.counters["fig_MiB"] = median_kib(all[0].peak_kib) / 1024;
        state.counters["pelto_MiB"] = median_kib(all[1].peak_kib) / 1024;
        state.counters["peak_ratio"] = median_kib(all[0].peak_kib) / median_kib(all[1].peak_kib);
        state.counters["load"] = (load_before + load_now()) / 2;
    }
}
BENCHMARK(BM_InfoFigBesidePelto)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Of the million-layer document: `info` of the .pelto, of the .json, and `run` setting one layer's name
// and saving the file again; the peaks a layer in bytes.
void BM_MillionLayers(benchmark::State& state) {
    constexpr std::size_t kLayers = 1'000'000;
    const Fixture& f = fixture(kLayers);
    if (f.pelto.empty()) {
        state.SkipWithError("no fixture");
        return;
    }
    const std::string script = (scratch() / "rename.json").string();
    std::ofstream(script) << R"([{"command":"node.set","params":{"ids":[2],"name":"Edited"}}])";
    const std::string saved = (scratch() / "edited.pelto").string();
    for (auto _ : state) {
        const double load_before = load_now();
        const auto all = interleaved({{"info", f.pelto, "--no-system-fonts"},
                                      {"info", f.json, "--no-system-fonts"},
                                      {"run", script, "--in", f.pelto, "--out", saved, "--no-system-fonts"}});
        if (any_failed(state, all)) return;
        state.SetIterationTime(median(all[0].seconds));
        const char* names[] = {"info_pelto", "info_json", "run_save"};
        for (std::size_t i = 0; i < 3; ++i) {
            state.counters[std::string(names[i]) + "_ms"] = median(all[i].seconds) * 1e3;
            state.counters[std::string(names[i]) + "_B_per_layer"] =
                median_kib(all[i].peak_kib) * 1024 / static_cast<double>(kLayers);
        }
        state.counters["load"] = (load_before + load_now()) / 2;
    }
}
BENCHMARK(BM_MillionLayers)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The editor beside this build, started under xvfb-run with its control server on a document, with its
// own home and settings folders under the scratch folder.
class EditorProcess {
  public:
    explicit EditorProcess(const std::string& document) : folders_(scratch() / "editor") {
        fs::remove_all(folders_);
        std::vector<std::string> env_owned;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string_view v(*e);
            if (!v.starts_with("HOME=") && !v.starts_with("XDG_") && !v.starts_with("TMPDIR=") &&
                !v.starts_with("AT_SPI_BUS_ADDRESS=") && !v.starts_with("DBUS_SESSION_BUS_ADDRESS="))
                env_owned.emplace_back(v);
        }
        for (const char* name : {"home", "config", "state", "data", "cache", "runtime", "tmp"})
            fs::create_directories(folders_ / name);
        const std::pair<const char*, const char*> settings[] = {
            {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_STATE_HOME", "state"},
            {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"},   {"XDG_RUNTIME_DIR", "runtime"},
            {"TMPDIR", "tmp"}};
        for (const auto& [name, folder] : settings)
            env_owned.push_back(std::string(name) + "=" + (folders_ / folder).string());
        fs::permissions(folders_ / "runtime", fs::perms::owner_all);
        env_owned.insert(
            env_owned.end(),
            {"GSETTINGS_BACKEND=memory", "LIBGL_ALWAYS_SOFTWARE=1", "BRENDOSTA_NO_SYSTEM_FONTS=1",
             "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/pelto-bench-has-no-session-bus"});
        std::vector<char*> env;
        for (auto& e : env_owned)
            env.push_back(e.data());
        env.push_back(nullptr);
        std::vector<std::string> args = {"xvfb-run",    "-a",        "-s", "-screen 0 1440x900x24",
                                         editor_path(), "--control", "0",  document};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string err = (folders_ / "stderr").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setpgroup(&attr, 0);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        if (posix_spawnp(&pid_, "xvfb-run", &actions, &attr, argv.data(), env.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        if (pid_ == 0) return;
        const std::regex listening(R"(listening on 127\.0\.0\.1:(\d+))");
        for (int i = 0; i < 2400 && port_ == 0; ++i) {
            std::ifstream in(err);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (std::smatch m; std::regex_search(text, m, listening)) port_ = std::stoi(m[1].str());
            if (port_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (port_ == 0) return;
        sock_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<std::uint16_t>(port_));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(sock_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            ::close(sock_);
            sock_ = -1;
        }
    }
    ~EditorProcess() {
        if (sock_ >= 0) ::close(sock_);
        if (pid_ > 0) {
            ::kill(-pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        std::error_code ec;
        fs::remove_all(folders_, ec);
    }

    // Until the canvas reports its refined image twice in a row, 50 ms apart; false when it never does.
    bool settle() {
        int seen = 0;
        for (int i = 0; i < 2400 && seen < 2; ++i) {
            const std::optional<json::Json> reply = call(R"({"id":1,"method":"ui.inspect","params":{}})");
            if (!reply) return false;
            const json::Json& r = *reply;
            bool refined = false;
            if (r.is_object() && r.contains("result") && r["result"].is_object() &&
                r["result"].contains("canvas")) {
                const json::Json& canvas = r["result"]["canvas"];
                refined = canvas.is_object() && canvas.contains("quality") && canvas["quality"] == "refined";
            }
            seen = refined ? seen + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return seen >= 2;
    }

    // The editor's peak resident set (VmHWM) in KiB: the process of that name in the session.
    long peak_kib() const {
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream comm(entry.path() / "comm");
            std::string command;
            std::getline(comm, command);
            if (command != "brendosta" || ::getpgid(std::stoi(name)) != pid_) continue;
            std::ifstream status(entry.path() / "status");
            for (std::string line; std::getline(status, line);)
                if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
        }
        return 0;
    }

  private:
    static std::string editor_path() {
        if (const char* given = std::getenv("BRENDOSTA")) return given;
        const fs::path self = fs::read_symlink("/proc/self/exe");
        return (self.parent_path().parent_path() / "apps" / "brendosta" / "brendosta").string();
    }

    std::optional<json::Json> call(const std::string& request) {
        if (sock_ < 0) return std::nullopt;
        const std::string line = request + "\n";
        if (::send(sock_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
            return std::nullopt;
        std::size_t end;
        while ((end = pending_.find('\n')) == std::string::npos) {
            char buf[1 << 16];
            const ssize_t n = ::recv(sock_, buf, sizeof buf, 0);
            if (n <= 0) return std::nullopt;
            pending_.append(buf, static_cast<std::size_t>(n));
        }
        const std::string reply = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        json::Json parsed = json::Json::parse(reply, nullptr, false);
        if (parsed.is_discarded()) return std::nullopt;
        return parsed;
    }

    fs::path folders_;
    pid_t pid_ = 0;
    int port_ = 0;
    int sock_ = -1;
    std::string pending_;
};

// The editor on the million-layer .pelto beside the editor on an empty document, in turns: the settled
// peak a layer, whole and above the empty editor's.
void BM_EditorMillionLayers(benchmark::State& state) {
    constexpr std::size_t kLayers = 1'000'000;
    const Fixture& f = fixture(kLayers);
    const std::string empty = (scratch() / "empty.json").string();
    const bool made = make_in_child([&] {
        auto text = cli::document_json_text(cli::synthetic_document(0));
        if (!text) return false;
        std::ofstream(empty, std::ios::binary) << *text;
        return true;
    });
    if (f.pelto.empty() || !made) {
        state.SkipWithError("no fixture");
        return;
    }
    for (auto _ : state) {
        const double load_before = load_now();
        std::vector<double> whole, empty_kib;
        for (std::size_t t = 0; t < turns(); ++t)
            for (const std::string* doc : {&f.pelto, &empty}) {
                EditorProcess editor(*doc);
                if (!editor.settle()) {
                    state.SkipWithError("the editor showed no settled canvas (is it built? xvfb-run?)");
                    return;
                }
                (doc == &empty ? empty_kib : whole).push_back(static_cast<double>(editor.peak_kib()));
            }
        state.SetIterationTime(1);
        const double layers = static_cast<double>(kLayers);
        state.counters["editor_MiB"] = median(whole) / 1024;
        state.counters["empty_editor_MiB"] = median(empty_kib) / 1024;
        state.counters["editor_B_per_layer"] = median(whole) * 1024 / layers;
        state.counters["above_empty_B_per_layer"] = (median(whole) - median(empty_kib)) * 1024 / layers;
        state.counters["load"] = (load_before + load_now()) / 2;
    }
}
BENCHMARK(BM_EditorMillionLayers)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Sentences of Latin words, `chars` characters in all.
std::string latin_text(std::size_t chars) {
    static const char* const words[] = {"lorem", "ipsum",  "dolor",  "sit",    "amet",       "consectetur",
                                        "elit",  "sed",    "do",     "tempor", "incididunt", "labore",
                                        "magna", "aliqua", "veniam", "quis",   "nostrud",    "ullamco"};
    std::string out;
    std::size_t k = 0;
    while (out.size() < chars) {
        for (int w = 0; w < 9; ++w, ++k) {
            std::string word = words[(k * 7 + w) % std::size(words)];
            if (w == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
            out += word;
            out += w == 8 ? ". " : " ";
        }
    }
    out.resize(chars);
    return out;
}

// The text layer of `chars` characters, 780 wide: the file `run --out` made, or empty on failure.
struct TextFiles {
    std::string script, pelto;
};
TextFiles text_files(std::size_t chars) {
    TextFiles f;
    f.script = (scratch() / ("text" + std::to_string(chars) + ".json")).string();
    f.pelto = (scratch() / ("text" + std::to_string(chars) + ".pelto")).string();
    std::ofstream(f.script) << R"([{"command":"text.create","params":{"x":0,"y":0,"width":780,"text":")"
                            << latin_text(chars) << R"("}}])";
    return f;
}

// Argument: characters of the long text (the short one has one).
void BM_LongTextLayer(benchmark::State& state) {
    const auto chars = static_cast<std::size_t>(state.range(0));
    const TextFiles one = text_files(1), long_text = text_files(chars);
    const auto out = [](const std::string& pelto, const char* ext) { return pelto + ext; };
    for (auto _ : state) {
        const double load_before = load_now();
        const auto all = interleaved(
            {{"run", one.script, "--out", one.pelto, "--no-system-fonts"},
             {"run", long_text.script, "--out", long_text.pelto, "--no-system-fonts"},
             {"export", one.pelto, "-o", out(one.pelto, ".png"), "--no-system-fonts"},
             {"export", long_text.pelto, "-o", out(long_text.pelto, ".png"), "--no-system-fonts"},
             {"export", one.pelto, "-o", out(one.pelto, ".pdf"), "--no-system-fonts"},
             {"export", long_text.pelto, "-o", out(long_text.pelto, ".pdf"), "--no-system-fonts"}});
        if (any_failed(state, all)) return;
        state.SetIterationTime(median(all[1].seconds));
        const char* names[] = {"run", "png", "pdf"};
        for (std::size_t i = 0; i < 3; ++i) {
            const double above =
                (median_kib(all[2 * i + 1].peak_kib) - median_kib(all[2 * i].peak_kib)) * 1024;
            state.counters[std::string(names[i]) + "_B_per_char"] = above / static_cast<double>(chars);
            state.counters[std::string(names[i]) + "_ms"] = median(all[2 * i + 1].seconds) * 1e3;
        }
        state.counters["load"] = (load_before + load_now()) / 2;
    }
}
BENCHMARK(BM_LongTextLayer)
    ->Arg(114000)
    ->Arg(456000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

struct Cleanup {
    ~Cleanup() {
        if (kept_scratch()) return;
        std::error_code ec;
        fs::remove_all(scratch_path(), ec);
    }
} cleanup;

}  // namespace

// Reading the editor's state.json at start-up: `load_services` on a file with 20 recent files, 200
// online files and 50 plug-ins, against `json.load` of the same file in python3 (timed inside one
// python run, so its start-up does not count).

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "apps/brendosta/recovery.h"
#include "apps/brendosta/services.h"
#include "bench/process_run.h"

namespace {

using namespace brendosta;
namespace fs = std::filesystem;

// Removed when the benchmark ends.
struct Folder {
    fs::path path;
    ~Folder() {
        // The overload with an error_code reports failure instead of throwing. A destructor is
        // noexcept by default, so an exception leaving it would end the process.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

fs::path state_folder() {
    // The initialiser runs once, at the first call, and later calls return the same path, so both
    // benchmarks read one identical file whichever runs first. Being static, the folder lasts
    // until normal program exit.
    static const Folder dir{[] {
        // The process id keeps two runs at the same time from writing to, or deleting, each
        // other's folder.
        const fs::path d = fs::temp_directory_path() / ("pelto-bench-state-" + std::to_string(::getpid()));
        fs::create_directories(d);
        app::Prefs p = app::default_prefs();
        for (int i = 0; i < 20; ++i)
            p.recent_files.push_back("/home/user/Designs/Project " + std::to_string(i) + ".pelto");
        for (int i = 0; i < 200; ++i) {
            engine::OnlineFile f;
            f.server = "wss://share.example.org/";
            // Starting at 100000 gives F100000 to F100199, so each id has the same length.
            f.file = "F" + std::to_string(100000 + i);
            f.name = "Shared design " + std::to_string(i);
            // A 12-character prefix and 40 equal letters make 52 characters. The letter wraps
            // after z: entry 27 gets b again, as entry 1 does.
            f.owner = "owner-token-" + std::string(40, static_cast<char>('a' + i % 26));
            f.edit = "https://share.example.org/f/" + f.file + "?code=EDIT" + std::to_string(i);
            f.view = "https://share.example.org/f/" + f.file + "?code=VIEW" + std::to_string(i);
            f.created = 1'700'000'000 + static_cast<std::uint64_t>(i);
            f.opened = 1'700'100'000 + static_cast<std::uint64_t>(i);
            p.online_files.push_back(f);
        }
        for (int i = 0; i < 50; ++i) {
            app::InstalledPlugin plugin;
            plugin.manifest = json::Json{{"id", "plugin." + std::to_string(i)},
                                         {"name", "Plug-in " + std::to_string(i)},
                                         {"main", "main.wasm"},
                                         {"api", "1.0.0"}};
            plugin.path = "/home/user/.config/pelto/Plugins/plugin-" + std::to_string(i);
            p.plugins.push_back(plugin);
        }
        // Written plain (no key): the reading is measured, not the opening of sealed tokens.
        app::save_prefs(d.string(), p);
        return d;
    }()};
    return dir.path;
}

void BM_LoadServices(benchmark::State& state) {
    const fs::path dir = state_folder();
    for (auto _ : state) {
        // A new RecoveryCell goes in each round, and the loaded Services is destroyed at the end
        // of the body, so its teardown is part of the measured time.
        app::Services s = app::load_services(std::make_shared<app::RecoveryCell>(), dir.string(), {});
        // The 200 must match the loop in state_folder. The count also catches preferences that are
        // present but lack the written entries. The return is needed because SkipWithError doesn't
        // leave a range-for loop by itself.
        if (!s.prefs || s.prefs->online_files.size() != 200)
            return state.SkipWithError("state.json didn't read");
        benchmark::DoNotOptimize(s);
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(dir / "state.json"));
}
BENCHMARK(BM_LoadServices)->Unit(benchmark::kMicrosecond);

// python3 reads the file 2000 times and prints the mean in microseconds; reported as manual time.
void BM_PythonJsonLoad(benchmark::State& state) {
    const fs::path file = state_folder() / "state.json";
    const std::string script =
        "import json,sys,time\n"
        "p=sys.argv[1]\n"
        "n=2000\n"
        "t=time.perf_counter()\n"
        "for _ in range(n):\n"
        "    with open(p,'rb') as f: json.load(f)\n"
        "sys.stderr.write(str((time.perf_counter()-t)/n))\n";
    const fs::path py = state_folder() / "load.py";
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before python3 starts.
    std::ofstream(py) << script;
    for (auto _ : state) {
        const fs::path out = state_folder() / "mean.txt";
        // The script prints its result to standard error, hence the 2> redirection.
        const std::string command = "python3 " + py.string() + " " + file.string() + " 2> " + out.string();
        if (std::system(command.c_str()) != 0) return state.SkipWithError("python3 is not installed");
        std::ifstream in(out);
        double seconds = 0;
        in >> seconds;
        // The script divides elapsed seconds by n, and SetIterationTime takes seconds: 0.0005 is
        // shown as 500 microseconds.
        state.SetIterationTime(seconds);
    }
}
// Manual time is tiny beside the real cost of a round, so the count is fixed. Left to choose, the
// library would run far more rounds to fill its minimum time; three already mean 6000 reads.
BENCHMARK(BM_PythonJsonLoad)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

}  // namespace

// Building a document by command: one node.create and one node.set per layer. In process, the cost of a
// pair on documents of 1e3 to 1e5 layers (it should not grow with the document); as a script through
// `brendosta-cli run`, the whole run of 1e3 and 1e4 steps from process start to its last line.

#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/process_run.h"
#include "engine/dispatcher.h"
#include "engine/session.h"
#include "json/print.h"
#include "model/document.h"
#include "model/tree.h"

namespace {

using namespace brendosta;
using namespace brendosta::engine;
namespace fs = std::filesystem;

Session document_of(std::size_t layers) {
    model::Document doc = model::new_document("Bench");
    NodeId page = model::add_page(doc, "Page 1");
    for (std::size_t i = 0; i < layers; ++i)
        (void)model::add_new_node(doc, page, model::Rectangle{}, "r", static_cast<double>(i % 300) * 20,
                                  static_cast<double>(i / 300) * 20, 10, 10);
    doc.touched.clear();
    Session s = session_with_document(std::move(doc));
    s.tabs[0].page = page;
    return s;
}

void BM_CreateAndSet(benchmark::State& state) {
    Session s = document_of(static_cast<std::size_t>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        const double at = static_cast<double>(i++ % 1000);
        auto made =
            execute_command(s, "node.create", json::Json{{"type", "rectangle"}, {"x", at}, {"y", -50}});
        if (!made) {
            state.SkipWithError(made.error().text().c_str());
            return;
        }
        auto set = execute_command(
            s, "node.set",
            json::Json{{"ids", json::Json::array({(*made)["id"]})}, {"opacity", 0.5}, {"name", "Made"}});
        benchmark::DoNotOptimize(set);
    }
    state.counters["pairs/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CreateAndSet)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A script of `steps` steps: create a rectangle, then set properties on the step before's layer.
std::string script_of(std::size_t steps) {
    const fs::path dir = fs::temp_directory_path() / ("pelto-bench-create-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path path = dir / ("script" + std::to_string(steps) + ".jsonl");
    std::ofstream out(path);
    for (std::size_t i = 0; i + 1 < steps; i += 2) {
        json::Json create{{"command", "node.create"},
                          {"params",
                           {{"type", "rectangle"},
                            {"x", static_cast<double>(i % 200) * 20},
                            {"y", static_cast<double>(i / 200) * 20}}}};
        json::Json set{{"command", "node.set"},
                       {"params",
                        {{"ids", json::Json::array({json::Json{{"$step", i}}})},
                         {"fill", "#3366FF"},
                         {"name", "Layer " + std::to_string(i / 2)}}}};
        out << json::json_to_compact_text(create) << '\n' << json::json_to_compact_text(set) << '\n';
    }
    return path.string();
}

void BM_CreateAndSetScriptProcess(benchmark::State& state) {
    const auto steps = static_cast<std::size_t>(state.range(0));
    const std::string script = script_of(steps);
    bench::ProcessRun last;
    for (auto _ : state) {
        last = bench::run_cli({"run", script, "--no-system-fonts"});
        if (last.status != 0) {
            state.SkipWithError("brendosta-cli run failed (is it built?)");
            return;
        }
        state.SetIterationTime(last.seconds);
    }
    state.counters["us/step"] = last.seconds * 1e6 / static_cast<double>(steps);
    state.counters["peak_MiB"] = static_cast<double>(last.peak_kib) / 1024.0;
}
BENCHMARK(BM_CreateAndSetScriptProcess)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

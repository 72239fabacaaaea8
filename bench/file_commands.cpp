// file.open and file.save of a large document through the command path, beside the archive reader and
// writer alone: the commands should add little to the format's own work. Opening a chain of 10,000
// components, each holding an instance of the one before, should cost at most 1.5 times opening as many
// plain frames each holding a frame: the check for components that show themselves is linear.

#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "bench/fixtures.h"
#include "engine/dispatcher.h"
#include "engine/document_open.h"
#include "engine/save_jobs.h"
#include "engine/session.h"
#include "format/native_archive.h"
#include "format/staging_write.h"
#include "model/tree.h"

namespace {

using namespace brendosta;
namespace fs = std::filesystem;

// One size for the command and the format-only benchmarks, so that the difference between them is
// the cost of the commands.
constexpr std::size_t kLayers = 100000;

// Holds the document, its encoded bytes and a temporary folder with the saved file. The process id
// in the folder's name keeps runs at the same time apart, and the destructor removes the folder
// with everything the benchmarks wrote in it.
struct Files {
    fs::path dir;
    model::Document doc;
    std::string bytes;
    Files() : doc(bench::generated_document(kLayers)) {
        dir = fs::temp_directory_path() / ("pelto-bench-file-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        bytes = *engine::native_file_bytes(doc, {}, {});
        // The stream is a temporary, closed at the end of this statement, so the whole file is
        // written before a benchmark opens it.
        std::ofstream(path("doc.pelto"), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    ~Files() { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
};

// Built on first use, so a run filtered to the chain benchmarks does not pay for the large
// document. Being static, it is destroyed at normal exit, which is when the folder goes.
Files& files() {
    static Files f;
    return f;
}

void BM_OpenCommand(benchmark::State& state) {
    Files& f = files();
    for (auto _ : state) {
        // A fresh session in each run, so tabs do not pile up from earlier opens. Creating and
        // destroying it is part of the timed work.
        engine::Session s;
        auto r = engine::execute_command(s, "file.open", json::Json{{"path", f.path("doc.pelto")}});
        if (!r) state.SkipWithError(r.error().text().c_str());
        benchmark::DoNotOptimize(s.tabs.size());
    }
}
BENCHMARK(BM_OpenCommand)->Unit(benchmark::kMillisecond);

void BM_OpenFormatOnly(benchmark::State& state) {
    Files& f = files();
    for (auto _ : state) {
        // Reads the file from disk in each run, so that the comparison with the command does not
        // leave out the file access.
        std::ifstream in(f.path("doc.pelto"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto r = format::read_native_document(bytes);
        if (!r) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(r->document.nodes.size());
    }
}
BENCHMARK(BM_OpenFormatOnly)->Unit(benchmark::kMillisecond);

void BM_SaveCommand(benchmark::State& state) {
    Files& f = files();
    // Set up once, outside the loop. Each run then saves the same session to the same path.
    engine::Session s = engine::session_with_document(f.doc);
    for (auto _ : state) {
        auto r = engine::execute_command(s, "file.save", json::Json{{"path", f.path("saved.pelto")}});
        if (!r) state.SkipWithError(r.error().text().c_str());
    }
}
BENCHMARK(BM_SaveCommand)->Unit(benchmark::kMillisecond);

void BM_SaveFormatOnly(benchmark::State& state) {
    Files& f = files();
    for (auto _ : state) {
        auto bytes = engine::native_file_bytes(f.doc, {}, {});
        if (!bytes) state.SkipWithError("write failed");
        // The encoded bytes also go through the staging step for the target path, so this measures
        // more than the encoding.
        if (!format::staging_path_next_to(f.path("plain.pelto"), *bytes)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_SaveFormatOnly)->Unit(benchmark::kMillisecond);

// `count` components (or frames), each holding an instance of the previous component (or a frame).
std::string chain_file(std::size_t count, bool components) {
    model::Document doc = model::new_document("Chain");
    const model::NodeId page = model::add_page(doc, "Page 1");
    doc.current_page = page;
    model::NodeId previous = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // A grid of a hundred links to a row, 120 apart, so the 100 by 100 boxes do not overlap.
        const double x = static_cast<double>(i % 100) * 120, y = static_cast<double>(i / 100) * 120;
        const model::NodeId outer = *model::add_new_node(
            doc, page, components ? model::NodeKind(model::Component{}) : model::NodeKind(model::Frame{}),
            "Link", x, y, 100, 100);
        // The first component has none before it, marked by `previous` being 0, so it holds a
        // plain frame. Each later one shows its predecessor: the third holds the second, which
        // holds the first. The links only point backwards, so no component ends up showing itself.
        model::NodeKind inner = model::Frame{};
        if (components && previous != 0) inner = model::Instance{previous, {}};
        (void)model::add_new_node(doc, outer, std::move(inner), "Inner", 0, 0, 100, 100);
        previous = outer;
    }
    return *engine::native_file_bytes(doc, {}, {});
}

// The file is built before the loop and opened from memory, so the time has no disk access in it.
// Both kinds of chain have the same number of nodes, two for each link, which makes their times
// comparable.
void open_chain(benchmark::State& state, bool components) {
    const std::string bytes = chain_file(static_cast<std::size_t>(state.range(0)), components);
    for (auto _ : state) {
        auto r = engine::open_bytes(bytes, "chain.pelto");
        if (!r) state.SkipWithError(r.error().text().c_str());
        benchmark::DoNotOptimize(r);
    }
}

void BM_OpenComponentChain(benchmark::State& state) {
    open_chain(state, true);
}
BENCHMARK(BM_OpenComponentChain)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_OpenFrameChain(benchmark::State& state) {
    open_chain(state, false);
}
BENCHMARK(BM_OpenFrameChain)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

// The dialogs' own work per frame against what it stands for: the rename preview of 12 layers (one
// keystroke) beside 12 bare engine::rename_one calls, and the import report of 10,000 notes beside copying
// the first 500 of them.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/cmd/edit/batch_rename.h"
#include "engine/params/rename_options.h"
#include "engine/session.h"
#include "model/document.h"
#include "model/tree.h"
#include "ui/dialogs/edit_dialogs.h"
#include "ui/state/import_report.h"

namespace {

using namespace brendosta;

struct Layers {
    model::Document doc = model::new_document("Bench");
    // In order of creation, which is the order in which both benchmarks number the layers.
    std::vector<model::NodeId> ids;
};

Layers twelve_layers() {
    Layers l;
    const model::NodeId page = model::add_page(l.doc, "Page 1");
    // Each name contains "primary", so the search text used below matches all twelve layers.
    for (int i = 0; i < 12; ++i)
        l.ids.push_back(*model::add_new_node(l.doc, page, model::Rectangle{},
                                             "Button / primary " + std::to_string(i), i * 20.0, 0, 10, 10));
    return l;
}

void BM_RenamePreviewTwelveLayers(benchmark::State& state) {
    const Layers l = twelve_layers();
    ui::BatchRenameState s{l.ids, "primary", false, "secondary $n", 1};
    for (auto _ : state) {
        // The preview runs on "secondary $nx". Removing the letter afterwards keeps the text from
        // growing by one character per iteration, which would make later passes dearer.
        s.rename_to.push_back('x');  // one keystroke
        benchmark::DoNotOptimize(ui::rename_preview(s, &l.doc));
        s.rename_to.pop_back();
    }
}
BENCHMARK(BM_RenamePreviewTwelveLayers);

void BM_TwelveRenameOneCalls(benchmark::State& state) {
    const Layers l = twelve_layers();
    engine::RenameRequest request;
    request.find = "primary";
    request.replacement = "secondary $n";
    // Prepared once, outside the loop. The request has to be accepted, because the result is
    // dereferenced below without a test.
    const auto options = engine::rename_options("object.batchRename", request);
    // Names are copied out beforehand, so no document lookup is timed.
    std::vector<std::string> names;
    for (model::NodeId id : l.ids)
        names.push_back(model::node_by_id(l.doc, id)->name);
    for (auto _ : state)
        for (std::size_t i = 0; i < names.size(); ++i)
            benchmark::DoNotOptimize(engine::rename_one(*options, names[i], i, names.size()));
}
BENCHMARK(BM_TwelveRenameOneCalls);

// Imitates a command result: n distinct notes under "warnings" beside a small "summary" of counts.
json::Json many_warnings(std::size_t n) {
    json::Json w = json::Json::array();
    for (std::size_t i = 0; i < n; ++i)
        w.push_back("Layer " + std::to_string(i) + ": the blend mode was left out of the imported copy");
    return json::Json{{"warnings", std::move(w)},
                      {"summary", {{"pages", 3}, {"layers", 900}, {"images", 4}}}};
}

void BM_ImportReportTenThousandNotes(benchmark::State& state) {
    const json::Json params{{"path", "/x/Brand.fig"}};
    // Built before the loop; the time covers making the report, not the notes.
    const json::Json result = many_warnings(10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::build_import_report("file.open", params, result));
}
BENCHMARK(BM_ImportReportTenThousandNotes);

void BM_CopyFiveHundredNotes(benchmark::State& state) {
    const json::Json result = many_warnings(10000);
    for (auto _ : state) {
        std::vector<std::string> kept;
        // Reserving avoids regrowth of the vector, leaving mainly the lookups and the 500 string
        // copies. The notes are too long for the usual short-string storage, so each copy
        // allocates.
        kept.reserve(500);
        for (std::size_t i = 0; i < 500; ++i)
            kept.push_back(result["warnings"][i].get<std::string>());
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_CopyFiveHundredNotes);

}  // namespace

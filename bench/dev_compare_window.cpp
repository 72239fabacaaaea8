// The compare window's recomputation after a document change beside its parts called alone (the change
// report, the frame as it was and as it is, each rendered once), and a frame with nothing changed,
// which must do no work at all (its counter says how often it recomputed).

#include <cstddef>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "base/gcc_warnings.h"
#include "engine/dev/compare_inputs.h"
#include "engine/reports/dev_compare.h"
#include "engine/session.h"
#include "model/tree.h"
#include "ui/panels/dev/dev_compare.h"
#include "ui/state/app_state.h"

namespace {

using namespace brendosta;
using model::NodeId;

// g++ 12: impossible bounds and overlaps in inlined string copies.
PELTO_GCC12_QUIET_COPIES
// A card of 300 filled rectangles marked ready for dev, then 30 of them moved and one added.
struct CompareFixture {
    model::Document doc = model::new_document("D");
    NodeId card = 0;
    engine::Snapshot a, b;
    CompareFixture() {
        const NodeId page = model::add_page(doc, "P");
        card = *model::add_new_node(doc, page, model::Frame{}, "Card", 0, 0, 1200, 800);
        std::vector<NodeId> rects;
        for (int i = 0; i < 300; ++i) {
            const NodeId r = *model::add_new_node(doc, card, model::Rectangle{}, "R" + std::to_string(i),
                                                  (i % 20) * 60.0, (i / 20) * 50.0, 40, 30);
            model::node_mut(doc, r)->fills = {model::paint_solid(model::Color{0.2f, 0.4f, 0.8f, 1})};
            rects.push_back(r);
        }
        model::DevSnapshot snap;
        for (NodeId id : model::node_and_descendants(doc, card))
            snap.nodes.push_back(doc.nodes.get(id));
        doc.dev_snapshots.insert_or_assign(card, std::make_shared<model::DevSnapshot>(snap));
        model::node_mut(doc, card)->dev_status = model::DevStatus::readyForDev;
        model::node_mut(doc, card)->dev_changed = true;
        for (int i = 0; i < 30; ++i)
            model::node_mut(doc, rects[static_cast<std::size_t>(i) * 10])->transform.e += 7;
        (void)model::add_new_node(doc, card, model::Rectangle{}, "New", 5, 760, 30, 30);
        // Two snapshots of the same content: a change of identity is what the window follows.
        a = engine::make_snapshot(doc);
        b = engine::make_snapshot(doc);
    }
};
PELTO_GCC12_END

const CompareFixture& fixture() {
    static const CompareFixture f;
    return f;
}

void BM_CompareRecomputeOnSnapshotChange(benchmark::State& state) {
    const CompareFixture& f = fixture();
    ui::AppState app = ui::app_state_new(engine::session_with_document(f.doc), ui::PlatformServices{});
    ui::open_dev_compare(app.dev, f.card);
    bool flip = false;
    for (auto _ : state) {
        active_tab(app)->document = flip ? f.a : f.b;
        flip = !flip;
        benchmark::DoNotOptimize(ui::refresh_dev_compare(app));
    }
    state.counters["recomputes"] = static_cast<double>(app.dev.work.compare);
}
BENCHMARK(BM_CompareRecomputeOnSnapshotChange)->Unit(benchmark::kMillisecond);

void BM_CompareReportAndTwoRendersAlone(benchmark::State& state) {
    const CompareFixture& f = fixture();
    for (auto _ : state) {
        const engine::CompareReport report = engine::compare_with_dev_snapshot(*f.a, f.card);
        const std::optional<model::Document> was = engine::dev_snapshot_if_changed(*f.a, f.card);
        benchmark::DoNotOptimize(ui::compare_snapshot(*was, f.card, report, true));
        benchmark::DoNotOptimize(ui::compare_snapshot(*f.a, f.card, report, false));
    }
}
BENCHMARK(BM_CompareReportAndTwoRendersAlone)->Unit(benchmark::kMillisecond);

void BM_CompareUnchangedFrame(benchmark::State& state) {
    const CompareFixture& f = fixture();
    ui::AppState app = ui::app_state_new(engine::session_with_document(f.doc), ui::PlatformServices{});
    ui::open_dev_compare(app.dev, f.card);
    ui::refresh_dev_compare(app);
    const std::uint64_t before = app.dev.work.compare;
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::refresh_dev_compare(app));
    // 0: an unchanged frame recomputed nothing.
    state.counters["recomputes"] = static_cast<double>(app.dev.work.compare - before);
}
BENCHMARK(BM_CompareUnchangedFrame);

}  // namespace

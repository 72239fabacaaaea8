// Dev hand-off beside its peers: importing 5,000 code links over 2,000 components beside nlohmann's
// parse and one hash-map build; the layer description of 100,000 layers, as a tree and as text, beside
// the node JSON writer; the ready-for-dev walk of 200,000 layers beside node_and_descendants of every
// page; the change comparison of 10,000 layers beside two property tables each; the snap targets of a
// 100,000-layer page with 20,000 vertices (and with 10,000, under the point budget: also walking every
// layer, and right after an edit) beside build_snap_context alone; snapping 256 points beside one
// snap_point_set.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "base/gcc_warnings.h"
#include "engine/canvas/snapping.h"
#include "engine/dev/handoff_lists.h"
#include "engine/dev/layer_property_diff.h"
#include "engine/dev/layer_property_table.h"
#include "engine/dispatcher.h"
#include "engine/reports/layer_report.h"
#include "engine/session.h"
#include "engine/vector/snap_targets.h"
#include "json/writer.h"
#include "model/hit_index.h"
#include "model/json/node_codec.h"
#include "model/tree.h"

namespace {

using namespace brendosta;
using model::NodeId;

// A page of `count` rectangles in frames of ten, the frames marked ready for dev.
model::Document flat_document(std::size_t count) {
    model::Document doc = model::new_document("D");
    const NodeId page = model::add_page(doc, "P");
    NodeId frame = 0;
    // Layer i starts a new frame when i is a multiple of ten and otherwise goes into the frame
    // made last. With count 20, layers 0 and 10 are frames holding nine rectangles each; the page
    // itself is not counted. Since i = 0 takes the frame branch, frame is set before a rectangle
    // needs it.
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 10 == 0) {
            // Frames sit one unit apart in x and so overlap heavily, while the rectangles inside
            // run from x = 10 to 98 and stay within the frame's width of 100.
            frame = *model::add_new_node(doc, page, model::Frame{}, "F", double(i), 0, 100, 100);
            model::node_mut(doc, frame)->dev_status = model::DevStatus::readyForDev;
            continue;
        }
        (void)model::add_new_node(doc, frame, model::Rectangle{}, "R", double(i % 10) * 10, 0, 8, 8);
    }
    return doc;
}

// g++ 12: impossible bounds and overlaps in inlined string copies.
PELTO_GCC12_QUIET_COPIES
struct ConnectFixture {
    // The links as JSON text, kept unparsed so that both import benchmarks pay for reading it.
    std::string file;
    engine::Session session;
    ConnectFixture() {
        model::Document doc = model::new_document("D");
        const NodeId page = model::add_page(doc, "P");
        // Names repeat after 1000, so C7 belongs to components 7 and 1007 and a link to that name
        // has two matches.
        for (int i = 0; i < 2000; ++i)
            (void)model::add_new_node(doc, page, model::Component{}, "C" + std::to_string(i % 1000), i, 0, 10,
                                      10);
        session = engine::session_with_document(std::move(doc));
        session.tabs[0].page = page;
        nlohmann::json links = nlohmann::json::array();
        // Each name gets five links. They share a language, because i and i % 1000 have the same
        // parity: C1 is named by links 1, 1001, 2001, 3001 and 4001, all "react". The "name" field
        // still tells the five apart.
        for (int i = 0; i < 5000; ++i)
            links.push_back({{"component", "C" + std::to_string(i % 1000)},
                             {"language", i % 2 ? "react" : "compose"},
                             {"name", "C" + std::to_string(i)},
                             {"template", "<C />"}});
        file = nlohmann::json{{"version", 1}, {"links", links}}.dump();
    }
};
PELTO_GCC12_END

const ConnectFixture& connect_fixture() {
    // Built on the first call and then shared. Callers fetch it before their timed loop, so
    // construction stays out of the figures.
    static const ConnectFixture f;
    return f;
}

void BM_CodeConnectImport(benchmark::State& state) {
    const auto& f = connect_fixture();
    const json::Json params{{"json", f.file}};
    for (auto _ : state) {
        // A fresh copy for each pass, so that an import does not meet the links left by the one
        // before. The copy is inside the timed part.
        engine::Session s = f.session;
        benchmark::DoNotOptimize(engine::execute_command(s, "codeConnect.import", params));
    }
}
BENCHMARK(BM_CodeConnectImport)->Unit(benchmark::kMillisecond);

// The floor for the import: reading the text once and grouping the nodes by name once, with no
// link matched or stored.
void BM_CodeConnectImportPeer(benchmark::State& state) {
    const auto& f = connect_fixture();
    const model::Document& doc = *f.session.tabs[0].document;
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::json::parse(f.file));
        // The keys are views of the names held in the document, which outlives the map because the
        // fixture is static. A component name such as C7 collects two ids.
        std::unordered_map<std::string_view, std::vector<NodeId>> by_name;
        for (const auto& [id, n] : doc.nodes)
            by_name[n.name].push_back(id);
        benchmark::DoNotOptimize(by_name);
    }
}
BENCHMARK(BM_CodeConnectImportPeer)->Unit(benchmark::kMillisecond);

const model::Document& report_document() {
    // 10,000 frames of nine rectangles, shared by the tree, text and peer benchmarks so that their
    // times can be set side by side.
    static const model::Document doc = flat_document(100000);
    return doc;
}

void BM_NodeReport(benchmark::State& state) {
    const auto& doc = report_document();
    // The page and the last argument match those of the text variant, so the two differ in the
    // form of the output.
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::node_report(doc, doc.pages[0], 512));
}
BENCHMARK(BM_NodeReport)->Unit(benchmark::kMillisecond);

// The same description written straight as text, as the control server sends it.
void BM_NodeReportText(benchmark::State& state) {
    const auto& doc = report_document();
    for (auto _ : state) {
        // The string starts empty in each pass, so the growth of its buffer is part of the cost,
        // as it is in the peer.
        std::string out;
        engine::append_node_report_text(out, doc, doc.pages[0], 512);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_NodeReportText)->Unit(benchmark::kMillisecond);

void BM_NodeReportPeer(benchmark::State& state) {
    const auto& doc = report_document();
    // The ids are gathered before timing starts; the loop then measures node lookup and writing,
    // not the walk of the tree.
    const auto ids = model::node_and_descendants(doc, doc.pages[0]);
    for (auto _ : state) {
        std::string out;
        json::JsonWriter w(out);
        for (NodeId id : ids)
            model::json::serialize_node(w, *doc.nodes.find(id));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_NodeReportPeer)->Unit(benchmark::kMillisecond);

const model::Document& ready_document() {
    // 20,000 marked frames among 200,000 layers, so one layer in ten is a hit for the walk.
    static const model::Document doc = flat_document(200000);
    return doc;
}

void BM_ReadyForDev(benchmark::State& state) {
    const auto& doc = ready_document();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::ready_for_dev_nodes(doc, engine::DevStatusFilter::any));
}
BENCHMARK(BM_ReadyForDev)->Unit(benchmark::kMillisecond);

// Lists the ids of whole pages without looking at any status, which gives the price of the bare
// traversal.
void BM_ReadyForDevPeer(benchmark::State& state) {
    const auto& doc = ready_document();
    for (auto _ : state)
        for (NodeId page : doc.pages)
            benchmark::DoNotOptimize(model::node_and_descendants(doc, page));
}
BENCHMARK(BM_ReadyForDevPeer)->Unit(benchmark::kMillisecond);

struct DiffFixture {
    model::Document before = flat_document(11000);
    // Must stay declared after before, since members are initialised in that order and this one
    // copies it. Editing after then leaves before as it was.
    model::Document after = before;
    std::vector<NodeId> changed;
    DiffFixture() {
        for (const auto& [id, n] : before.nodes)
            if (model::is_kind<model::Rectangle>(n.kind) && changed.size() < 10000) changed.push_back(id);
        // The width goes from 8 to 20, so each listed layer differs between the two documents in a
        // property that was really set.
        for (NodeId id : changed)
            model::node_mut(after, id)->width = 20;
    }
};

const DiffFixture& diff_fixture() {
    static const DiffFixture f;
    return f;
}

void BM_LayerPropertyDiff(benchmark::State& state) {
    const auto& f = diff_fixture();
    // One iteration covers the whole list of changed layers; divide the reported time by its
    // length for the cost of one comparison.
    for (auto _ : state)
        for (NodeId id : f.changed)
            benchmark::DoNotOptimize(engine::layer_property_diff(f.before, f.after, id));
}
BENCHMARK(BM_LayerPropertyDiff)->Unit(benchmark::kMillisecond);

void BM_LayerPropertyDiffPeer(benchmark::State& state) {
    const auto& f = diff_fixture();
    // Two full tables per layer, one from each document and not compared with each other: the work
    // a diff built from tables would start with.
    for (auto _ : state)
        for (NodeId id : f.changed) {
            benchmark::DoNotOptimize(engine::layer_property_rows(f.before, id));
            benchmark::DoNotOptimize(engine::layer_property_rows(f.after, id));
        }
}
BENCHMARK(BM_LayerPropertyDiffPeer)->Unit(benchmark::kMillisecond);

struct SnapFixture {
    model::Document doc = flat_document(100000);
    // Reads doc, so it has to be declared below it.
    NodeId page = doc.pages[0];
    // 2,000 vectors of ten vertices each: 20,000 vertices; with 1,000 the point budget is not spent.
    explicit SnapFixture(int vectors = 2000) {
        // The vectors stand in a row at y = 500, 20 apart, clear of the frames, which end at y =
        // 100. Vertex x runs from 0 to 9 and y cycles through 0, 1, 2.
        for (int i = 0; i < vectors; ++i) {
            model::Vector v;
            for (int k = 0; k < 10; ++k)
                v.network.vertices.push_back(model::new_vertex({double(k), double(k % 3)}));
            // Joins neighbours 0-1 up to 8-9: nine segments for ten vertices, an open path. A
            // tenth would refer to a vertex that does not exist.
            for (std::uint64_t k = 0; k + 1 < 10; ++k)
                v.network.segments.push_back({k, k + 1, {}, {}});
            (void)model::add_new_node(doc, page, std::move(v), "V", i * 20.0, 500, 10, 3);
        }
    }
};

const SnapFixture& snap_fixture() {
    static const SnapFixture f;
    return f;
}

void BM_MeasureLayerShapes(benchmark::State& state) {
    const auto& f = snap_fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::measure_layer_shapes_simple(f.doc, f.page, false, 0, {}, {}));
}
BENCHMARK(BM_MeasureLayerShapes)->Unit(benchmark::kMillisecond);

void BM_MeasureLayerShapesPeer(benchmark::State& state) {
    const auto& f = snap_fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::build_snap_context(f.doc, f.page, {}, geom::Affine::identity()));
}
BENCHMARK(BM_MeasureLayerShapesPeer)->Unit(benchmark::kMillisecond);

const SnapFixture& under_budget_fixture() {
    // 1,000 vectors of ten vertices make 10,000 points over the same 100,000 flat layers, so the
    // vector count is what separates this from snap_fixture.
    static const SnapFixture f(1000);
    return f;
}

void BM_MeasureLayerShapesUnderBudget(benchmark::State& state) {
    const auto& f = under_budget_fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::measure_layer_shapes_simple(f.doc, f.page, false, 0, {}, {}));
}
BENCHMARK(BM_MeasureLayerShapesUnderBudget)->Unit(benchmark::kMillisecond);

void BM_MeasureLayerShapesUnderBudgetPeer(benchmark::State& state) {
    const auto& f = under_budget_fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::build_snap_context(f.doc, f.page, {}, geom::Affine::identity()));
}
BENCHMARK(BM_MeasureLayerShapesUnderBudgetPeer)->Unit(benchmark::kMillisecond);

// The walk over every layer, the hit index's counts not used: what passing over subtrees saves.
void BM_MeasureLayerShapesUnderBudgetEveryLayer(benchmark::State& state) {
    const auto& f = under_budget_fixture();
    // The switch takes no document, so it reaches beyond this fixture. It has to be turned on
    // again after the loop, or benchmarks that run later would measure the plain walk too; keep
    // early returns out of the loop.
    model::set_hit_index_enabled(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::measure_layer_shapes_simple(f.doc, f.page, false, 0, {}, {}));
    model::set_hit_index_enabled(true);
}
BENCHMARK(BM_MeasureLayerShapesUnderBudgetEveryLayer)->Unit(benchmark::kMillisecond);

// The first drag after an edit of one layer: the index of the new snapshot is derived from the last
// one's before the walk.
void BM_MeasureLayerShapesUnderBudgetAfterAnEdit(benchmark::State& state) {
    const auto& f = under_budget_fixture();
    (void)model::hit_index(f.doc);
    // The page has 10,000 frames and 1,000 vectors as direct children; this index picks a frame,
    // so the edit hides a layer that has children of its own.
    const NodeId edited = f.doc.nodes.find(f.page)->children[5000];
    for (auto _ : state) {
        // Copying and editing are set-up for the measurement and are left out of the time.
        state.PauseTiming();
        // The edit goes to a new copy, so the shared fixture keeps its content and each pass
        // starts one edit away from the same indexed document.
        model::Document doc = f.doc;
        model::node_mut(doc, edited)->visible = false;
        state.ResumeTiming();
        benchmark::DoNotOptimize(engine::measure_layer_shapes_simple(doc, f.page, false, 0, {}, {}));
        state.PauseTiming();
        // Drops the edited copy while the clock is stopped. Left to the end of the scope, its
        // destruction would be timed.
        doc = model::Document{};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MeasureLayerShapesUnderBudgetAfterAnEdit)->Unit(benchmark::kMillisecond);

struct PointsFixture {
    // The targets are collected once here, so the two point benchmarks time the snapping and not
    // the search for targets.
    engine::SnapContext context =
        engine::measure_layer_shapes_simple(snap_fixture().doc, snap_fixture().page, false, 0, {}, {});
    std::vector<geom::Point> moving;
    PointsFixture() {
        // The points run from x = 0 to 841.5 at y = 498.7, along the row of vectors and 1.3 away
        // from the y = 500 at which those are placed.
        for (int i = 0; i < 256; ++i)
            moving.push_back({i * 3.3, 498.7});
    }
};

const PointsFixture& points_fixture() {
    static const PointsFixture f;
    return f;
}

void BM_SnapPoints(benchmark::State& state) {
    const auto& f = points_fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::snap_points(f.context, f.moving, 1, true, f.moving[0], true, 2));
}
BENCHMARK(BM_SnapPoints)->Unit(benchmark::kMicrosecond);

// One call on the same context and the same 256 points, as the yardstick for snap_points.
void BM_SnapPointsPeer(benchmark::State& state) {
    const auto& f = points_fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::snap_point_set(f.context, f.moving, 5));
}
BENCHMARK(BM_SnapPointsPeer)->Unit(benchmark::kMicrosecond);

}  // namespace

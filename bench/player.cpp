// The prototype player's costs per frame: adopting an edit made outside the played frame of a
// 100,000-layer document (beside diffing the two snapshots alone), one input step over a frame of 2,000
// hotspots (beside rendering that frame once), and a second draw of an unchanged frame (beside its first).

#include <array>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/fixtures.h"
#include "model/tree.h"
#include "render/render.h"
#include "ui/proto/player/frame_images.h"
#include "ui/proto/player/player_state.h"
#include "ui/proto/player/player_step.h"
#include "ui/proto/player/present_layout.h"

namespace {

using namespace brendosta;
using model::NodeId;

constexpr std::size_t kLayers = 100000;
constexpr int kHotspots = 2000;

// The generated document and a copy with one layer of its last screen renamed.
struct EditedPair {
    std::shared_ptr<const model::Document> before, after;
    NodeId played = 0;
};

const EditedPair& edited_pair() {
    static const EditedPair pair = [] {
        model::Document doc = bench::generated_document(kLayers);
        doc.touched.clear();
        EditedPair p;
        p.played = doc.nodes.find(doc.pages.front())->children.front();
        p.before = std::make_shared<const model::Document>(doc);
        const NodeId last = doc.nodes.find(doc.pages.front())->children.back();
        model::node_mut(doc, last)->name = "Renamed";
        doc.touched.clear();
        p.after = std::make_shared<const model::Document>(std::move(doc));
        return p;
    }();
    return pair;
}

void BM_PlayerSyncAfterAnEditElsewhere(benchmark::State& state) {
    const EditedPair& pair = edited_pair();
    ui::PlayerState p = ui::new_player_state(pair.played);
    ui::sync_player_document(p, pair.before, 0);
    bool flip = false;
    for (auto _ : state) {
        ui::sync_player_document(p, flip ? pair.before : pair.after, 0);
        flip = !flip;
        benchmark::DoNotOptimize(p.revision);
    }
}
BENCHMARK(BM_PlayerSyncAfterAnEditElsewhere)->Unit(benchmark::kMicrosecond);

void BM_DiffNodeIdsOfTheTwo(benchmark::State& state) {
    const EditedPair& pair = edited_pair();
    for (auto _ : state)
        benchmark::DoNotOptimize(model::diff_node_ids(*pair.before, *pair.after, kLayers));
}
BENCHMARK(BM_DiffNodeIdsOfTheTwo)->Unit(benchmark::kMicrosecond);

// A 1440 × 900 screen of 2,000 buttons in a grid, each going to a second screen on click.
struct HotspotScreen {
    std::shared_ptr<const model::Document> doc;
    NodeId screen = 0;
};

const HotspotScreen& hotspot_screen() {
    static const HotspotScreen s = [] {
        model::Document doc = model::new_document("bench");
        const NodeId page = model::add_page(doc, "Page");
        HotspotScreen out;
        out.screen = *model::add_new_node(doc, page, model::Frame{}, "Screen", 0, 0, 1440, 900);
        const NodeId next = *model::add_new_node(doc, page, model::Frame{}, "Next", 1600, 0, 1440, 900);
        model::node_mut(doc, out.screen)->fills = {bench::fixture_detail::solid(1, 1, 1)};
        for (int i = 0; i < kHotspots; ++i) {
            const double x = 4 + (i % 50) * 28.7, y = 4 + (i / 50) * 22.4;
            const NodeId b = *model::add_new_node(doc, out.screen, model::Rectangle{}, "B", x, y, 24, 18);
            model::Node* n = model::node_mut(doc, b);
            n->fills = {bench::fixture_detail::solid(0.2f, 0.5f, 0.9f)};
            n->interactions = {model::Interaction{{}, {model::Action{model::Navigate{next, false}}}}};
        }
        doc.touched.clear();
        out.doc = std::make_shared<const model::Document>(std::move(doc));
        return out;
    }();
    return s;
}

void BM_PlayerStepOver2000Hotspots(benchmark::State& state) {
    const HotspotScreen& s = hotspot_screen();
    ui::PlayerState p = ui::new_player_state(s.screen);
    ui::sync_player_document(p, s.doc, 0);
    ui::ScreenBox area{0, 0, 1440, 900};
    const std::optional<ui::PresentLayout> layout = ui::present_layout(p, area, 0, false);
    if (!layout) {
        state.SkipWithError("no layout");
        return;
    }
    double x = 0;
    for (auto _ : state) {
        ui::PlayerInput in;
        x = x >= 1400 ? 0 : x + 7;  // the pointer moves over the buttons without pressing
        in.pointer = geom::Vec2{x, 450};
        benchmark::DoNotOptimize(ui::player_frame_update(p, in, *layout, true, true, false, 1));
    }
}
BENCHMARK(BM_PlayerStepOver2000Hotspots)->Unit(benchmark::kMicrosecond);

void BM_RenderThatScreenOnce(benchmark::State& state) {
    const HotspotScreen& s = hotspot_screen();
    const std::array<NodeId, 1> ids{s.screen};
    for (auto _ : state)
        benchmark::DoNotOptimize(render::render_region(*s.doc, ids, {0, 0, 1440, 900}, 1, 0));
}
BENCHMARK(BM_RenderThatScreenOnce)->Unit(benchmark::kMicrosecond);

ui::FrameImageServices counting_services() {
    ui::FrameImageServices services;
    services.upload = [](const std::string&, const render::Pixmap& px, const model::Document&) {
        return std::shared_ptr<const void>(std::make_shared<std::size_t>(px.data.size()));
    };
    return services;
}

void BM_FrameImageFirstDraw(benchmark::State& state) {
    const HotspotScreen& s = hotspot_screen();
    ui::PlayerState p = ui::new_player_state(s.screen);
    ui::sync_player_document(p, s.doc, 0);
    const ui::FrameImageServices services = counting_services();
    for (auto _ : state) {
        p.frame_images.clear();
        benchmark::DoNotOptimize(ui::player_frame_image(p, services, *p.document, s.screen, 1, 0));
    }
}
BENCHMARK(BM_FrameImageFirstDraw)->Unit(benchmark::kMicrosecond);

void BM_FrameImageSecondDraw(benchmark::State& state) {
    const HotspotScreen& s = hotspot_screen();
    ui::PlayerState p = ui::new_player_state(s.screen);
    ui::sync_player_document(p, s.doc, 0);
    const ui::FrameImageServices services = counting_services();
    ui::player_frame_image(p, services, *p.document, s.screen, 1, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::player_frame_image(p, services, *p.document, s.screen, 1, 0));
}
BENCHMARK(BM_FrameImageSecondDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

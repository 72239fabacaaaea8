// The prototype player's costs per frame: adopting an edit made outside the played frame of a
// 100,000-layer document (beside diffing the two snapshots alone), one input step over a frame of 2,000
// hotspots (beside rendering that frame once), a second draw of an unchanged frame (beside its first), a
// smart-animate step (beside making the in-between document and rendering it alone) and a 1080p dissolve
// frame (beside drawing the two cached textures with ImGui alone).

#include <array>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/draw_list_frame.h"
#include "bench/fixtures.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "render/render.h"
#include "ui-support/texture.h"
#include "ui/panels/prototype/mechanics.h"
#include "ui/player/frame_images.h"
#include "ui/player/player_actions.h"
#include "ui/player/player_state.h"
#include "ui/player/player_step.h"
#include "ui/player/present_layout.h"
#include "ui/player/present_view.h"
#include "ui/player/stage.h"

namespace {

using namespace brendosta;
using model::NodeId;

// Sets steps of the prototype player beside the bare work beneath them, on documents built once
// and shared as const snapshots. A player is created for a starting screen and receives its
// document through `sync_player_document` before anything else is asked of it; it is then laid
// out, sent to another screen with `player_navigate` where a transition is needed, and drawn
// through upload callbacks that need no GL context. Times are passed in as plain numbers, so a
// transition stays at its chosen moment however long a row runs.
constexpr std::size_t kLayers = 100000;
constexpr int kHotspots = 2000;

// The generated document and a copy with one layer of its last screen renamed.
struct EditedPair {
    // Both snapshots are const behind shared pointers, so a benchmark can switch between them
    // without copying a document.
    std::shared_ptr<const model::Document> before, after;
    NodeId played = 0;
};

const EditedPair& edited_pair() {
    static const EditedPair pair = [] {
        model::Document doc = bench::generated_document(kLayers);
        // `touched` is emptied before each snapshot is taken, so neither carries entries left over
        // from building or from the rename.
        doc.touched.clear();
        EditedPair p;
        // The played screen is the page's first child and the renamed layer its last. The edit
        // lies outside the played screen only while the page has at least two children.
        p.played = doc.nodes.find(doc.pages.front())->children.front();
        // This copies the document, since `doc` is still to be edited. The second snapshot can
        // take it over by move.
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
    // The first adoption happens before timing, so the loop measures only the change from one
    // known document to another.
    ui::sync_player_document(p, pair.before, 0);
    bool flip = false;
    for (auto _ : state) {
        // The player starts with `before`, so the first pass hands it `after` and the direction
        // then alternates. Each pass thus brings a snapshot other than the one held; passing the
        // same one twice would leave no edit to adopt.
        ui::sync_player_document(p, flip ? pair.before : pair.after, 0);
        flip = !flip;
        benchmark::DoNotOptimize(p.revision);
    }
}
BENCHMARK(BM_PlayerSyncAfterAnEditElsewhere)->Unit(benchmark::kMicrosecond);

void BM_DiffNodeIdsOfTheTwo(benchmark::State& state) {
    // The comparison runs from `before` to `after` on each pass, while the player's row alternates
    // the direction.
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
    // Built on first use and kept for the process, so the rows using this screen work on one
    // identical document.
    static const HotspotScreen s = [] {
        model::Document doc = model::new_document("bench");
        const NodeId page = model::add_page(doc, "Page");
        HotspotScreen out;
        out.screen = *model::add_new_node(doc, page, model::Frame{}, "Screen", 0, 0, 1440, 900);
        // The target starts at x = 1600, clear of the first screen, which ends at 1440.
        const NodeId next = *model::add_new_node(doc, page, model::Frame{}, "Next", 1600, 0, 1440, 900);
        model::node_mut(doc, out.screen)->fills = {bench::fixture_detail::solid(1, 1, 1)};
        for (int i = 0; i < kHotspots; ++i) {
            // Fifty buttons to a row, forty rows, with integer division choosing the row. The last
            // one starts at (4 + 49 * 28.7, 4 + 39 * 22.4) = (1410.3, 877.6) and ends at (1434.3,
            // 895.6), just inside the 1440 × 900 screen.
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
    // The layout is worked out once, outside the timed loop, so the row measures the input step
    // alone. Without a layout there is nothing to dereference below, so the row stops with an
    // error.
    const std::optional<ui::PresentLayout> layout = ui::present_layout(p, area, 0, false);
    if (!layout) {
        state.SkipWithError("no layout");
        return;
    }
    double x = 0;
    for (auto _ : state) {
        // A fresh input for each pass, so nothing from the previous step's input carries over.
        ui::PlayerInput in;
        // The pointer's x goes 7, 14 and so on up to 1400, then back to 0, which gives 201
        // positions before the sequence repeats.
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
        // The shared pointer remembers how to delete the `size_t` it was made from, so turning it
        // into a pointer to `const void` still frees it correctly.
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
        // Emptying the cache makes each pass produce the picture again. Without this line only the
        // first pass would be a first draw.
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
    // This call fills the cache before timing. The calls in the loop repeat its document, screen,
    // scale and time, so they ask for the very same picture.
    ui::player_frame_image(p, services, *p.document, s.screen, 1, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::player_frame_image(p, services, *p.document, s.screen, 1, 0));
}
BENCHMARK(BM_FrameImageSecondDraw)->Unit(benchmark::kMicrosecond);

// Two screens of one page, each with `groups` cards of 9 parts named alike; the second's parts moved,
// widened and recoloured, so that a smart animate between them tweens every part.
struct TwoScreens {
    std::shared_ptr<const model::Document> doc;
    NodeId a = 0, b = 0;
};

// Both screens get the same tree and the same names, with `side` as the only source of difference.
// The second screen lies 100 to the right of the first.
TwoScreens two_screens(double width, double height, int groups) {
    model::Document doc = model::new_document("bench");
    const NodeId page = model::add_page(doc, "Page");
    TwoScreens out;
    for (int side = 0; side < 2; ++side) {
        const NodeId screen = *model::add_new_node(doc, page, model::Frame{}, side == 0 ? "A" : "B",
                                                   side * (width + 100), 0, width, height);
        (side == 0 ? out.a : out.b) = screen;
        model::node_mut(doc, screen)->fills = {bench::fixture_detail::solid(0.96f, 0.96f, 0.97f)};
        // The height left after a margin of 8 is shared equally among the cards. For a height of
        // 1080 and 20 groups a row is 1072 / 20 = 53.6, so a card is 49.6 high and a part 45.6.
        const double row = (height - 8) / groups;
        for (int g = 0; g < groups; ++g) {
            const NodeId card = *model::add_new_node(doc, screen, model::Group{}, "Card " + std::to_string(g),
                                                     4, 4 + g * row, width - 8, row - 4);
            for (int r = 0; r < 9; ++r) {
                // On the second screen a part is shifted by 12 across and 2 down and is 4
                // narrower, so both its position and its size have to be interpolated.
                const NodeId part =
                    *model::add_new_node(doc, card, model::Rectangle{}, "Part " + std::to_string(r),
                                         4 + r * (width - 8) / 9 + side * 12, 4 + g * row + side * 2,
                                         (width - 8) / 9 - 8 - side * 4, row - 8);
                // Red on the first screen and blue on the second, with the green channel
                // unchanged.
                model::node_mut(doc, part)->fills = {
                    bench::fixture_detail::solid(side == 0 ? 1.0f : 0.0f, 0.2f, side == 0 ? 0.0f : 1.0f)};
            }
        }
    }
    doc.touched.clear();
    out.doc = std::make_shared<const model::Document>(std::move(doc));
    return out;
}

// A transition from A to B running for 2000 s, so that it is halfway at t = 1000 and never ends.
constexpr double kLongTransition = 2000, kHalfway = 1000;

// 1000 layers on a 375 × 812 screen.
const TwoScreens& smart_animate_screens() {
    // 111 cards of 9 parts make 999 parts on each screen, besides the cards and the screen itself.
    static const TwoScreens s = two_screens(375, 812, 111);
    return s;
}

ui::FrameImageServices smart_animate_services() {
    ui::FrameImageServices services;
    services.upload = [](const std::string&, const render::Pixmap& px, const model::Document&) {
        return std::shared_ptr<const void>(std::make_shared<std::size_t>(px.data.size()));
    };
    // Accepts the new pixels without copying them, so the row includes no upload cost. Passing
    // their address to the benchmark library keeps the rendered result in use.
    services.replace = [](const std::shared_ptr<const void>&, const render::Pixmap& px,
                          const model::Document&) {
        benchmark::DoNotOptimize(px.data.data());
        return true;
    };
    return services;
}

// `layout` is optional because the layout call can yield nothing. Both rows check it and the
// player's transition before they use either.
struct SmartAnimateRun {
    ui::PlayerState player;
    std::optional<ui::PresentLayout> layout;
};

// Playing A, then a smart animate to B as a click would start it.
SmartAnimateRun smart_animate_run() {
    const TwoScreens& s = smart_animate_screens();
    SmartAnimateRun run{ui::new_player_state(s.a), std::nullopt};
    // The document has to be adopted before navigating, since the destination is one of its nodes.
    // The transition starts at time 0, the base against which `kHalfway` is measured.
    ui::sync_player_document(run.player, s.doc, 0);
    ui::player_navigate(run.player, s.b, model::SmartAnimate{}, kLongTransition, model::Linear{}, 0, true,
                        false);
    ui::ScreenBox area{0, 0, 1440, 900};
    // Taken after navigating, so the layout belongs to a player whose transition is already
    // running.
    run.layout = ui::present_layout(run.player, area, 32, false);
    return run;
}

void BM_PlayerSmartAnimateStep(benchmark::State& state) {
    SmartAnimateRun run = smart_animate_run();
    if (!run.layout || !run.player.transition) {
        state.SkipWithError("no smart animate runs");
        return;
    }
    const ui::FrameImageServices services = smart_animate_services();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ui::stage_smart_animate(run.player, *run.layout, run.layout->scale, kHalfway, services));
}
// Rendering runs on worker threads: the time that counts is the wall clock's.
BENCHMARK(BM_PlayerSmartAnimateStep)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TweenAndRenderAlone(benchmark::State& state) {
    const SmartAnimateRun run = smart_animate_run();
    if (!run.layout || !run.player.transition) {
        state.SkipWithError("no smart animate runs");
        return;
    }
    const TwoScreens& s = smart_animate_screens();
    // This refers to a document reached through the player's transition, so `run` has to stay
    // alive for as long as `from` is used.
    const model::Document& from = *run.player.transition->from;
    // Planning is done once and left out of the time; the loop only evaluates the plan and
    // renders.
    ui::SmartAnimatePlan plan = ui::plan_smart_animate(from, s.a, *run.layout->document, s.b);
    // This extra in-between document serves only to measure the bounds from which the render scale
    // is derived. The loop makes its own.
    const model::Document tween = ui::smart_animate_at(plan, 0.5);
    const double scale =
        ui::player_render_scale(8192, *model::node_render_bounds(tween, s.b), run.layout->scale);
    for (auto _ : state) {
        // With linear easing, time 1000 of 2000 is a progress of 0.5, so this is the same moment
        // the player's row asks for. The result is rendered under the id of the second screen.
        const model::Document mid = ui::smart_animate_at(plan, 0.5);
        benchmark::DoNotOptimize(render::render_node_image(mid, s.b, scale));
    }
}
BENCHMARK(BM_TweenAndRenderAlone)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Toolkit textures without a GL context: the draw list only records their (zero) ids.
ui::FrameImageServices texture_services() {
    ui::FrameImageServices services;
    // The pixels are ignored and a default `Texture` is returned, which the dissolve row then goes
    // on to paint.
    services.upload = [](const std::string&, const render::Pixmap&, const model::Document&) {
        return std::shared_ptr<const void>(std::make_shared<ui_support::Texture>());
    };
    return services;
}

const TwoScreens& full_hd_screens() {
    static const TwoScreens s = two_screens(1920, 1080, 20);
    return s;
}

// The callbacks travel with the player so that the timed loop looks pictures up through the same
// services that created them.
struct DissolveRun {
    ui::PlayerState player;
    ui::FrameImageServices services;
};

// Playing A with its picture drawn once, then a dissolve to B with B's picture drawn once.
DissolveRun dissolve_run() {
    const TwoScreens& s = full_hd_screens();
    DissolveRun run{ui::new_player_state(s.a), texture_services()};
    ui::PlayerState& p = run.player;
    ui::sync_player_document(p, s.doc, 0);
    ui::ScreenBox area{0, 0, 1920, 1080};
    // A's picture has to be drawn before navigating. The dissolve row needs an outgoing picture in
    // the transition and stops if there is none.
    if (const auto layout = ui::present_layout(p, area, 0, false))
        ui::player_frame_image(p, run.services, *layout->document, p.current, layout->scale, 0);
    ui::player_navigate(p, s.b, model::Dissolve{}, kLongTransition, model::Linear{}, 0, true, false);
    // The area is set to full size again before the next layout, so nothing an earlier call may
    // have left in it matters.
    area = {0, 0, 1920, 1080};
    // Once navigation has begun, `p.current` is the screen being drawn here. Drawing it now moves
    // that cost out of the timed loop.
    if (const auto layout = ui::present_layout(p, area, 0, false))
        ui::player_frame_image(p, run.services, *layout->document, p.current, layout->scale, 0);
    return run;
}

// What the view does for the frame: lay out, look up the cached picture, place the two quads, paint.
void BM_PlayerDissolveFrame1080p(benchmark::State& state) {
    bench_support::DrawListFrame f;
    // `GetIO` needs a current ImGui context, so the frame object is created before this line.
    ImGui::GetIO().DisplaySize = ImVec2(1920, 1080);
    DissolveRun run = dissolve_run();
    ui::PlayerState& p = run.player;
    if (!p.transition || !p.transition->outgoing_picture) {
        state.SkipWithError("no dissolve runs");
        return;
    }
    // Holds the number of quads from the latest pass and stays 0 if no layout was ever produced,
    // which the check after the loop also reports.
    std::size_t quads = 0;
    for (auto _ : state) {
        ImDrawList* list = f.begin();
        ui::ScreenBox area{0, 0, 1920, 1080};
        if (const auto layout = ui::present_layout(p, area, 0, false)) {
            // Only the time differs from the draw in `dissolve_run`; the screen and the area are
            // the same, so the picture should already be cached.
            const auto current = ui::player_frame_image(p, run.services, *layout->document, p.current,
                                                        layout->scale, kHalfway);
            bool repaint = false;
            const ui::StageQuads stage = ui::stage_frame(p, *layout, current, kHalfway, repaint);
            quads = stage.size();
            for (const ui::StageQuad& q : stage)
                ui::paint_stage_quad(list, q);
        }
        f.end();
    }
    if (quads != 2) state.SkipWithError("the dissolve did not draw two pictures");
}
BENCHMARK(BM_PlayerDissolveFrame1080p)->Unit(benchmark::kMicrosecond);

void BM_TwoCachedTexturesWithImGui(benchmark::State& state) {
    bench_support::DrawListFrame f;
    ImGui::GetIO().DisplaySize = ImVec2(1920, 1080);
    // Default textures are enough here, as the list records only their ids and no pixels are read.
    const ui_support::Texture out_texture, in_texture;
    for (auto _ : state) {
        ImDrawList* list = f.begin();
        list->AddImage(out_texture.id(), ImVec2(0, 0), ImVec2(1920, 1080), ImVec2(0, 0), ImVec2(1, 1),
                       IM_COL32(255, 255, 255, 255));
        // Alpha 128 of 255 is about one half, matching a linear dissolve at its midpoint. The
        // outgoing picture beneath is opaque, so the two blend in nearly equal shares.
        list->AddImage(in_texture.id(), ImVec2(0, 0), ImVec2(1920, 1080), ImVec2(0, 0), ImVec2(1, 1),
                       IM_COL32(255, 255, 255, 128));
        f.end();
    }
}
BENCHMARK(BM_TwoCachedTexturesWithImGui)->Unit(benchmark::kMicrosecond);

}  // namespace

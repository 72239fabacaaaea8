// The comments interface per frame: the panel's model for 10,000 threads (the listing and the texts of
// the rows on screen) beside the listing alone on the same document and filter, and the pins and clusters of
// 5,000 threads on one page beside the listing plus the pins' screen points alone.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "engine/cmd/comment/reading.h"
#include "engine/session.h"
#include "model/document.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "ui/panels/comments/comment_pins.h"
#include "ui/panels/comments/comments_panel.h"
#include "ui/panels/comments/pin_clusters.h"
#include "ui/state/app_state.h"

namespace {

using namespace brendosta;

constexpr std::uint64_t kNow = 1'700'000'000;

// `n` threads on two pages spread over a large area, every third unread, every fifth resolved and with
// replies.
model::Document threads(std::size_t n, bool one_page) {
    model::Document doc = model::new_document("Review");
    const model::NodeId p1 = model::add_page(doc, "Page 1");
    const model::NodeId p2 = model::add_page(doc, "Page 2");
    doc.current_page = p1;
    for (std::size_t i = 0; i < n; ++i) {
        model::Comment c;
        c.id = i + 1;
        c.page = one_page || i % 2 == 0 ? p1 : p2;
        c.x = static_cast<double>((i * 37) % 4000);
        c.y = static_cast<double>((i * 53) % 3000);
        c.message = {
            i % 7 == 0 ? "You" : "Ann Lee", "Please check the spacing here @You", kNow - i * 60, 0, {}};
        if (i % 3 == 0) c.read_by = std::vector<std::string>{"Ann Lee"};
        if (i % 5 == 0) {
            c.resolved = true;
            c.replies.push_back({"Bob", "Done", kNow - i * 30, 0, {}});
        }
        doc.comments.push_back(std::move(c));
    }
    return doc;
}

void BM_PanelModel(benchmark::State& state) {
    const model::Document doc = threads(10'000, false);
    const ui::CommentListSettings settings{engine::CommentFilter::all, false, ""};
    for (auto _ : state) {
        const ui::CommentsPanelModel m =
            ui::build_comments_panel(doc, doc.pages[0], settings, "You", {}, kNow);
        // A frame makes the texts of the rows on screen: a dozen in a tall panel.
        for (std::size_t i = 0; i < std::min<std::size_t>(m.size(), 12); ++i)
            benchmark::DoNotOptimize(m.row(i));
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_PanelModel)->Unit(benchmark::kMillisecond);

void BM_PanelListingAlone(benchmark::State& state) {
    const model::Document doc = threads(10'000, false);
    engine::CommentListOptions options;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::list_comments(doc, options, "You"));
}
BENCHMARK(BM_PanelListingAlone)->Unit(benchmark::kMillisecond);

ui::AppState pins_app() {
    ui::AppState app = ui::app_state_new(engine::session_with_document(threads(5'000, true)), {});
    app.canvas_rect = {0, 0, 1600, 1000};
    app.settings.comment_filter = "all";
    app.session.tools.current = engine::Tool::comment;
    engine::ViewState& v = ui::active_tab(app)->view;
    v.center_x = 2000;
    v.center_y = 1500;
    v.zoom = 0.25;
    return app;
}

void BM_PinGroups(benchmark::State& state) {
    const ui::AppState app = pins_app();
    std::size_t groups = 0, alone = 0;
    for (auto _ : state) {
        const std::vector<ui::PinGroup>& g = ui::comment_pins(app).groups;
        groups = g.size();
        alone = static_cast<std::size_t>(
            std::count_if(g.begin(), g.end(), [](const ui::PinGroup& p) { return p.index() == 0; }));
        benchmark::DoNotOptimize(g);
    }
    state.counters["groups"] = static_cast<double>(groups);
    state.counters["alone"] = static_cast<double>(alone);
}
BENCHMARK(BM_PinGroups)->Unit(benchmark::kMillisecond);

// Frames that alternate between a document and one edit of it.
void alternate(benchmark::State& state, ui::AppState& app, const engine::Snapshot& b) {
    engine::DocumentTab& tab = *ui::active_tab(app);
    const engine::Snapshot a = tab.document;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        tab.document = flip ? b : a;
        benchmark::DoNotOptimize(ui::comment_pins(app));
    }
}

// A rectangle with every 50th thread of the page pinned to it, at its own coordinates.
model::NodeId anchor_some(ui::AppState& app) {
    engine::DocumentTab& tab = *ui::active_tab(app);
    model::Document doc = *tab.document;
    const model::NodeId rect =
        *model::add_new_node(doc, tab.page, model::Rectangle{}, "Card", 1000, 800, 400, 300);
    std::size_t i = 0;
    for (const model::Comment& c : tab.document->comments) {
        if (i++ % 50 != 0) continue;
        model::Comment* m = doc.comments.mutate(c.id);
        m->anchor = rect;
        m->x = c.x / 10;
        m->y = c.y / 10;
    }
    tab.document = std::make_shared<const model::Document>(std::move(doc));
    return rect;
}

// A frame after every edit of a layer that moves no pin: the threads and their points stay.
void BM_PinGroupsAfterAnEdit(benchmark::State& state) {
    ui::AppState app = pins_app();
    const model::NodeId rect = anchor_some(app);
    model::Document b = *ui::active_tab(app)->document;
    model::node_mut(b, rect)->opacity = 0.5f;
    alternate(state, app, std::make_shared<const model::Document>(std::move(b)));
}
BENCHMARK(BM_PinGroupsAfterAnEdit)->Unit(benchmark::kMillisecond);

// A frame after every move of the layer a hundred pins hang from.
void BM_PinGroupsAfterAnAnchorMove(benchmark::State& state) {
    ui::AppState app = pins_app();
    const model::NodeId rect = anchor_some(app);
    model::Document b = *ui::active_tab(app)->document;
    model::node_mut(b, rect)->transform.e += 40;
    alternate(state, app, std::make_shared<const model::Document>(std::move(b)));
}
BENCHMARK(BM_PinGroupsAfterAnAnchorMove)->Unit(benchmark::kMillisecond);

// A frame after every change of a thread: the threads listed and clustered again.
void BM_PinGroupsAfterACommentEdit(benchmark::State& state) {
    ui::AppState app = pins_app();
    model::Document b = *ui::active_tab(app)->document;
    model::Comment* c = b.comments.mutate(b.comments.front().id);
    c->resolved = !c->resolved;
    alternate(state, app, std::make_shared<const model::Document>(std::move(b)));
}
BENCHMARK(BM_PinGroupsAfterACommentEdit)->Unit(benchmark::kMillisecond);

// A frame after every move of a thread: the threads listed and clustered again.
void BM_PinGroupsAfterAPinMove(benchmark::State& state) {
    ui::AppState app = pins_app();
    model::Document b = *ui::active_tab(app)->document;
    b.comments.mutate(b.comments.front().id)->x += 300;
    alternate(state, app, std::make_shared<const model::Document>(std::move(b)));
}
BENCHMARK(BM_PinGroupsAfterAPinMove)->Unit(benchmark::kMillisecond);

// A frame after every move of the oldest thread, the first pin the greedy pass places: the pins after it
// may cluster differently.
void BM_PinGroupsAfterAnOldPinMove(benchmark::State& state) {
    ui::AppState app = pins_app();
    model::Document b = *ui::active_tab(app)->document;
    b.comments.mutate(b.comments.size())->x += 300;  // ids count up, times down
    alternate(state, app, std::make_shared<const model::Document>(std::move(b)));
}
BENCHMARK(BM_PinGroupsAfterAnOldPinMove)->Unit(benchmark::kMillisecond);

// Frames that add a thread in the middle of the pins' order and remove it again.
void BM_PinGroupsAfterAPinAddOrRemove(benchmark::State& state) {
    ui::AppState app = pins_app();
    model::Document b = *ui::active_tab(app)->document;
    model::Comment c;
    c.id = b.comments.size() + 1;
    c.page = ui::active_tab(app)->page;
    c.x = 2013;
    c.y = 1507;
    c.message = {"Ann Lee", "And here", kNow - 2'500 * 60 - 30, 0, {}};
    b.comments.push_back(std::move(c));
    alternate(state, app, std::make_shared<const model::Document>(std::move(b)));
}
BENCHMARK(BM_PinGroupsAfterAPinAddOrRemove)->Unit(benchmark::kMillisecond);

// The first frame: the memory starts empty.
void BM_PinGroupsFirstFrame(benchmark::State& state) {
    ui::AppState app = pins_app();
    for (auto _ : state) {
        app.comments.pin_memory = ui::PinMemory{};
        benchmark::DoNotOptimize(ui::comment_pins(app));
    }
}
BENCHMARK(BM_PinGroupsFirstFrame)->Unit(benchmark::kMillisecond);

// A frame of a pan: the view moves by a fraction of a point each frame.
void BM_PinGroupsPanning(benchmark::State& state) {
    ui::AppState app = pins_app();
    engine::ViewState& v = ui::active_tab(app)->view;
    for (auto _ : state) {
        v.center_x += 0.37;
        v.center_y -= 0.21;
        benchmark::DoNotOptimize(ui::comment_pins(app));
    }
}
BENCHMARK(BM_PinGroupsPanning)->Unit(benchmark::kMillisecond);

// A frame of a zoom: the listing stays, the pins are clustered again.
void BM_PinGroupsZooming(benchmark::State& state) {
    ui::AppState app = pins_app();
    engine::ViewState& v = ui::active_tab(app)->view;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        v.zoom = flip ? 0.26 : 0.25;
        benchmark::DoNotOptimize(ui::comment_pins(app));
    }
}
BENCHMARK(BM_PinGroupsZooming)->Unit(benchmark::kMillisecond);

void BM_PinListingAndPointsAlone(benchmark::State& state) {
    const ui::AppState app = pins_app();
    const engine::DocumentTab& tab = *ui::active_tab(app);
    const ui::PinCanvas m = *ui::pin_canvas(app);
    engine::CommentListOptions options;
    options.filter.page = tab.page;
    for (auto _ : state) {
        std::vector<geom::Point> points;
        for (const model::Comment* c : engine::list_comments(*tab.document, options, "You"))
            points.push_back(m.to_screen(model::comment_page_position(*tab.document, *c)));
        benchmark::DoNotOptimize(points);
    }
}
BENCHMARK(BM_PinListingAndPointsAlone)->Unit(benchmark::kMillisecond);

// The box centres of the pins of pins_app() in the greedy pass's order.
std::vector<geom::Point> pin_centres() {
    const ui::AppState app = pins_app();
    const engine::DocumentTab& tab = *ui::active_tab(app);
    const ui::PinCanvas m = *ui::pin_canvas(app);
    engine::CommentListOptions options;
    options.filter.page = tab.page;
    std::vector<geom::Point> centres;
    for (const model::Comment* c : engine::list_comments(*tab.document, options, "You")) {
        const geom::Point at = m.to_screen(model::comment_page_position(*tab.document, *c));
        centres.push_back({at.x + ui::kPinSize / 2.0, at.y - ui::kPinSize / 2.0});
    }
    std::reverse(centres.begin(), centres.end());
    return centres;
}

// The greedy pass alone over the same pins' centres.
void BM_PinClusteringAlone(benchmark::State& state) {
    const std::vector<geom::Point> centres = pin_centres();
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::cluster_greedily(centres, ui::kClusterDistance));
}
BENCHMARK(BM_PinClusteringAlone)->Unit(benchmark::kMillisecond);

// The same over eight sets of those centres, each moved and partly reversed, in turn: a pass made over
// one set again and again lets the processor learn its branches, which no frame does.
void BM_PinClusteringAloneVaried(benchmark::State& state) {
    const std::vector<geom::Point> centres = pin_centres();
    std::vector<std::vector<geom::Point>> sets;
    for (int k = 0; k < 8; ++k) {
        std::vector<geom::Point>& set = sets.emplace_back(centres);
        for (geom::Point& p : set) {
            p.x += 3.7 * k;
            p.y -= 2.9 * k;
        }
        std::reverse(set.begin() + k * 300, set.end());
    }
    std::size_t next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::cluster_greedily(sets[next++ % sets.size()], ui::kClusterDistance));
}
BENCHMARK(BM_PinClusteringAloneVaried)->Unit(benchmark::kMillisecond);

// The greedy pass made again from the whole pass after a pin moved 75 points, at a tenth of the order
// given (the middle: 5; the front: 0): each time the grids are built.
void BM_PinClusteringAgain(benchmark::State& state) {
    const std::vector<geom::Point> before = pin_centres();
    ui::Clustering old = ui::cluster_greedily(before, ui::kClusterDistance);
    std::vector<geom::Point> after = before;
    const auto moved = static_cast<std::size_t>(static_cast<double>(after.size()) * state.range(0) / 10.0);
    after[moved].x += 75;
    std::vector<std::int32_t> was(after.size());
    for (std::size_t i = 0; i < was.size(); ++i)
        was[i] = i == moved ? -1 : static_cast<std::int32_t>(i);
    ui::Clustering out;
    bool again = false;
    for (auto _ : state) {
        again = ui::cluster_again(before, old, after, was, ui::kClusterDistance, out);
        benchmark::DoNotOptimize(out);
    }
    if (!again) state.SkipWithError("the whole pass was needed");
}
BENCHMARK(BM_PinClusteringAgain)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);

// The same move made and undone frame after frame, each pass again made from the one before with the
// grids it keeps, as the pins' memory does.
void BM_PinClusteringAgainKept(benchmark::State& state) {
    const std::vector<geom::Point> before = pin_centres();
    std::vector<geom::Point> after = before;
    const auto moved = static_cast<std::size_t>(static_cast<double>(after.size()) * state.range(0) / 10.0);
    after[moved].x += 75;
    std::vector<std::int32_t> was(after.size());
    for (std::size_t i = 0; i < was.size(); ++i)
        was[i] = i == moved ? -1 : static_cast<std::int32_t>(i);
    ui::Clustering last = ui::cluster_greedily(before, ui::kClusterDistance);
    bool again = true, flip = false;
    for (auto _ : state) {
        flip = !flip;
        ui::Clustering next;
        again = ui::cluster_again(flip ? before : after, last, flip ? after : before, was,
                                  ui::kClusterDistance, next) &&
                again;
        last = std::move(next);
        benchmark::DoNotOptimize(last);
    }
    if (!again) state.SkipWithError("the whole pass was needed");
}
BENCHMARK(BM_PinClusteringAgainKept)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace

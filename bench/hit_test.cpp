// Hit testing at a page point, and listing the layers under it, on a page of n layers (the argument):
// a grid of filled rectangles, ellipses, stars, text and frames holding a rectangle each, one in ten
// of the layers with a visible stroke, and a few masks so that the mask rule runs.
#include "model/hit_test.h"

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "model/document.h"
#include "model/hit_index.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace {

using namespace brendosta;
using namespace brendosta::model;

// A document with the points to query it at. The name hides the model's own Page here, which is
// why make_page writes model::Page for the node kind.
struct Page {
    Document doc;
    NodeId page = 1;
    std::vector<geom::Point> points;
};

// The argument counts the page's direct children only. One in five is a frame with a child of its
// own, so 1000 layers give 1200 nodes plus the page.
Page make_page(std::int64_t layers) {
    Page p;
    p.doc = new_document("bench");
    NodeMap::Builder b;
    Node page = new_node(p.page, model::Page{}, "Page", 0, 0);
    std::vector<std::shared_ptr<Node>> records;
    NodeId next = 2;
    const std::int64_t columns = 400;
    for (std::int64_t i = 0; i < layers; ++i) {
        // Cells are 20 apart and layers 16 wide, which leaves gaps of 4 where a point hits
        // nothing. Layer 1234 is in column 34 of row 3, at 680, 60.
        const double x = static_cast<double>(i % columns) * 20;
        const double y = static_cast<double>(i / columns) * 20;
        NodeKind kind;
        switch (i % 5) {
            case 0:
                kind = Rectangle{};
                break;
            case 1:
                kind = Ellipse{0, 6.283185307179586, 0};
                break;
            case 2:
                kind = Star{5, 0.4};
                break;
            case 3:
                kind = Text{};
                break;
            default:
                kind = Frame{};
                break;
        }
        const NodeId id = next++;
        auto n = std::make_shared<Node>(new_node(id, std::move(kind), "", 16, 16));
        n->transform = geom::Affine::translate(x, y);
        n->parent = p.page;
        // One layer in a thousand. 999 leaves 4 when divided by 5, so the masks are frames.
        n->is_mask = i % 1000 == 999;
        // These indexes leave 2 when divided by 5, so the stroked layers are every other star.
        // With the fills cleared, only the outline is painted.
        if (i % 10 == 7) {
            n->strokes = {paint_solid(Color{0, 0, 0, 1})};
            n->fills.clear();
        }
        page.children.push_back(id);
        records.push_back(n);
        if (is_kind<Frame>(n->kind)) {
            const NodeId child = next++;
            auto c = std::make_shared<Node>(new_node(child, Rectangle{}, "", 8, 8));
            c->transform = geom::Affine::translate(4, 4);
            c->parent = id;
            // The frame is already in records, but that list shares the same node, so the child
            // added now is still seen.
            n->children.push_back(child);
            records.push_back(c);
        }
    }
    b.append(p.page, std::make_shared<Node>(std::move(page)));
    // Ids reach the map in ascending order: the page first, then each frame directly before its
    // child.
    for (auto& r : records)
        b.append(r->id, r);
    p.doc.nodes = b.finish();
    p.doc.pages.push_back(p.page);
    p.doc.next_id = next;

    // The fixed seed gives the same 256 points on each run, so timings with and without the index
    // answer the same queries.
    std::mt19937_64 rng(7);
    // Rounds up to whole rows: 1000 layers fill 3 rows, and points in the unfilled end of the last
    // row meet no layer.
    const double rows = static_cast<double>((layers + columns - 1) / columns);
    std::uniform_real_distribution<double> ux(0, columns * 20), uy(0, rows * 20);
    for (int i = 0; i < 256; ++i)
        p.points.push_back({ux(rng), uy(rng)});
    return p;
}

// The walk over every child is the reference; `range(1)` 1 answers from the index.
struct IndexSwitch {
    // The switch is global, so it is put back to on when the benchmark returns, whatever its
    // argument was; otherwise an "off" run would carry over to the benchmarks after it.
    explicit IndexSwitch(std::int64_t on) { set_hit_index_enabled(on != 0); }
    ~IndexSwitch() { set_hit_index_enabled(true); }
};

// Building a large page is slow and the library calls a benchmark several times, so each size is
// made once. A std::map keeps its references valid as other sizes are added. The page is shared,
// so a benchmark that edits must copy the document.
const Page& cached_page(std::int64_t layers) {
    static std::map<std::int64_t, Page> pages;
    auto it = pages.find(layers);
    if (it == pages.end()) it = pages.emplace(layers, make_page(layers)).first;
    return it->second;
}

// Asks for one point per iteration, cycling through the 256. The index is requested ahead of the
// loop so that building it is not part of the timing.
void BM_HitTestPage(benchmark::State& state) {
    const Page& p = cached_page(state.range(0));
    IndexSwitch use(state.range(1));
    (void)hit_index(p.doc);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hit_test_page(p.doc, p.page, p.points[i++ % p.points.size()], 1));
    }
    if (state.range(1) != 0) {
        // The divisor is the node count, with the page and the frames' children in it: 1201 for
        // the 1000-layer page.
        state.counters["index_bytes_per_layer"] =
            static_cast<double>(hit_index(p.doc)->bytes()) / static_cast<double>(p.doc.nodes.size());
    }
}
BENCHMARK(BM_HitTestPage)
    ->ArgsProduct({{1000, 100000}, {0, 1}})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_LayersAtPoint(benchmark::State& state) {
    const Page& p = cached_page(state.range(0));
    IndexSwitch use(state.range(1));
    (void)hit_index(p.doc);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(layers_at_point(p.doc, p.page, p.points[i++ % p.points.size()], 1));
    }
}
BENCHMARK(BM_LayersAtPoint)->ArgsProduct({{1000, 100000}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The first query on a snapshot without an index: the whole index is built.
void BM_FirstHitOnFreshSnapshot(benchmark::State& state) {
    const Page& p = cached_page(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        Document doc = p.doc;
        // Both the cached data and the base that an index could be derived from must go, or the
        // query would not start from nothing. The resets touch only this copy. The copying itself
        // is timed.
        doc.lazy.reset();
        doc.hit_index_base.reset();
        benchmark::DoNotOptimize(hit_test_page(doc, p.page, p.points[i++ % p.points.size()], 1));
    }
}
BENCHMARK(BM_FirstHitOnFreshSnapshot)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The first query after moving one layer: the index is derived from the previous snapshot's.
void BM_FirstHitAfterOneLayerMove(benchmark::State& state) {
    const Page& p = cached_page(state.range(0));
    (void)hit_index(p.doc);
    const Node& page = *p.doc.nodes.find(p.page);
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The copy starts from a snapshot that was indexed before the loop, and is made with the
        // clock stopped, as is its release below. What remains timed is the edit and the query
        // after it.
        Document doc = p.doc;
        state.ResumeTiming();
        const NodeId moved = page.children[i % page.children.size()];
        // The edit goes to the copy, so each iteration starts again from the unmoved page.
        node_mut(doc, moved)->transform = geom::Affine::translate(static_cast<double>(i % 97), 3);
        benchmark::DoNotOptimize(hit_test_page(doc, p.page, p.points[i++ % p.points.size()], 1));
        state.PauseTiming();
        doc = Document{};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstHitAfterOneLayerMove)
    ->ArgsProduct({{1000, 100000, 1000000}})
    ->Unit(benchmark::kMicrosecond);

// A marquee over a tenth of the page.
void BM_MarqueeTenth(benchmark::State& state) {
    const Page& p = cached_page(state.range(0));
    IndexSwitch use(state.range(1));
    // Dereferenced unchecked, which needs a page with at least one child.
    const geom::Rect all = *children_page_bounds(p.doc, p.page);
    // The top tenth at full width. 100000 layers fill 250 rows, so the strip covers about 25 of
    // them, some 10000 layers.
    const geom::Rect rect{all.x0, all.y0, all.x1, all.y0 + (all.y1 - all.y0) / 10};
    for (auto _ : state) {
        benchmark::DoNotOptimize(layers_in_rect(p.doc, p.page, std::nullopt, rect));
    }
}
BENCHMARK(BM_MarqueeTenth)->ArgsProduct({{100000}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

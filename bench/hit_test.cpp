// Hit testing at a page point, and listing the layers under it, on a page of n layers (the argument):
// a grid of filled rectangles, ellipses, stars, text and frames holding a rectangle each, one in ten
// of the layers with a visible stroke, and a few masks so that the mask rule runs.
#include "model/hit_test.h"

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "model/document.h"

namespace {

using namespace brendosta;
using namespace brendosta::model;

struct Page {
    Document doc;
    NodeId page = 1;
    std::vector<geom::Point> points;
};

Page make_page(std::int64_t layers) {
    Page p;
    p.doc = new_document("bench");
    NodeMap::Builder b;
    Node page = new_node(p.page, model::Page{}, "Page", 0, 0);
    std::vector<std::shared_ptr<Node>> records;
    NodeId next = 2;
    const std::int64_t columns = 400;
    for (std::int64_t i = 0; i < layers; ++i) {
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
        n->is_mask = i % 1000 == 999;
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
            n->children.push_back(child);
            records.push_back(c);
        }
    }
    b.append(p.page, std::make_shared<Node>(std::move(page)));
    for (auto& r : records)
        b.append(r->id, r);
    p.doc.nodes = b.finish();
    p.doc.pages.push_back(p.page);
    p.doc.next_id = next;

    std::mt19937_64 rng(7);
    const double rows = static_cast<double>((layers + columns - 1) / columns);
    std::uniform_real_distribution<double> ux(0, columns * 20), uy(0, rows * 20);
    for (int i = 0; i < 256; ++i)
        p.points.push_back({ux(rng), uy(rng)});
    return p;
}

void BM_HitTestPage(benchmark::State& state) {
    const Page p = make_page(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hit_test_page(p.doc, p.page, p.points[i++ % p.points.size()], 1));
    }
}
BENCHMARK(BM_HitTestPage)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_LayersAtPoint(benchmark::State& state) {
    const Page p = make_page(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(layers_at_point(p.doc, p.page, p.points[i++ % p.points.size()], 1));
    }
}
BENCHMARK(BM_LayersAtPoint)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

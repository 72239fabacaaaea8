// The vector edits that outside input sizes: deleting many vertices of a long path at once, an eraser
// stroke over many segments, and a long lasso over many vertices.

#include <cmath>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "model/vector_network.h"
#include "model/vector_network_edit.h"

namespace {

using namespace brendosta;

// A closed zigzag of n vertices filling one region.
model::VectorNetwork zigzag(std::size_t n) {
    std::vector<geom::Point> pts;
    pts.reserve(n);
    // Even vertices lie at y 0 and odd ones at y 10: (0,0), (1,10), (2,0) and so on. The `true`
    // below closes the path from the last vertex back to the first.
    for (std::size_t i = 0; i < n; ++i)
        pts.push_back({static_cast<double>(i), i % 2 ? 10.0 : 0.0});
    return model::vector_network_from_points(pts, true);
}

void BM_DeleteHalfTheVertices(benchmark::State& state) {
    const model::VectorNetwork base = zigzag(100000);
    std::vector<std::uint64_t> every_other;
    // Takes the 50,000 even indices in ascending order, which are the vertices at y 0.
    for (std::uint64_t i = 0; i < 100000; i += 2)
        every_other.push_back(i);
    for (auto _ : state) {
        // The deletion changes the network in place, so each iteration needs an untouched copy of
        // base; the pause keeps that copy out of the timing.
        state.PauseTiming();
        model::VectorNetwork net = base;
        state.ResumeTiming();
        model::delete_vertices(net, every_other, state.range(0) != 0);
        benchmark::DoNotOptimize(net.segments.size());
    }
}
// The two arguments run the same deletion with its last parameter false, then true.
BENCHMARK(BM_DeleteHalfTheVertices)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EraserStroke(benchmark::State& state) {
    const model::VectorNetwork base = zigzag(10000);
    std::vector<geom::Point> stamps;
    // The stamps run from x 0 to 9980 along y 5, halfway up the zigzag, where the segment between
    // vertices i and i + 1 crosses at x = i + 0.5.
    for (int i = 0; i < 500; ++i)
        stamps.push_back({i * 20.0, 5});
    for (auto _ : state) {
        state.PauseTiming();
        model::VectorNetwork net = base;
        state.ResumeTiming();
        benchmark::DoNotOptimize(model::erase_along(net, stamps, 2));
    }
}
BENCHMARK(BM_EraserStroke)->Unit(benchmark::kMillisecond);

void BM_Lasso(benchmark::State& state) {
    std::vector<geom::Point> vertices;
    // Lays the vertices on a 100 by 100 grid, so index 250 is at (50, 2).
    for (int i = 0; i < 10000; ++i)
        vertices.push_back({static_cast<double>(i % 100), static_cast<double>(i / 100)});
    std::vector<geom::Point> polygon;
    // The angle makes one full turn without repeating the first point, (90, 50). The radius waves
    // 50 times between 35 and 45 around (50, 50), so the grid has vertices both inside and outside
    // the lasso.
    for (int i = 0; i < 100000; ++i) {
        const double a = i * 2 * M_PI / 100000;
        const double r = 40 + 5 * std::sin(a * 50);
        polygon.push_back({50 + r * std::cos(a), 50 + r * std::sin(a)});
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(model::points_in_polygon(vertices, polygon).size());
}
BENCHMARK(BM_Lasso)->Unit(benchmark::kMillisecond);

}  // namespace

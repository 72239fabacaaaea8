// Flattening, arc length and nearest points of long paths.

#include <cmath>
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

#include "geom/bezier.h"
#include "geom/path_ops.h"

namespace {

using namespace brendosta::geom;

// A long wavy path of cubics, as a drawn outline would be.
Path long_path(int cubics) {
    Path p;
    p.move_to({0, 0});
    for (int i = 0; i < cubics; ++i) {
        double x = i * 30.0;
        double s = (i % 2 == 0) ? 1 : -1;
        // Each cubic advances 30 in x and flips its sign in y. The first runs from 0, 0 through
        // controls 10, 40 and 20, -25 to 30, 5; the second ends at 60, -5.
        p.cubic_to({x + 10, s * 40}, {x + 20, -s * 25}, {x + 30, s * 5});
    }
    return p;
}

// Measures flattening into a new path at a tolerance of 0.25, with the allocation of the result
// included.
void BM_Flatten(benchmark::State& state) {
    Path p = long_path(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Path flat = flatten(p, 0.25);
        benchmark::DoNotOptimize(flat.els.data());
    }
    // Items are the input cubics, not the line pieces made from them, so rates compare across path
    // lengths.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Flatten)->Arg(1000)->Arg(100000);

// The same flattening through a callback that only counts elements. Set beside BM_Flatten at
// 100000, it shows what storing the output costs.
void BM_FlattenStream(benchmark::State& state) {
    Path p = long_path(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::size_t n = 0;
        flatten(p, 0.25, [&n](const PathEl&) { ++n; });
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FlattenStream)->Arg(100000);

void BM_Perimeter(benchmark::State& state) {
    Path p = long_path(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(perimeter(p, 1e-3));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Perimeter)->Arg(1000)->Arg(100000);

// Sums the segments one by one at an accuracy of 1e-6, a thousand times finer than BM_Perimeter
// asks for, so the two times do not compare like for like.
void BM_CubicArcLength(benchmark::State& state) {
    Path p = long_path(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        double total = 0;
        for (const PathSeg& s : segments(p))
            total += arc_length(s, 1e-6);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CubicArcLength)->Arg(1000)->Arg(100000);

void BM_InverseArcLength(benchmark::State& state) {
    CubicBez c{{0, 0}, {100, -80}, {-20, 120}, {90, 40}};
    double total = arc_length(c);
    double frac = 0;
    for (auto _ : state) {
        // Sweeps the curve in steps of 0.0137 and wraps to 0.01 after passing 0.95. The fraction
        // stays below 0.9637, so the length asked for is within the curve.
        frac = frac > 0.95 ? 0.01 : frac + 0.0137;
        benchmark::DoNotOptimize(inv_arc_length(c, total * frac));
    }
}
BENCHMARK(BM_InverseArcLength);

// The nearest point of each cubic of a path to points scattered around it, as a click's hit test asks.
void BM_NearestCubic(benchmark::State& state) {
    Path p = long_path(1000);
    std::vector<PathSeg> segs(segments(p).begin(), segments(p).end());
    // The argument is in thousandths: 10 asks for 0.01 and 1 for 0.001.
    const double accuracy = static_cast<double>(state.range(0)) * 1e-3;
    std::size_t i = 0;
    for (auto _ : state) {
        const PathSeg& s = segs[i % segs.size()];
        // Points lie 15 to 33 right of the segment's start and between -45 and 45 in y. For i = 8
        // that is 240 + 15 + 3 = 258 and 8 * 9 - 45 = 27. The periods 7 and 11 share no factor
        // with 1000, so a segment meets new offsets on each pass until all 77 are used.
        Point q{start_point(s).x + 15 + (i % 7) * 3.0, (i % 11) * 9.0 - 45};
        benchmark::DoNotOptimize(nearest(s, q, accuracy));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NearestCubic)->Arg(10)->Arg(1);

}  // namespace

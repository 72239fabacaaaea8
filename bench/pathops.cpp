// Path booleans beside the raw sweep on the same polygons, their growth with input size, stroke outlining
// of a long path and a variable-width stroke.

#include <benchmark/benchmark.h>

#include <clipper.hpp>
#include <cmath>
#include <numbers>

#include "geom/geom.h"
#include "pathops/boolean.h"
#include "pathops/stroke.h"
#include "pathops/width.h"

namespace {

using namespace brendosta;

// A wavy ring of n vertices; two of them, shifted, cross each other many times.
geom::Path wavy(std::size_t n, double cx, double phase) {
    geom::Path p;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        const double r = 100 + 10 * std::sin(37 * a + phase);
        const geom::Point q{cx + r * std::cos(a), r * std::sin(a)};
        if (i == 0) {
            p.move_to(q);
        } else {
            p.line_to(q);
        }
    }
    p.close();
    return p;
}

// The same polygons as the sweep takes them, scaled by the power of two our bridge would choose.
ClipperLib::Paths to_clipper(const geom::Path& p, double scale) {
    ClipperLib::Path out;
    for (const auto& el : p.els) {
        geom::Point q;
        if (const auto* m = std::get_if<geom::MoveTo>(&el))
            q = m->p;
        else if (const auto* l = std::get_if<geom::LineTo>(&el))
            q = l->p;
        else
            continue;
        out.push_back({std::llround(q.x * scale), std::llround(q.y * scale)});
    }
    return {out};
}

// Segments in total over both operands.
void BooleanArgs(benchmark::internal::Benchmark* b) {
    b->RangeMultiplier(2)->Range(1 << 10, 1 << 17)->Unit(benchmark::kMicrosecond);
}

void BM_BooleanOurs(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0)) / 2;
    const geom::Path a = wavy(n, 0, 0);
    const geom::Path b = wavy(n, 40, 1);
    for (auto _ : state) {
        auto r = pathops::path_boolean(a, b, pathops::PathOp::union_);
        benchmark::DoNotOptimize(r);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BooleanOurs)->Apply(BooleanArgs)->Complexity();

void BM_BooleanRawClipper(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0)) / 2;
    // Largest magnitude 150 < 2^8: scale 2^22, as the bridge picks.
    const double scale = std::ldexp(1.0, 22);
    const ClipperLib::Paths a = to_clipper(wavy(n, 0, 0), scale);
    const ClipperLib::Paths b = to_clipper(wavy(n, 40, 1), scale);
    for (auto _ : state) {
        ClipperLib::Clipper c;
        c.AddPaths(a, ClipperLib::ptSubject, true);
        c.AddPaths(b, ClipperLib::ptClip, true);
        ClipperLib::Paths out;
        c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        benchmark::DoNotOptimize(out);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BooleanRawClipper)->Apply(BooleanArgs)->Complexity();

// Curved operands: circles of n quadratic arcs with a gentle wave; every cut curve comes back as its exact
// portion.
void BM_BooleanCurves(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    auto ring = [&](double cx) {
        geom::Path p;
        const double step = 2 * std::numbers::pi / static_cast<double>(n);
        auto radius = [&](double a) { return 100 + 3 * std::sin(11 * a); };
        p.move_to({cx + radius(0), 0});
        for (std::size_t i = 1; i <= n; ++i) {
            const double a1 = step * static_cast<double>(i);
            const double am = a1 - step / 2;
            const double rc = radius(am) / std::cos(step / 2);
            p.quad_to({cx + rc * std::cos(am), rc * std::sin(am)},
                      {cx + radius(a1) * std::cos(a1), radius(a1) * std::sin(a1)});
        }
        p.close();
        return p;
    };
    const geom::Path a = ring(0);
    const geom::Path b = ring(40);
    for (auto _ : state) {
        auto r = pathops::path_boolean(a, b, pathops::PathOp::intersection);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_BooleanCurves)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A zigzag of 1e5 segments: every vertex is a join.
void BM_StrokeOutline(benchmark::State& state) {
    geom::Path p;
    p.move_to({0, 0});
    for (int i = 1; i <= 100000; ++i)
        p.line_to({i * 2.0, (i % 2) * 3.0});
    model::StrokeProps s;
    s.weight = 1.5;
    s.align = model::StrokeAlign::center;
    s.join = static_cast<model::StrokeJoin>(state.range(0));
    s.cap_start = s.cap_end = model::StrokeCap::round;
    for (auto _ : state) {
        auto r = pathops::outline_stroke(p, s, false);
        benchmark::DoNotOptimize(r);
    }
    state.SetLabel(state.range(0) == 0 ? "miter" : "round");
}
BENCHMARK(BM_StrokeOutline)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_VariableWidth(benchmark::State& state) {
    geom::Path p;
    p.move_to({0, 0});
    for (int i = 1; i < 10000; ++i) {
        p.line_to({static_cast<double>(i), 20 * std::sin(i * 0.01)});
    }
    model::StrokeProps s;
    s.join = model::StrokeJoin::round;
    s.cap_start = s.cap_end = model::StrokeCap::round;
    const model::WidthProfile taper{{{0, 0.2, 0}, {0.5, 1.5, 0.3}, {1, 0.2, 0}}};
    for (auto _ : state) {
        auto r = pathops::variable_width_outline(p, 6, s, taper);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_VariableWidth)->Unit(benchmark::kMicrosecond);

}  // namespace

// The prototype connections of a page with 500 interactions: painting the arrows beside 500
// ImDrawList::AddBezierCubic calls with the same points, and hit testing all 500 where the distance
// test runs.

#include <imgui.h>

#include <benchmark/benchmark.h>

#include "bench/draw_list_frame.h"
#include "ui-support/draw_list_painter.h"
#include "ui-support/glyph_atlas.h"
#include "ui-support/theme.h"
#include "ui/panels/prototype/proto_canvas.h"
#include "ui/panels/prototype/proto_canvas_draw.h"

namespace {

using namespace brendosta;

using bench_support::DrawListFrame;

// 500 arrows between the cells of a 25 × 20 grid of frames, each to its right neighbour's row below.
const std::vector<ui::ConnectionArrow>& arrows() {
    static const std::vector<ui::ConnectionArrow> a = [] {
        std::vector<ui::ConnectionArrow> out;
        for (int i = 0; i < 500; ++i) {
            const double x = (i % 25) * 64.0, y = (i / 25) * 50.0;
            const geom::Point s{x + 40, y + 20}, e{x + 104, y + 70};
            out.push_back({{s, geom::Point{s.x + 40, s.y}, geom::Point{e.x - 40, e.y}, e},
                           static_cast<model::NodeId>(i + 2),
                           0});
        }
        return out;
    }();
    return a;
}

void BM_ProtoConnections_500(benchmark::State& state) {
    DrawListFrame f;
    const std::vector<model::NodeId> selection = {2, 40, 300};
    for (auto _ : state) {
        ImDrawList* list = f.begin();
        ui_support::DrawListPainter painter(list, f.atlas, f.textures, 1);
        ui::paint_proto_connections(painter, arrows(), selection, ui::ProtoEditorTarget{7, 0},
                                    geom::Point{800, 500}, false, ui_support::kFocusGreen);
        benchmark::DoNotOptimize(list->VtxBuffer.Size);
        f.end();
    }
}
BENCHMARK(BM_ProtoConnections_500)->Unit(benchmark::kMicrosecond);

// The peer: the same curves straight into the draw list.
void BM_AddBezierCubic_500(benchmark::State& state) {
    DrawListFrame f;
    for (auto _ : state) {
        ImDrawList* list = f.begin();
        for (const ui::ConnectionArrow& a : arrows()) {
            const auto p = [&](int k) {
                return ImVec2(static_cast<float>(a.curve[k].x), static_cast<float>(a.curve[k].y));
            };
            list->AddBezierCubic(p(0), p(1), p(2), p(3), IM_COL32(0, 0x87, 0x5F, 140), 1.5f);
        }
        benchmark::DoNotOptimize(list->VtxBuffer.Size);
        f.end();
    }
}
BENCHMARK(BM_AddBezierCubic_500)->Unit(benchmark::kMicrosecond);

// Hit testing every curve with the pointer inside its control points' box but off the curve, so that
// each one runs the distance test and misses (the worst case of a press on the canvas).
const std::vector<geom::Point>& probes() {
    static const std::vector<geom::Point> p = [] {
        std::vector<geom::Point> out;
        for (const ui::ConnectionArrow& a : arrows())
            out.push_back({a.curve[0].x, a.curve[3].y});  // the box's lower left corner
        return out;
    }();
    return p;
}

void BM_ProtoConnectionsHitTest_500(benchmark::State& state) {
    const std::vector<ui::ConnectionArrow>& a = arrows();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ui::curve_hit(a[i].curve, probes()[i]) || !ui::curve_hit(a[i].curve, a[i].curve[0])) {
            state.SkipWithError("a probe hits its curve, or the curve's start misses it");
            return;
        }
    for (auto _ : state) {
        std::size_t hits = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            hits += ui::curve_hit(a[i].curve, probes()[i]) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_ProtoConnectionsHitTest_500)->Unit(benchmark::kMicrosecond);

}  // namespace

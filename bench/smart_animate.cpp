// The in-between document of a Smart Animate transition between two frames of 1000 layers, made
// directly and from the transition's plan, beside copying the incoming frame's layer records (what any
// in-between must at least do).
#include <benchmark/benchmark.h>

#include <vector>

#include "model/document.h"
#include "model/tree.h"
#include "ui/panels/prototype/mechanics.h"

namespace {

using brendosta::model::NodeId;

struct Frames {
    brendosta::model::Document out = brendosta::model::new_document("out");
    brendosta::model::Document in = brendosta::model::new_document("in");
    NodeId out_frame = 0, in_frame = 0;
};

// 1000 layers: 100 groups of 9 rectangles, the incoming ones moved, resized and recoloured.
Frames make_frames() {
    Frames f;
    for (int side = 0; side < 2; ++side) {
        brendosta::model::Document& d = side == 0 ? f.out : f.in;
        const NodeId frame = *brendosta::model::add_new_node(
            d, brendosta::model::add_page(d, "Page 1"), brendosta::model::Frame{}, "Screen", 0, 0, 375, 812);
        (side == 0 ? f.out_frame : f.in_frame) = frame;
        for (int g = 0; g < 100; ++g) {
            const NodeId group = *brendosta::model::add_new_node(
                d, frame, brendosta::model::Group{}, "Card " + std::to_string(g), 0, g * 40.0, 300, 36);
            for (int r = 0; r < 9; ++r) {
                const NodeId id = *brendosta::model::add_new_node(
                    d, group, brendosta::model::Rectangle{}, "Part " + std::to_string(r),
                    r * 30.0 + side * 12, side * 4.0, 28 + side * 6, 20);
                brendosta::model::node_mut(d, id)->fills = {brendosta::model::paint_solid(
                    {side == 0 ? 1.0f : 0.0f, 0.2f, side == 0 ? 0.0f : 1.0f, 1})};
            }
        }
    }
    return f;
}

// A transition's first frame: the plan and one in-between.
void BM_SmartAnimateFrame(benchmark::State& state) {
    const Frames f = make_frames();
    for (auto _ : state) {
        brendosta::ui::SmartAnimatePlan plan =
            brendosta::ui::plan_smart_animate(f.out, f.out_frame, f.in, f.in_frame);
        brendosta::model::Document mid = brendosta::ui::smart_animate_at(plan, 0.5);
        benchmark::DoNotOptimize(mid);
    }
}
BENCHMARK(BM_SmartAnimateFrame)->Unit(benchmark::kMicrosecond);

// What the player pays a frame: the in-between from the transition's plan, made once.
void BM_SmartAnimatePlannedFrame(benchmark::State& state) {
    const Frames f = make_frames();
    brendosta::ui::SmartAnimatePlan plan =
        brendosta::ui::plan_smart_animate(f.out, f.out_frame, f.in, f.in_frame);
    for (auto _ : state) {
        brendosta::model::Document mid = brendosta::ui::smart_animate_at(plan, 0.5);
        benchmark::DoNotOptimize(mid);
    }
}
BENCHMARK(BM_SmartAnimatePlannedFrame)->Unit(benchmark::kMicrosecond);

// And once when the transition starts.
void BM_SmartAnimatePlan(benchmark::State& state) {
    const Frames f = make_frames();
    for (auto _ : state) {
        brendosta::ui::SmartAnimatePlan plan =
            brendosta::ui::plan_smart_animate(f.out, f.out_frame, f.in, f.in_frame);
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_SmartAnimatePlan)->Unit(benchmark::kMicrosecond);

void BM_CopyIncomingLayers(benchmark::State& state) {
    const Frames f = make_frames();
    const std::vector<NodeId> ids = brendosta::model::node_and_descendants(f.in, f.in_frame);
    for (auto _ : state) {
        std::vector<brendosta::model::Node> copy;
        copy.reserve(ids.size());
        for (NodeId id : ids)
            copy.push_back(*f.in.nodes.find(id));
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyIncomingLayers)->Unit(benchmark::kMicrosecond);

}  // namespace

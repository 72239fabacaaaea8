// The auto-layout pass on wide and deep documents, and how many frame layouts nesting costs.

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "layout/auto_layout.h"
#include "layout/text_measure.h"
#include "model/document.h"
#include "model/node.h"

namespace {

using namespace brendosta;
using model::NodeId;

// A document under construction: page 1 and the nodes below it, whose ids count up from 2.
struct Builder {
    model::Document doc = model::new_document("bench");
    NodeId next = 2;

    Builder() {
        doc.nodes.insert_or_assign(
            1, std::make_shared<model::Node>(model::new_node(1, model::Page{}, "Page", 0, 0)));
        doc.pages.push_back(1);
    }
    // Sets the link in both directions: the node holds its parent, and the parent lists the node
    // after its earlier children. `parent` must be in the document, as the result of mutate() is
    // used unchecked.
    NodeId add(NodeId parent, model::NodeKind kind, double w, double h) {
        const NodeId id = next++;
        model::Node n = model::new_node(id, std::move(kind), "", w, h);
        n.parent = parent;
        doc.nodes.insert_or_assign(id, std::make_shared<model::Node>(std::move(n)));
        doc.nodes.mutate(parent)->children.push_back(id);
        return id;
    }
    NodeId frame(NodeId parent, double w, double h, model::AutoLayout al) {
        const NodeId id = add(parent, model::Frame{}, w, h);
        doc.nodes.mutate(id)->layout = std::move(al);
        return id;
    }
    model::Node& at(NodeId id) { return *doc.nodes.mutate(id); }
};

model::AutoLayout stack(model::LayoutMode mode, bool wrap) {
    model::AutoLayout al;
    al.mode = mode;
    al.wrap = wrap;
    return al;
}

// The documents here hold frames and rectangles but no text, so the passes need no real text
// measure.
const layout::NoTextMeasure kMeasure;

// Runs one pass per iteration on a fresh copy of `start`, so a pass does not find the sizes left
// by the one before. The counters are cleared each time, which makes `layouts` the count of one
// pass and not a sum.
void run_counted(benchmark::State& state, const model::Document& start, NodeId root, bool reuse) {
    layout::LayoutCounters counters;
    for (auto _ : state) {
        model::Document doc = start;  // O(1): the map is persistent
        counters = {};
        layout::run_auto_layout(doc, root, kMeasure, layout::LayoutOptions{reuse, &counters});
        benchmark::DoNotOptimize(doc.nodes.size());
    }
    state.counters["layouts"] = static_cast<double>(counters.layouts);
}

void BM_StackFixedChildren(benchmark::State& state) {
    Builder b;
    const NodeId f = b.frame(1, 2000, 2000, stack(model::LayoutMode::horizontal, state.range(1) != 0));
    // Sizes vary with periods 7 and 5: child 9 is 12 by 14. With 10,000 children the widths
    // together are far above 2000, so the wrapping run has many lines to make.
    for (int i = 0; i < state.range(0); ++i)
        b.add(f, model::Rectangle{}, 10 + i % 7, 10 + i % 5);
    run_counted(state, b.doc, f, true);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StackFixedChildren)->Args({10000, 0})->Args({10000, 1})->ArgNames({"children", "wrap"});

void BM_FillMixedLimits(benchmark::State& state) {
    Builder b;
    const NodeId f = b.frame(1, 100000, 100, stack(model::LayoutMode::horizontal, false));
    for (int i = 0; i < state.range(0); ++i) {
        const NodeId c = b.add(f, model::Rectangle{}, 10, 10);
        // With 10,000 children an even share is 100000 / 10000 = 10 before any gaps, and the
        // limits lie on both sides of it: minimums of 5 to 21, maximums of 3 to 13. Where 15
        // divides i a child has both, and they can conflict: child 15 has minimum 20 and maximum
        // 7.
        model::ChildLayout& cl = *b.at(c).child_layout;
        cl.sizing_h = model::Sizing::fill;
        if (i % 3 == 0) cl.min_w = 5 + i % 17;
        if (i % 5 == 0) cl.max_w = 3 + i % 11;
    }
    run_counted(state, b.doc, f, true);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillMixedLimits)->Arg(10000)->ArgName("children");

void BM_Grid100x100(benchmark::State& state) {
    Builder b;
    model::AutoLayout al = stack(model::LayoutMode::grid, false);
    al.grid_columns = 100;
    al.grid_rows = 100;
    const NodeId f = b.frame(1, 5000, 5000, al);
    // One child for each of the 100 × 100 cells. One in four fills in width; the others keep their
    // 10.
    for (int i = 0; i < 10000; ++i) {
        const NodeId c = b.add(f, model::Rectangle{}, 10, 10);
        if (i % 4 == 0) b.at(c).child_layout->sizing_h = model::Sizing::fill;
    }
    run_counted(state, b.doc, f, true);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Grid100x100);

// 1e5 layers: 100 columns of 100 rows of 9 rectangles each, every container an auto layout. One leaf
// changes; only the frames above it are laid out again, deepest first.
void BM_RelayoutOneLeaf(benchmark::State& state) {
    Builder b;
    const NodeId root = b.frame(1, 20000, 20000, stack(model::LayoutMode::horizontal, false));
    NodeId leaf = 0;
    // 8 rectangles in each of 10,000 rows, with the 100 columns, the root and the page, make
    // 90,102 nodes. `leaf` ends as the last rectangle added.
    for (int c = 0; c < 100; ++c) {
        const NodeId col = b.frame(root, 100, 20000, stack(model::LayoutMode::vertical, false));
        for (int r = 0; r < 100; ++r) {
            const NodeId row = b.frame(col, 100, 20, stack(model::LayoutMode::horizontal, false));
            for (int k = 0; k < 8; ++k)
                leaf = b.add(row, model::Rectangle{}, 8, 8);
        }
    }
    // Changed once, before timing, so each copy of the document starts with the same changed leaf.
    b.at(leaf).width = 30;
    const std::vector<NodeId> changed = {leaf};
    layout::LayoutCounters counters;
    for (auto _ : state) {
        model::Document doc = b.doc;
        counters = {};
        // The order matters: a parent has to be laid out after the child whose new size it depends
        // on. Finding the frames is timed too, and the counter adds up over the calls of one
        // iteration.
        for (NodeId f : layout::frames_to_relayout(doc, changed))
            layout::run_auto_layout(doc, f, kMeasure, layout::LayoutOptions{true, &counters});
        benchmark::DoNotOptimize(doc.nodes.size());
    }
    state.counters["layouts"] = static_cast<double>(counters.layouts);
    state.counters["nodes"] = static_cast<double>(b.doc.nodes.size());
}
BENCHMARK(BM_RelayoutOneLeaf)->Unit(benchmark::kMicrosecond);

// Filling frames nested `depth` deep, each laying its filling child out twice (a wrapping stack and a
// grid in turn), beside a hugging frame at every level. Reuse keeps the layouts linear in the depth;
// the plain recursion, the peer measured beside it, doubles them with every level.
Builder nested(int depth, NodeId& root) {
    Builder b;
    model::AutoLayout wrap = stack(model::LayoutMode::horizontal, true);
    model::AutoLayout grid = stack(model::LayoutMode::grid, false);
    root = b.frame(1, 2000, 2000, wrap);
    NodeId at = root;
    for (int level = 1; level < depth; ++level) {
        const NodeId hug = b.frame(at, 10, 10, stack(model::LayoutMode::vertical, false));
        b.at(hug).child_layout->sizing_h = model::Sizing::hug;
        b.at(hug).child_layout->sizing_v = model::Sizing::hug;
        // The height grows with the level, 5 by 8 at level 3, so the hugging frames have different
        // contents to measure.
        b.add(hug, model::Rectangle{}, 5, 5 + level);
        // Odd levels are grids and even ones wrapping stacks. With the root as level 0, a depth of
        // 4 gives stack, grid, stack, grid.
        const NodeId fill = b.frame(at, 10, 10, level % 2 ? grid : wrap);
        b.at(fill).child_layout->sizing_h = model::Sizing::fill;
        b.at(fill).child_layout->sizing_v = model::Sizing::fill;
        // The next level goes inside the filling frame; the hugging one gets no further children.
        at = fill;
    }
    b.add(at, model::Rectangle{}, 7, 7);
    return b;
}

void BM_NestedDepth(benchmark::State& state) {
    NodeId root = 0;
    Builder b = nested(static_cast<int>(state.range(0)), root);
    run_counted(state, b.doc, root, true);
}
BENCHMARK(BM_NestedDepth)->DenseRange(2, 12, 2)->Arg(32)->Arg(64)->Arg(128)->ArgName("depth");

// A plain chain: each frame's one child is a filling frame of the other kind (wrapping stack, grid), the
// innermost holding a rectangle. Time per pass should grow linearly with the depth.
void BM_NestedChain(benchmark::State& state) {
    Builder b;
    const model::AutoLayout wrap = stack(model::LayoutMode::horizontal, true);
    const model::AutoLayout grid = stack(model::LayoutMode::grid, false);
    const NodeId root = b.frame(1, 2000, 2000, wrap);
    NodeId at = root;
    for (int level = 1; level < state.range(0); ++level) {
        // Built as in nested() but without the hugging frame beside it, so nothing but the chain
        // itself is measured.
        const NodeId fill = b.frame(at, 10, 10, level % 2 ? grid : wrap);
        b.at(fill).child_layout->sizing_h = model::Sizing::fill;
        b.at(fill).child_layout->sizing_v = model::Sizing::fill;
        at = fill;
    }
    b.add(at, model::Rectangle{}, 7, 7);
    run_counted(state, b.doc, root, true);
}
BENCHMARK(BM_NestedChain)->Arg(32)->Arg(64)->Arg(128)->ArgName("depth")->Unit(benchmark::kMicrosecond);

void BM_NestedDepthPlainRecursion(benchmark::State& state) {
    NodeId root = 0;
    Builder b = nested(static_cast<int>(state.range(0)), root);
    run_counted(state, b.doc, root, false);
}
// Stops at depth 12: at twice the work per level the innermost frame is laid out about 2^11 =
// 2,048 times there, and at depth 32 it would be about 2^31.
BENCHMARK(BM_NestedDepthPlainRecursion)->DenseRange(2, 12, 2)->ArgName("depth");

}  // namespace

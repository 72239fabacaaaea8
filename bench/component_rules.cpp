// The checks every document-changing command pays for: the instance and library rules over a
// one-layer edit inside an instance, the comment pins following their layers, and the component cycle
// check after a new instance, in documents of growing size. Each should cost what the edit touched, not
// what the document holds (flat in n); the cycle check after an instance of a 20,000-layer main is
// measured beside the 20,000 copies that instance makes.

#include <benchmark/benchmark.h>

#include "engine/components/component_cycles.h"
#include "engine/components/instance_links.h"
#include "engine/instance_rules.h"
#include "engine/library_guard.h"
#include "model/comment_anchors.h"
#include "model/document.h"
#include "model/tree.h"

namespace {

using namespace brendosta;
using model::Document;
using model::NodeId;

// `instances` copies of a main component holding a frame with four rectangles, each copy linked to the
// main's layers; one comment pinned to a layer of each copy.
struct Instances {
    Document doc = model::new_document("Bench");
    NodeId page = 0;
    NodeId main = 0;
    std::vector<NodeId> copied_rects;

    explicit Instances(std::size_t instances, bool inside_component = false) {
        page = model::add_page(doc, "Page 1");
        const NodeId place = inside_component
                                 ? *model::add_new_node(doc, page, model::Component{}, "Holder", 0, 0, 10, 10)
                                 : page;
        main = *model::add_new_node(doc, page, model::Component{}, "Card", 0, 0, 200, 100);
        NodeId frame = *model::add_new_node(doc, main, model::Frame{}, "Body", 0, 0, 200, 100);
        std::vector<NodeId> rects;
        for (int i = 0; i < 4; ++i)
            rects.push_back(*model::add_new_node(doc, frame, model::Rectangle{}, "r", i * 40.0, 0, 30, 30));
        for (std::size_t k = 0; k < instances; ++k) {
            double y = 200.0 + static_cast<double>(k) * 120;
            NodeId inst = *model::add_new_node(doc, place, model::Instance{main, {}}, "Card", 0, y, 200, 100);
            NodeId body = *model::add_new_node(doc, inst, model::Frame{}, "Body", 0, 0, 200, 100);
            model::node_mut(doc, body)->source = frame;
            for (int i = 0; i < 4; ++i) {
                NodeId r = *model::add_new_node(doc, body, model::Rectangle{}, "r", i * 40.0, 0, 30, 30);
                model::node_mut(doc, r)->source = rects[static_cast<std::size_t>(i)];
                copied_rects.push_back(r);
            }
            model::Comment c;
            c.id = k + 1;
            c.page = page;
            c.anchor = copied_rects.back();
            doc.comments.push_back(c);
        }
        doc.touched.clear();
    }
};

void BM_InstanceAndLibraryRulesOneEdit(benchmark::State& state) {
    Instances f(static_cast<std::size_t>(state.range(0)));
    const Document before = f.doc;
    Document after = f.doc;
    NodeId target = f.copied_rects[f.copied_rects.size() / 2];
    model::node_mut(after, target)->name = "renamed";  // an override: every rule passes
    for (auto _ : state) {
        auto lib = engine::library_edit_guard("node.rename", before, after);
        auto structure = engine::structure_change_in_instance(before, after);
        bool locked = false;
        for (NodeId id : after.touched)
            locked = locked || engine::locked_instance_change(before, after, id).has_value();
        benchmark::DoNotOptimize(lib);
        benchmark::DoNotOptimize(structure);
        benchmark::DoNotOptimize(locked);
    }
    state.counters["layers"] = static_cast<double>(f.doc.nodes.size());
}
BENCHMARK(BM_InstanceAndLibraryRulesOneEdit)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A move leaves every pin where it is without looking at them; a deletion makes every anchored pin
// be looked at, at a cost that grows with the threads only.
void comment_sync(benchmark::State& state, bool delete_one) {
    Instances f(static_cast<std::size_t>(state.range(0)));
    const Document before = f.doc;
    Document after = f.doc;
    if (delete_one)
        (void)model::delete_node(after, f.copied_rects.front());
    else
        model::node_mut(after, f.copied_rects.front())->transform.e = 5;
    for (auto _ : state) {
        Document doc = after;
        model::sync_comment_anchors(doc, before);
        benchmark::DoNotOptimize(doc);
    }
    state.counters["threads"] = static_cast<double>(f.doc.comments.size());
}
void BM_CommentAnchorSyncAfterMove(benchmark::State& state) {
    comment_sync(state, false);
}
void BM_CommentAnchorSyncAfterDelete(benchmark::State& state) {
    comment_sync(state, true);
}
BENCHMARK(BM_CommentAnchorSyncAfterMove)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommentAnchorSyncAfterDelete)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One new instance of the fixture's main on the page: the edit the cycle check judges.
void BM_NewComponentCycleOneInstance(benchmark::State& state) {
    Instances f(static_cast<std::size_t>(state.range(0)));
    const Document before = f.doc;
    Document after = f.doc;
    (void)engine::create_instance(after, f.main, f.page, 0, -500);
    for (auto _ : state) {
        auto cycle = engine::new_component_cycle(before, after);
        benchmark::DoNotOptimize(cycle);
    }
    state.counters["layers"] = static_cast<double>(after.nodes.size());
}
BENCHMARK(BM_NewComponentCycleOneInstance)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The check after `instance.create` of a component with 20,000 direct children.
void BM_NewComponentCycleWideInstance(benchmark::State& state) {
    Document before = model::new_document("Bench");
    const NodeId page = model::add_page(before, "Page 1");
    const NodeId main = *model::add_new_node(before, page, model::Component{}, "Wide", 0, 0, 4000, 4000);
    for (std::int64_t i = 0; i < state.range(0); ++i)
        (void)model::add_new_node(before, main, model::Rectangle{}, "r", static_cast<double>(i % 200) * 12,
                                  static_cast<double>(i / 200) * 12, 10, 10);
    Document after = before;
    (void)engine::create_instance(after, main, page, 5000, 0);
    for (auto _ : state) {
        auto cycle = engine::new_component_cycle(before, after);
        benchmark::DoNotOptimize(cycle);
    }
    state.counters["layers"] = static_cast<double>(after.nodes.size());
}
BENCHMARK(BM_NewComponentCycleWideInstance)->Arg(20000)->Unit(benchmark::kMillisecond);

// The pass that opening a file runs over every instance: 100,000 copies of a main that holds no instance
// (at most 50 ms), and the same with each copy inside a component, where no instance can be passed over.
void BM_CutComponentCyclesAtOpen(benchmark::State& state) {
    Instances f(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        Document doc = f.doc;
        auto notes = engine::cut_component_cycles(doc);
        benchmark::DoNotOptimize(notes);
    }
    state.counters["layers"] = static_cast<double>(f.doc.nodes.size());
}
BENCHMARK(BM_CutComponentCyclesAtOpen)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

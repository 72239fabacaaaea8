// Team libraries at size: publishing n components with n/2 styles, and importing one component into a
// document of many layers; both should grow linearly.

#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/library/import.h"
#include "engine/library/publish.h"
#include "engine/library/updates.h"
#include "engine/sync.h"
#include "model/document.h"
#include "model/tree.h"

using namespace brendosta;

namespace {

// Times publishing a component library, importing from it and taking over a newer version of it in
// a document with many layers. Libraries are generated here, published as a first version, edited
// in one place and published again with the first version as the predecessor. The timed loops work
// on a fresh copy of a prepared target, because importing, accepting and synchronising all change
// the document they are given. Where the cost is expected to be linear, the size argument is
// passed on for a complexity fit.
model::Document library_file(std::size_t components) {
    model::Document doc = model::new_document("Kit");
    const model::NodeId page = model::add_page(doc, "Page 1");
    for (std::size_t i = 0; i < components; ++i) {
        auto c = model::add_new_node(doc, page, model::Component{},
                                     std::string("C").append(std::to_string(i)), double(i) * 10, 0, 8, 8);
        (void)model::add_new_node(doc, *c, model::Rectangle{}, "R", 0, 0, 4, 4);
    }
    // Integer division gives 125 styles for 250 components. The ids count from 1 and the names
    // from 0, so "S:1" belongs to "Style 0".
    for (std::size_t i = 0; i < components / 2; ++i) {
        model::Style st;
        st.id = "S:" + std::to_string(i + 1);
        st.name = "Style " + std::to_string(i);
        st.kind = model::StylePaint{};
        doc.styles.push_back(st);
    }
    return doc;
}

engine::PublishSelection everything(const model::Document& doc) {
    engine::PublishableAssets all = engine::publishable_assets(doc);
    return {all.components, all.styles, all.collections, std::nullopt};
}

void BM_PublishLibrary(benchmark::State& state) {
    const model::Document doc = library_file(static_cast<std::size_t>(state.range(0)));
    // Prepared outside the loop, so collecting the publishable assets is not part of the
    // publishing time.
    const engine::PublishSelection selection = everything(doc);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::publish_library(doc, nullptr, selection, 1));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PublishLibrary)->Arg(250)->Arg(500)->Arg(1000)->Complexity(benchmark::oN);

void BM_ImportIntoLargeDocument(benchmark::State& state) {
    const model::Document lib_file = library_file(100);
    auto lib = engine::publish_library(lib_file, nullptr, everything(lib_file), 1);
    model::Document target = model::new_document("Big");
    const model::NodeId page = model::add_page(target, "Page 1");
    for (std::int64_t i = 0; i < state.range(0); ++i)
        (void)model::add_new_node(target, page, model::Rectangle{}, "r", double(i), 0, 1, 1);
    // This is the component's id within the library; the import returns a map from such ids to
    // those in the target document.
    const model::NodeId first = lib->manifest.components.front().id;
    for (auto _ : state) {
        // A new copy per iteration, since otherwise the second import would meet a document that
        // already contains the component. The copy is inside the timed region.
        model::Document doc = target;
        benchmark::DoNotOptimize(engine::import_library_components(doc, *lib, {first}, false));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ImportIntoLargeDocument)->Arg(25000)->Arg(50000)->Arg(100000)->Complexity(benchmark::oN);

// Taking a newer version of one component that n instances show (the instances follow in the engine's
// synchronisation after the command; this is the library's share of the work).
void BM_AcceptOneUpdatedComponent(benchmark::State& state) {
    model::Document lib_file = library_file(10);
    auto v1 = engine::publish_library(lib_file, nullptr, everything(lib_file), 1);
    const model::NodeId first = v1->manifest.components.front().id;
    model::Document edited = lib_file;
    // The edit touches the rectangle inside the component, not the component itself, so the newer
    // version differs in one property of one child.
    model::node_mut(edited, model::node_by_id(edited, first)->children.front())->opacity = 0.5f;
    auto v2 = engine::publish_library(edited, &*v1, everything(edited), 1);
    model::Document target = model::new_document("Big");
    const model::NodeId page = model::add_page(target, "Page 1");
    auto map = engine::import_library_components(target, *v1, {first}, false);
    model::Instance kind;
    // Instances must point at the target's own copy of the component, so the library id is
    // translated through the import map.
    kind.component = map->at(first);
    for (std::int64_t i = 0; i < state.range(0); ++i)
        (void)model::add_new_node(target, page, kind, "i", double(i), 0, 8, 8);
    for (auto _ : state) {
        model::Document doc = target;
        benchmark::DoNotOptimize(engine::accept_library_updates(doc, *v2));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AcceptOneUpdatedComponent)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity(benchmark::oN);

// The whole update as the user sees it, against the same instances following a local edit of the main:
// taking the newer version and synchronising, beside synchronising alone.
struct UpdateFixture {
    // This document is the starting point of each iteration and also the earlier state given to
    // the synchronisation, so it must stay unchanged.
    model::Document target;
    std::optional<model::PublishedLibrary> v2;
    // The rectangle inside the target's own copy of the main component, which
    // BM_EditMainAndSyncAlone edits directly.
    model::NodeId local_child = 0;
};

UpdateFixture update_fixture(std::int64_t instances) {
    model::Document lib_file = library_file(10);
    auto v1 = engine::publish_library(lib_file, nullptr, everything(lib_file), 1);
    const model::NodeId first = v1->manifest.components.front().id;
    model::Document edited = lib_file;
    model::node_mut(edited, model::node_by_id(edited, first)->children.front())->opacity = 0.5f;
    UpdateFixture f;
    f.v2 = *engine::publish_library(edited, &*v1, everything(edited), 1);
    f.target = model::new_document("Big");
    const model::NodeId page = model::add_page(f.target, "Page 1");
    auto map = engine::import_library_components(f.target, *v1, {first}, false);
    model::Instance kind;
    kind.component = map->at(first);
    for (std::int64_t i = 0; i < instances; ++i)
        (void)model::add_new_node(f.target, page, kind, "i", double(i), 0, 8, 8);
    // Synchronised once here, with an empty document as the earlier state, so that this first pass
    // over all the instances is not charged to the timed loops.
    engine::sync_document_after_edit(f.target, model::Document{});
    f.local_child = model::node_by_id(f.target, kind.component)->children.front();
    return f;
}

void BM_UpdateOneComponentAndSync(benchmark::State& state) {
    const UpdateFixture f = update_fixture(state.range(0));
    for (auto _ : state) {
        model::Document doc = f.target;
        // Accepting comes first, because the synchronisation compares the changed document with
        // f.target to carry the change on to the instances.
        benchmark::DoNotOptimize(engine::accept_library_updates(doc, *f.v2));
        engine::sync_document_after_edit(doc, f.target);
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_UpdateOneComponentAndSync)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_EditMainAndSyncAlone(benchmark::State& state) {
    const UpdateFixture f = update_fixture(state.range(0));
    for (auto _ : state) {
        model::Document doc = f.target;
        // The same opacity as in the published edit, so both benchmarks push an equal change
        // through the same number of instances and their difference shows the cost of accepting
        // the library version.
        model::node_mut(doc, f.local_child)->opacity = 0.5f;
        engine::sync_document_after_edit(doc, f.target);
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_EditMainAndSyncAlone)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

// Document copies, copy-on-write edits, diffs and the whole-document passes, on documents of 1e3, 1e5
// and 1e6 nodes.

#include <map>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "model/document.h"
#include "model/tree.h"

namespace {

using namespace brendosta::model;

// One page holding frames of 100 rectangles each, `count` nodes in all; built the way a reader does.
Document make_document(std::size_t count) {
    Document doc = new_document("bench");
    NodeMap::Builder b;
    std::vector<NodeId> frames;
    Node page = new_node(1, Page{}, "Page 1", 0, 0);
    // Node id n is kept at index n - 1, which is how parents are found below. The records stay
    // editable here, so that children can be added before they are handed to the map.
    std::vector<std::shared_ptr<Node>> records;
    records.reserve(count);
    records.push_back(std::make_shared<Node>(std::move(page)));
    NodeId next = 2;
    NodeId frame = 0;
    while (next <= count) {
        // Starts a frame at the beginning and whenever the current one has 100 children. Ids
        // therefore go page 1, frame 2, rectangles 3 to 102, frame 103 and so on.
        if (frame == 0 || records[frame - 1]->children.size() == 100) {
            frame = next++;
            Node f = new_node(frame, Frame{}, "Frame", 100, 100);
            f.parent = 1;
            records.push_back(std::make_shared<Node>(std::move(f)));
            records[0]->children.push_back(frame);
            // Goes back to test the limit, as the frame has used up an id. The last frame may be
            // short: with count 1000 it is 911 and holds 89 rectangles.
            continue;
        }
        const NodeId id = next++;
        Node r = new_node(id, Rectangle{}, "Rectangle", 10, 10);
        r.parent = frame;
        records.push_back(std::make_shared<Node>(std::move(r)));
        records[frame - 1]->children.push_back(id);
    }
    for (auto& r : records) {
        // Read before the move: within one call the order in which arguments are evaluated is not
        // fixed, and r could already be empty.
        const NodeId id = r->id;
        b.append(id, std::move(r));
    }
    doc.nodes = b.finish();
    doc.pages = {1};
    doc.current_page = 1;
    // For a count of one or more this is count + 1, the first id not in use.
    doc.next_id = next;
    return doc;
}

const Document& cached(std::size_t count) {
    // Each size is built once and kept until the program ends. Inserting into a std::map does not
    // move its other entries, so references handed out earlier stay valid. Callers must edit a
    // copy.
    static std::map<std::size_t, Document> docs;
    auto it = docs.find(count);
    if (it == docs.end()) it = docs.emplace(count, make_document(count)).first;
    return it->second;
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
}

void BM_CopyDocument(benchmark::State& state) {
    const Document& doc = cached(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // The copy is destroyed at the end of each pass, so the time includes releasing it.
        Document copy = doc;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyDocument)->Apply(sizes);

void BM_NodeMutInCopy(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const Document& doc = cached(n);
    // A rectangle at all three sizes, for example id 500 of 1000.
    const NodeId target = n / 2;
    for (auto _ : state) {
        // Copying anew makes each edit hit a record still shared with doc. Repeated edits of one
        // copy would pay for the separation just once.
        Document copy = doc;
        node_mut(copy, target)->opacity = 0.5f;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_NodeMutInCopy)->Apply(sizes);

void BM_DiffNodeIds(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto k = static_cast<std::size_t>(state.range(1));
    const Document& doc = cached(n);
    Document changed = doc;
    // Spreads the edits over ids 2 to n and never touches the page. With n = 1000, i = 0 gives 2
    // and i = 1 gives 2 + 7919 % 999 = 928. For the sizes registered below the k ids are distinct.
    for (std::size_t i = 0; i < k; ++i)
        node_mut(changed, 2 + (i * 7919) % (n - 1))->opacity = 0.5f;
    for (auto _ : state)
        benchmark::DoNotOptimize(diff_node_ids(changed, doc, k * 2));
    state.counters["k"] = static_cast<double>(k);
}
BENCHMARK(BM_DiffNodeIds)
    ->Args({1'000, 10})
    ->Args({100'000, 10})
    ->Args({1'000'000, 10})
    ->Args({1'000'000, 100})
    ->Args({1'000'000, 1'000})
    ->Unit(benchmark::kMicrosecond);

void BM_CheckTree(benchmark::State& state) {
    const Document& doc = cached(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(check_tree(doc));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CheckTree)->Apply(sizes);

// A damaged file: one page listing `count` children that do not exist (each twice).
void BM_CheckTreeMissingChildren(benchmark::State& state) {
    const auto n = static_cast<NodeId>(state.range(0));
    Document doc = new_document("bench");
    Node page = new_node(1, Page{}, "Page 1", 0, 0);
    // Ids 2 to n + 1 in order, then the same run again, so a repeat comes n entries after its
    // first mention. Node 1 is the sole record.
    for (NodeId i = 0; i < 2 * n; ++i)
        page.children.push_back(2 + i % n);
    doc.nodes.insert_or_assign(1, std::make_shared<Node>(std::move(page)));
    doc.pages = {1};
    for (auto _ : state)
        benchmark::DoNotOptimize(check_tree(doc));
    // Counts the n distinct ids, not the 2n list entries.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CheckTreeMissingChildren)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_NormalizeLoadedDocument(benchmark::State& state) {
    const Document& doc = cached(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // The pass works in place, so the cached document is copied first. BM_CopyDocument shows
        // how much of the time that copy takes.
        Document copy = doc;
        normalize_loaded_document(copy);
        benchmark::DoNotOptimize(copy);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_NormalizeLoadedDocument)->Apply(sizes);

}  // namespace

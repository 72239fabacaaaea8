// Document equality of two 1e5-node snapshots that differ in one node: the comparison through the node
// map's shared subtrees against a walk of every node pair in the same run.

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/snapshots.h"
#include "model/document.h"
#include "model/node_equality.h"

namespace {

using namespace brendosta;
using model::Document;
using model::Node;
using model::NodeId;

// One page holding frames of 100 rectangles each, `count` nodes in all.
Document make_document(std::size_t count) {
    Document doc = model::new_document("bench");
    std::vector<std::shared_ptr<Node>> records;
    records.reserve(count);
    records.push_back(std::make_shared<Node>(model::new_node(1, model::Page{}, "Page 1", 0, 0)));
    NodeId next = 2;
    NodeId frame = 0;
    while (next <= count) {
        if (frame == 0 || records[frame - 1]->children.size() == 100) {
            frame = next++;
            Node f = model::new_node(frame, model::Frame{}, "Frame", 100, 100);
            f.parent = 1;
            records.push_back(std::make_shared<Node>(std::move(f)));
            records[0]->children.push_back(frame);
            continue;
        }
        const NodeId id = next++;
        Node r = model::new_node(id, model::Rectangle{}, "Rectangle", 10, 10);
        r.parent = frame;
        records.push_back(std::make_shared<Node>(std::move(r)));
        records[frame - 1]->children.push_back(id);
    }
    model::NodeMap::Builder b;
    for (auto& r : records) {
        const NodeId id = r->id;
        b.append(id, std::move(r));
    }
    doc.nodes = b.finish();
    doc.pages = {1};
    doc.next_id = next;
    return doc;
}

struct Pair {
    Document before;
    Document after;
};

// The second snapshot is a copy of the first with one node in the middle changed copy-on-write, as a
// command leaves it.
const Pair& pair_of(std::size_t count) {
    static Pair p = [&] {
        Pair q{make_document(count), {}};
        q.after = engine::document_copy(q.before);
        q.after.nodes.mutate(count / 2)->name = "changed";
        return q;
    }();
    return p;
}

// Every node pair in id order, whatever the two maps share.
bool full_walk_eq(const Document& a, const Document& b) {
    if (a.nodes.size() != b.nodes.size()) return false;
    auto y = b.nodes.begin();
    for (auto x = a.nodes.begin(); x != a.nodes.end(); ++x, ++y)
        if (x.key() != y.key() || !model::node_eq(x.value(), y.value())) return false;
    return true;
}

void BM_DocumentEqualityShared(benchmark::State& state) {
    const Pair& p = pair_of(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::document_snapshot_eq(p.before, p.after));
}
BENCHMARK(BM_DocumentEqualityShared)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_DocumentEqualityFullWalk(benchmark::State& state) {
    const Pair& p = pair_of(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(full_walk_eq(p.before, p.after));
}
BENCHMARK(BM_DocumentEqualityFullWalk)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

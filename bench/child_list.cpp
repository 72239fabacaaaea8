// One insert into a page's child list while an undo step still holds the list from before it, as
// node.create does: the shared child list against a plain vector, which has to be copied whole.

#include <vector>

#include <benchmark/benchmark.h>

#include "model/child_list.h"

namespace {

using brendosta::model::ChildList;
using brendosta::model::NodeId;

template <class List>
void insert_beside_a_kept_copy(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<NodeId> ids;
    for (std::size_t i = 0; i < n; ++i)
        ids.push_back(i + 1);
    List list(ids);
    NodeId next = n + 1;
    std::size_t at = 0;
    for (auto _ : state) {
        List kept = list;  // the undo step's snapshot
        at = (at + 7919) % (list.size() + 1);
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), next++);
        benchmark::DoNotOptimize(kept);
        if (list.size() > n + 5000) list = List(ids);  // once per 5000 inserts
    }
}

void BM_ChildInsertVector(benchmark::State& state) {
    insert_beside_a_kept_copy<std::vector<NodeId>>(state);
}
void BM_ChildInsertChildList(benchmark::State& state) {
    insert_beside_a_kept_copy<ChildList>(state);
}
BENCHMARK(BM_ChildInsertVector)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_ChildInsertChildList)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);

// Reading every id, as the walks do.
template <class List>
void iterate(benchmark::State& state) {
    std::vector<NodeId> ids;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        ids.push_back(static_cast<NodeId>(i + 1));
    const List list(ids);
    for (auto _ : state) {
        NodeId sum = 0;
        for (NodeId id : list)
            sum += id;
        benchmark::DoNotOptimize(sum);
    }
}
void BM_ChildIterateVector(benchmark::State& state) {
    iterate<std::vector<NodeId>>(state);
}
void BM_ChildIterateChildList(benchmark::State& state) {
    iterate<ChildList>(state);
}
BENCHMARK(BM_ChildIterateVector)->Arg(100000);
BENCHMARK(BM_ChildIterateChildList)->Arg(100000);

}  // namespace

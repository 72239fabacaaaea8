// The JSON value type's object storage: a `tools/call`-like line and a list of comment-like rows parsed,
// built and freed with std::map objects (nlohmann's own type) and with the project's ObjectMap, and the
// heap bytes a member takes in an object of 1e6 members.

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench/call_line.h"
#include "bench/heap_counter.h"
#include "json/json_type.h"

namespace {

using MapJson = nlohmann::json;
using FlatJson = brendosta::json::Json;

const std::string& call_line() {
    static const std::string line = tools_call_line(40000, SIZE_MAX);
    return line;
}

double heap_in_use() {
    return static_cast<double>(bench_heap::live.load(std::memory_order_relaxed));
}

template <class J>
std::size_t count_members(const J& v) {
    std::size_t n = 0;
    if (v.is_object()) {
        for (const auto& [k, m] : v.items())
            n += 1 + count_members(m);
    } else if (v.is_array()) {
        for (const auto& e : v)
            n += count_members(e);
    }
    return n;
}

template <class J>
void BM_ParseCallLine(benchmark::State& state) {
    const std::string& line = call_line();
    double bytes = 0, members = 0;
    for (auto _ : state) {
        const double before = heap_in_use();
        J tree = J::parse(line);
        bytes = heap_in_use() - before;
        benchmark::DoNotOptimize(tree.size());
        state.PauseTiming();
        members = static_cast<double>(count_members(tree));
        state.ResumeTiming();
    }
    state.counters["members"] = members;
    state.counters["bytes_per_member"] = bytes / members;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_ParseCallLine<MapJson>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCallLine<FlatJson>)->Unit(benchmark::kMillisecond);

// Rows as a list answer builds them: members set in the code's order, not the keys'.
template <class J>
void BM_BuildCommentRows(benchmark::State& state) {
    const auto n = static_cast<std::uint64_t>(state.range(0));
    for (auto _ : state) {
        J rows = J::array();
        for (std::uint64_t i = 0; i < n; ++i) {
            J row = J::object();
            row["id"] = std::to_string(i);
            row["message"] = "a comment of some length, longer than a short string";
            row["user"] = J{{"handle", "someone"}, {"id", i % 50}};
            row["created_at"] = "2026-12-21T02:41:21Z";
            row["resolved_at"] = nullptr;
            row["order_id"] = i;
            row["page"] = "1:2";
            row["node"] = "12:345";
            row["position"] = J{{"x", 10.5}, {"y", -3.25}};
            row["read_by"] = J::array({"someone"});
            row["reactions"] = J::array();
            row["replies"] = i % 3;
            rows.push_back(std::move(row));
        }
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_BuildCommentRows<MapJson>)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildCommentRows<FlatJson>)->Arg(10000)->Unit(benchmark::kMillisecond);

// One object of 1e6 members keyed like layer ids ("1:10" after "1:9"), inserted in random order or in
// ascending order (as a copy or our reader makes it); the heap bytes each member takes.
template <class J>
void million_members(benchmark::State& state, bool in_order) {
    std::vector<std::string> keys;
    keys.reserve(1000000);
    for (int i = 0; i < 1000000; ++i)
        keys.push_back("1:" + std::to_string(i));
    if (in_order)
        std::sort(keys.begin(), keys.end());
    else
        std::shuffle(keys.begin(), keys.end(), std::mt19937_64(3));
    double bytes = 0;
    for (auto _ : state) {
        const double before = heap_in_use();
        {
            J obj = J::object();
            for (const auto& k : keys)
                obj[k] = 1u;
            bytes = heap_in_use() - before;
            benchmark::DoNotOptimize(obj.size());
        }
    }
    state.counters["bytes_per_member"] = bytes / 1e6;
}
template <class J>
void BM_MillionMembersRandomOrder(benchmark::State& state) {
    million_members<J>(state, false);
}
template <class J>
void BM_MillionMembersInOrder(benchmark::State& state) {
    million_members<J>(state, true);
}
BENCHMARK(BM_MillionMembersInOrder<MapJson>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MillionMembersInOrder<FlatJson>)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_MillionMembersRandomOrder<MapJson>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MillionMembersRandomOrder<FlatJson>)->Unit(benchmark::kMillisecond);

}  // namespace

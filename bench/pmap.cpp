// The persistent map against std::map of shared records: lookup, insert, erase, copy, and the
// one-entry change of a copy (what an undo snapshot followed by an edit costs).
#include "base/pmap.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using brendosta::base::PMap;

struct Record {
    std::uint64_t id = 0;
    double x = 0, y = 0, width = 0, height = 0;
    int flags = 0;
};

using Shared = std::shared_ptr<const Record>;

// PMapSide and StdMapSide offer the same static functions, so one benchmark template runs the same
// steps on either map.
struct PMapSide {
    using Map = PMap<Record>;
    static Map build(const std::vector<std::uint64_t>& sorted_keys) {
        Map::Builder b;
        for (std::uint64_t k : sorted_keys)
            b.append(k, std::make_shared<Record>(Record{k}));
        return b.finish();
    }
    static const Record* find(const Map& m, std::uint64_t k) { return m.find(k); }
    static void insert(Map& m, std::uint64_t k, const Shared& r) { m.insert_or_assign(k, r); }
    static void erase(Map& m, std::uint64_t k) { m.erase(k); }
    static Record* mutate(Map& m, std::uint64_t k) { return m.mutate(k); }
};

struct StdMapSide {
    using Map = std::map<std::uint64_t, Shared>;
    static Map build(const std::vector<std::uint64_t>& sorted_keys) {
        Map m;
        // With keys in rising order each belongs at the end, so the hint spares the search from
        // the root. Unsorted keys would still give a correct map, only more slowly.
        for (std::uint64_t k : sorted_keys)
            m.emplace_hint(m.end(), k, std::make_shared<Record>(Record{k}));
        return m;
    }
    static const Record* find(const Map& m, std::uint64_t k) {
        auto it = m.find(k);
        return it != m.end() ? it->second.get() : nullptr;
    }
    static void insert(Map& m, std::uint64_t k, const Shared& r) { m.insert_or_assign(k, r); }
    static void erase(Map& m, std::uint64_t k) { m.erase(k); }
    // Replaces the record with a fresh copy and returns that copy for writing. Other maps holding
    // the old pointer keep seeing the old values. It copies even when nobody else shares the
    // record, and returns null for a missing key.
    static Record* mutate(Map& m, std::uint64_t k) {
        auto it = m.find(k);
        if (it == m.end()) return nullptr;
        auto copy = std::make_shared<Record>(*it->second);
        Record* p = copy.get();
        it->second = std::move(copy);
        return p;
    }
};

// n distinct random keys, sorted, and a pool of keys that are not among them.
struct Keys {
    std::vector<std::uint64_t> present;
    std::vector<std::uint64_t> absent;
};

Keys make_keys(std::size_t n, std::size_t pool) {
    // A fixed seed, so both maps and every run get the same keys.
    std::mt19937_64 rng(42);
    std::vector<std::uint64_t> all(n + pool);
    for (auto& k : all)
        k = rng();
    std::sort(all.begin(), all.end());
    // Without duplicates no key can land in both lists. Should the generator repeat one, present
    // comes out shorter than n, while absent keeps its full size.
    all.erase(std::unique(all.begin(), all.end()), all.end());
    // Shuffled before the split, so the absent keys are spread over the whole range instead of
    // being the smallest ones. They stay in random order; only present is sorted again, for build.
    std::shuffle(all.begin(), all.end(), rng);
    Keys keys;
    keys.absent.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(pool));
    keys.present.assign(all.begin() + static_cast<std::ptrdiff_t>(pool), all.end());
    std::sort(keys.present.begin(), keys.present.end());
    return keys;
}

// At most a quarter of the map and never above 4096: 250 for 1000 entries, 4096 for 100,000 or
// 1,000,000. This bounds how far the size drifts from n between two resets.
std::size_t pool_size(std::size_t n) {
    return std::min<std::size_t>(n / 4, 4096);
}

template <class Side>
void BM_Lookup(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    Keys keys = make_keys(n, 0);
    auto map = Side::build(keys.present);
    std::vector<std::uint64_t> order = keys.present;
    // Looked up in random order, since walking the sorted keys would favour neighbouring entries.
    std::shuffle(order.begin(), order.end(), std::mt19937_64(7));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Side::find(map, order[i]));
        if (++i == order.size()) i = 0;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

template <class Side>
void BM_Insert(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::size_t pool = pool_size(n);
    Keys keys = make_keys(n, pool);
    auto map = Side::build(keys.present);
    // One record shared by all inserts, so allocating records is not part of the measured time.
    const Shared record = std::make_shared<Record>();
    std::size_t i = 0;
    for (auto _ : state) {
        Side::insert(map, keys.absent[i], record);
        if (++i == pool) {
            // The pool is used up. Its keys are taken out again with the clock stopped, so the
            // next round inserts absent keys into a map of the starting size.
            state.PauseTiming();
            for (std::uint64_t k : keys.absent)
                Side::erase(map, k);
            i = 0;
            state.ResumeTiming();
        }
    }
}

template <class Side>
void BM_Erase(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::size_t pool = pool_size(n);
    // Starts with n + pool entries, so the map shrinks to n, and not below, before the victims are
    // put back.
    Keys keys = make_keys(n + pool, 0);
    auto map = Side::build(keys.present);
    std::vector<std::uint64_t> victims = keys.present;
    std::shuffle(victims.begin(), victims.end(), std::mt19937_64(9));
    victims.resize(pool);
    const Shared record = std::make_shared<Record>();
    std::size_t i = 0;
    for (auto _ : state) {
        Side::erase(map, victims[i]);
        if (++i == pool) {
            state.PauseTiming();
            // Restores the erased keys untimed. Without this the next round would time erasing
            // keys that are no longer there.
            for (std::uint64_t k : victims)
                Side::insert(map, k, record);
            i = 0;
            state.ResumeTiming();
        }
    }
}

template <class Side>
void BM_MutateCopy(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    Keys keys = make_keys(n, 0);
    const auto map = Side::build(keys.present);
    std::size_t i = 0;
    for (auto _ : state) {
        // The copy is made and dropped within each iteration, so both are timed and the original
        // map stays the same throughout.
        auto copy = map;
        Record* r = Side::mutate(copy, keys.present[i]);
        // The key comes from the map's own keys, so the pointer is not null here.
        r->flags += 1;
        benchmark::DoNotOptimize(r);
        // 7919 is prime and shares no factor with the sizes used, so the steps reach every key
        // before repeating. With 1000 keys the indices go 0, 919, 838 and so on.
        i = (i + 7919) % keys.present.size();
    }
}

template <class Side>
void BM_Copy(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    Keys keys = make_keys(n, 0);
    const auto map = Side::build(keys.present);
    for (auto _ : state) {
        auto copy = map;
        benchmark::DoNotOptimize(copy);
    }
}

// The last line has no semicolon because each use below supplies it.
#define PMAP_BENCH(fn)                                                      \
    BENCHMARK_TEMPLATE(fn, PMapSide)->Arg(1000)->Arg(100000)->Arg(1000000); \
    BENCHMARK_TEMPLATE(fn, StdMapSide)->Arg(1000)->Arg(100000)->Arg(1000000)

PMAP_BENCH(BM_Lookup);
PMAP_BENCH(BM_Insert);
PMAP_BENCH(BM_Erase);
PMAP_BENCH(BM_MutateCopy);
PMAP_BENCH(BM_Copy);

}  // namespace

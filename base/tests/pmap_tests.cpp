#include "base/pmap.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace brendosta::base {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

struct Rec {
    int value = 0;
    bool operator==(const Rec&) const = default;
};

std::shared_ptr<const Rec> rec(int value) {
    return std::make_shared<Rec>(Rec{value});
}

using Map = PMap<Rec>;

std::vector<std::uint64_t> keys_of(const Map& m) {
    std::vector<std::uint64_t> keys;
    for (auto [key, value] : m)
        keys.push_back(key);
    return keys;
}

struct Change {
    std::uint64_t key;
    const Rec* mine;
    const Rec* theirs;
    bool operator==(const Change&) const = default;
};

std::vector<Change> changes(const Map& a, const Map& b, std::size_t* opened = nullptr) {
    std::vector<Change> out;
    const std::size_t n = a.diff(b, [&](std::uint64_t key, const Rec* x, const Rec* y) {
        out.push_back({key, x, y});
    });
    if (opened != nullptr) *opened = n;
    return out;
}

Map sequential(std::uint64_t n, std::uint64_t step = 1) {
    Map::Builder b;
    for (std::uint64_t i = 0; i < n; ++i)
        b.append(i * step, rec(static_cast<int>(i)));
    return b.finish();
}

TEST(PMapEdge, EmptyMap) {
    Map m;
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(m.find(0), nullptr);
    EXPECT_EQ(m.get(kMax), nullptr);
    EXPECT_FALSE(m.erase(7));
    EXPECT_EQ(m.erase_tail(0), 0u);
    EXPECT_EQ(m.mutate(7), nullptr);
    EXPECT_TRUE(m.begin() == m.end());
    EXPECT_TRUE(m.lower_bound(0) == m.end());
    EXPECT_TRUE(m.well_formed());
    Map other;
    EXPECT_TRUE(changes(m, other).empty());
    EXPECT_TRUE(m == other);
}

TEST(PMapEdge, ExtremeKeysAndSingleEntries) {
    Map m;
    EXPECT_TRUE(m.insert_or_assign(kMax, rec(3)));
    EXPECT_EQ(keys_of(m), std::vector<std::uint64_t>({kMax}));
    EXPECT_TRUE(m.insert_or_assign(0, rec(1)));
    EXPECT_TRUE(m.insert_or_assign(1, rec(2)));
    EXPECT_EQ(keys_of(m), std::vector<std::uint64_t>({0, 1, kMax}));
    EXPECT_EQ(m.lower_bound(2).key(), kMax);
    EXPECT_EQ(m.lower_bound(kMax).value().value, 3);
    EXPECT_EQ(m.find(kMax - 1), nullptr);

    auto replacement = rec(9);
    EXPECT_FALSE(m.insert_or_assign(0, replacement));
    EXPECT_EQ(m.find(0), replacement.get());
    EXPECT_EQ(m.size(), 3u);

    EXPECT_FALSE(m.erase(5));
    EXPECT_EQ(m.size(), 3u);
    EXPECT_TRUE(m.erase(0));
    EXPECT_TRUE(m.erase(kMax));
    EXPECT_EQ(keys_of(m), std::vector<std::uint64_t>({1}));
    EXPECT_TRUE(m.erase(1));
    EXPECT_TRUE(m.empty());
    EXPECT_TRUE(m.begin() == m.end());
    EXPECT_TRUE(m.well_formed());
}

TEST(PMapShare, CopyOnWriteTouchesOnlyThePath) {
    Map a = sequential(5000);
    Map b = a;
    EXPECT_TRUE(a.same_as(b));

    const Rec* before = a.find(10);
    Rec* p = b.mutate(10);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p, before);
    EXPECT_EQ(p->value, 10);
    p->value = -10;
    EXPECT_EQ(a.find(10)->value, 10);
    EXPECT_EQ(a.find(10), before);
    // Once private, the record is written in place.
    EXPECT_EQ(b.mutate(10), p);

    for (std::uint64_t k = 0; k < 5000; ++k) {
        if (k == 10) continue;
        ASSERT_EQ(a.find(k), b.find(k)) << k;
    }

    // a's own root is now private, but the nodes below it are still shared with b, and so is the record
    // under them although only one leaf holds it: it must be copied.
    const Rec* shared = a.find(4000);
    Rec* q = a.mutate(4000);
    EXPECT_NE(q, shared);
    q->value = -4000;
    EXPECT_EQ(b.find(4000), shared);
    EXPECT_EQ(b.find(4000)->value, 4000);
    EXPECT_TRUE(a.well_formed());
    EXPECT_TRUE(b.well_formed());
}

TEST(PMapShare, MutateInPlaceOnlyWhenNobodyElseHolds) {
    Map m;
    m.insert_or_assign(1, rec(1));
    const Rec* first = m.find(1);
    EXPECT_EQ(m.mutate(1), first);

    std::shared_ptr<const Rec> held = m.get(1);
    Rec* copy = m.mutate(1);
    EXPECT_NE(copy, held.get());
    copy->value = 2;
    EXPECT_EQ(held->value, 1);

    {
        Map snapshot = m;
        EXPECT_NE(m.mutate(1), copy);
    }
    const Rec* now = m.find(1);
    EXPECT_EQ(m.mutate(1), now);
    EXPECT_EQ(m.mutate(2), nullptr);
}

// A write leaves the map a look-up hint at the leaf it wrote; every other write, on the map or on a copy
// sharing that leaf, must leave look-ups seeing the map's own contents.
TEST(PMapShare, LookUpsAfterWritesNearTheLastMutatedKey) {
    enum class Op { EraseNeighbour, InsertNeighbour, ReplaceNeighbour, EraseRun, Clear, MutateCopy, Assign };
    for (Op op : {Op::EraseNeighbour, Op::InsertNeighbour, Op::ReplaceNeighbour, Op::EraseRun, Op::Clear,
                  Op::MutateCopy, Op::Assign}) {
        SCOPED_TRACE(static_cast<int>(op));
        Map m = sequential(2000, 2);
        ASSERT_NE(m.mutate(1000), nullptr);
        Map copy = m;
        std::map<std::uint64_t, const Rec*> want;
        for (auto [key, value] : m)
            want[key] = &value;
        const std::map<std::uint64_t, const Rec*> copy_want = want;
        switch (op) {
            case Op::EraseNeighbour:
                ASSERT_TRUE(m.erase(1002));
                want.erase(1002);
                break;
            case Op::InsertNeighbour:
                m.insert_or_assign(1001, rec(-1));
                want[1001] = m.find(1001);
                break;
            case Op::ReplaceNeighbour:
                m.insert_or_assign(1002, rec(-2));
                want[1002] = m.find(1002);
                break;
            case Op::EraseRun:
                // Enough to merge the hinted leaf away.
                for (std::uint64_t k = 960; k <= 1040; k += 2) {
                    ASSERT_TRUE(m.erase(k));
                    want.erase(k);
                }
                break;
            case Op::Clear:
                m.clear();
                want.clear();
                break;
            case Op::MutateCopy: {
                Rec* p = copy.mutate(1002);
                p->value = -3;
                break;
            }
            case Op::Assign:
                m = sequential(100);
                want.clear();
                for (auto [key, value] : m)
                    want[key] = &value;
                break;
        }
        for (std::uint64_t k = 900; k < 1100; ++k) {
            auto w = want.find(k);
            ASSERT_EQ(m.find(k), w == want.end() ? nullptr : w->second) << k;
            if (op == Op::MutateCopy && k == 1002) continue;
            auto c = copy_want.find(k);
            ASSERT_EQ(copy.find(k), c == copy_want.end() ? nullptr : c->second) << k;
        }
        if (op == Op::MutateCopy) EXPECT_EQ(copy.find(1002)->value, -3);
        EXPECT_EQ(m.find(1002) != nullptr ? m.find(1002)->value : 0,
                  want.count(1002) != 0 ? want[1002]->value : 0);
    }
}

TEST(PMapShare, EraseOrMutateOfAbsentKeyKeepsSharing) {
    Map a = sequential(3000, 2);
    Map b = a;
    EXPECT_FALSE(b.erase(1));
    EXPECT_EQ(b.mutate(3), nullptr);
    EXPECT_TRUE(a.same_as(b));
}

struct Entry {
    const Rec* ptr;
    int value;
};

struct Version {
    Map map;
    std::map<std::uint64_t, Entry> model;
};

void expect_matches(const Version& v, std::mt19937_64& rng) {
    ASSERT_TRUE(v.map.well_formed());
    ASSERT_EQ(v.map.size(), v.model.size());
    auto it = v.map.begin();
    for (const auto& [key, e] : v.model) {
        ASSERT_FALSE(it == v.map.end());
        ASSERT_EQ(it.key(), key);
        ASSERT_EQ(&it.value(), e.ptr);
        ASSERT_EQ(it.value().value, e.value);
        ++it;
    }
    ASSERT_TRUE(it == v.map.end());
    for (const auto& [key, e] : v.model)
        ASSERT_EQ(v.map.find(key), e.ptr) << key;
    for (int i = 0; i < 50; ++i) {
        const std::uint64_t probe = rng() % 6000;
        auto held = v.model.find(probe);
        ASSERT_EQ(v.map.find(probe), held == v.model.end() ? nullptr : held->second.ptr) << probe;
        auto expected = v.model.lower_bound(probe);
        auto got = v.map.lower_bound(probe);
        if (expected == v.model.end()) {
            ASSERT_TRUE(got == v.map.end());
        } else {
            ASSERT_EQ(got.key(), expected->first);
        }
        // A copy made mid-walk, and one assigned over an iterator standing elsewhere, walk on from there
        // across leaf and branch boundaries.
        auto copy = got;
        auto assigned = v.map.begin();
        assigned = got;
        for (int step = 0; step < 40 && expected != v.model.end(); ++step, ++expected) {
            ASSERT_FALSE(copy == v.map.end());
            ASSERT_EQ(copy.key(), expected->first);
            ASSERT_EQ(assigned.key(), expected->first);
            ++copy;
            assigned++;
        }
        if (expected == v.model.end()) ASSERT_TRUE(copy == v.map.end() && assigned == v.map.end());
    }
}

void expect_diff_matches(const Version& a, const Version& b) {
    std::vector<Change> expected;
    auto x = a.model.begin();
    auto y = b.model.begin();
    while (x != a.model.end() || y != b.model.end()) {
        if (y == b.model.end() || (x != a.model.end() && x->first < y->first)) {
            expected.push_back({x->first, x->second.ptr, nullptr});
            ++x;
        } else if (x == a.model.end() || y->first < x->first) {
            expected.push_back({y->first, nullptr, y->second.ptr});
            ++y;
        } else {
            if (x->second.ptr != y->second.ptr) expected.push_back({x->first, x->second.ptr, y->second.ptr});
            ++x;
            ++y;
        }
    }
    ASSERT_EQ(changes(a.map, b.map), expected);
}

// Look-ups of the keys around one just written, where a write leaves the map's look-up hint.
void expect_finds_near(const Version& v, std::uint64_t key) {
    for (std::uint64_t k = key > 20 ? key - 20 : 0; k < key + 20; ++k) {
        auto e = v.model.find(k);
        ASSERT_EQ(v.map.find(k), e == v.model.end() ? nullptr : e->second.ptr) << k;
    }
}

// Random edits of a map and of its copies, checked against std::map after every step batch: contents,
// order, record identity, the sharing of untouched records, and the diff of every pair of versions;
// look-ups around every write at once.
TEST(PMapModel, RandomEditsOnCopies) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937_64 rng(seed);
        Version cur;
        std::vector<Version> snapshots;
        int next_value = 1;
        const auto pick_key = [&]() -> std::uint64_t {
            const auto r = rng() % 100;
            if (r == 0) return 0;
            if (r == 1) return kMax;
            return rng() % 5000;
        };
        for (int step = 0; step < 20000; ++step) {
            const auto op = rng() % 100;
            const std::uint64_t key = pick_key();
            if (op < 40) {
                auto r = rec(next_value);
                const bool added = cur.model.find(key) == cur.model.end();
                ASSERT_EQ(cur.map.insert_or_assign(key, r), added);
                cur.model[key] = {r.get(), next_value++};
                expect_finds_near(cur, key);
            } else if (op < 60) {
                ASSERT_EQ(cur.map.erase(key), cur.model.erase(key) == 1);
                expect_finds_near(cur, key);
            } else if (op < 88) {
                Rec* p = cur.map.mutate(key);
                auto found = cur.model.find(key);
                if (found == cur.model.end()) {
                    ASSERT_EQ(p, nullptr);
                    continue;
                }
                ASSERT_NE(p, nullptr);
                ASSERT_EQ(p->value, found->second.value);
                bool held_elsewhere = false;
                for (const Version& s : snapshots) {
                    auto e = s.model.find(key);
                    held_elsewhere =
                        held_elsewhere || (e != s.model.end() && e->second.ptr == found->second.ptr);
                }
                ASSERT_EQ(p != found->second.ptr, held_elsewhere);
                p->value = next_value;
                found->second = {p, next_value++};
                expect_finds_near(cur, key);
                for (const Version& s : snapshots)
                    expect_finds_near(s, key);
            } else if (op < 94) {
                if (snapshots.size() == 6) snapshots.erase(snapshots.begin() + static_cast<long>(rng() % 6));
                snapshots.push_back(cur);
            } else if (op < 97) {
                if (!snapshots.empty())
                    snapshots.erase(snapshots.begin() + static_cast<long>(rng() % snapshots.size()));
            } else if (!snapshots.empty()) {
                cur = snapshots[rng() % snapshots.size()];
            }
            if (step % 1000 == 999) {
                expect_matches(cur, rng);
                for (const Version& s : snapshots) {
                    expect_matches(s, rng);
                    expect_diff_matches(cur, s);
                    expect_diff_matches(s, cur);
                }
            }
        }
    }
}

// Inserts in ascending, descending and random order, runs of appends into the middle, and erases from
// the right end, the left end and at random, with copies held along the way: after every batch the map
// holds what std::map holds, in order, and keeps its shape; every copy keeps its own contents.
TEST(PMapModel, InsertOrdersAndErasesKeepTheMap) {
    enum class Order { Ascending, Descending, Random, RunsInTheMiddle };
    enum class Erase { FromTheRight, FromTheLeft, Random };
    for (Order order : {Order::Ascending, Order::Descending, Order::Random, Order::RunsInTheMiddle}) {
        for (Erase erase : {Erase::FromTheRight, Erase::FromTheLeft, Erase::Random}) {
            for (std::uint64_t n : {1u, 17u, 16u * 8u + 1u, 5000u}) {
                SCOPED_TRACE(testing::Message()
                             << static_cast<int>(order) << " " << static_cast<int>(erase) << " " << n);
                std::mt19937_64 rng(n * 7 + static_cast<std::uint64_t>(order));
                std::vector<std::uint64_t> keys;
                for (std::uint64_t i = 0; i < n; ++i)
                    keys.push_back(i * 4);
                if (order == Order::Descending) std::reverse(keys.begin(), keys.end());
                if (order == Order::Random) std::shuffle(keys.begin(), keys.end(), rng);
                if (order == Order::RunsInTheMiddle) {
                    // Every fourth key first, then runs of ascending keys into the gaps.
                    std::vector<std::uint64_t> first, then;
                    for (std::uint64_t k : keys)
                        (k % 16 == 0 ? first : then).push_back(k);
                    keys = first;
                    keys.insert(keys.end(), then.begin(), then.end());
                }
                Map m;
                std::map<std::uint64_t, int> model;
                std::vector<std::pair<Map, std::map<std::uint64_t, int>>> copies;
                const auto check = [&] {
                    ASSERT_TRUE(m.well_formed());
                    ASSERT_EQ(m.size(), model.size());
                    auto it = m.begin();
                    for (const auto& [key, value] : model) {
                        ASSERT_FALSE(it == m.end());
                        ASSERT_EQ(it.key(), key);
                        ASSERT_EQ(it.value().value, value);
                        ++it;
                    }
                    ASSERT_TRUE(it == m.end());
                };
                const std::size_t batch = std::max<std::size_t>(1, n / 7);
                for (std::size_t i = 0; i < keys.size(); ++i) {
                    ASSERT_TRUE(m.insert_or_assign(keys[i], rec(static_cast<int>(i))));
                    model[keys[i]] = static_cast<int>(i);
                    if (i % batch == 0) {
                        check();
                        copies.emplace_back(m, model);
                    }
                }
                check();
                // Ascending appends leave the nodes full, as a build from sorted entries does.
                if (order == Order::Ascending) {
                    ASSERT_EQ(m.height(), sequential(n).height());
                }
                std::vector<std::uint64_t> gone(model.size());
                std::transform(model.begin(), model.end(), gone.begin(),
                               [](const auto& e) { return e.first; });
                if (erase == Erase::FromTheRight) std::reverse(gone.begin(), gone.end());
                if (erase == Erase::Random) std::shuffle(gone.begin(), gone.end(), rng);
                for (std::size_t i = 0; i < gone.size(); ++i) {
                    // Now and then an append at the right end meets the erases there.
                    if (i % 5 == 4) {
                        const std::uint64_t key = (model.empty() ? 0 : model.rbegin()->first) + 1;
                        ASSERT_TRUE(m.insert_or_assign(key, rec(-1)));
                        model[key] = -1;
                    }
                    ASSERT_TRUE(m.erase(gone[i]));
                    model.erase(gone[i]);
                    if (i % batch == 0) {
                        check();
                        copies.emplace_back(m, model);
                    }
                }
                check();
                for (const auto& [copy, contents] : copies) {
                    ASSERT_TRUE(copy.well_formed());
                    std::map<std::uint64_t, int> seen;
                    for (auto [key, value] : copy)
                        seen[key] = value.value;
                    ASSERT_EQ(seen, contents);
                }
            }
        }
    }
}

// Each cut, for erasing key by key and then for cutting at once.
std::vector<std::pair<std::uint64_t, bool>> cuts_both_ways(const std::vector<std::uint64_t>& cuts) {
    std::vector<std::pair<std::uint64_t, bool>> out;
    for (std::uint64_t cut : cuts)
        out.insert(out.end(), {{cut, false}, {cut, true}});
    return out;
}

// Erasing a run of the largest keys, largest first or cut at once, leaves the right edge short rather
// than evened out: on trees built in order, grown at random and thinned out, wherever the run starts, the
// map holds what is left and stays in shape, copies made before keep what they held, and the short edge
// takes further appends and erases anywhere.
TEST(PMapEraseLargestFirst, LeavesTheRestInShape) {
    enum class Shape { Built, RandomInserts, Thinned };
    for (Shape shape : {Shape::Built, Shape::RandomInserts, Shape::Thinned}) {
        for (std::uint64_t n : {1u, 16u, 17u, 16u * 8u, 16u * 8u + 1u, 3000u}) {
            std::mt19937_64 rng(n * 3 + static_cast<std::uint64_t>(shape));
            Map base;
            if (shape == Shape::Built) {
                base = sequential(n, 2);
            } else {
                std::vector<std::uint64_t> keys;
                for (std::uint64_t i = 0; i < n; ++i)
                    keys.push_back(i * 2);
                std::shuffle(keys.begin(), keys.end(), rng);
                for (std::uint64_t k : keys)
                    base.insert_or_assign(k, rec(static_cast<int>(k)));
                if (shape == Shape::Thinned)
                    for (std::uint64_t k : keys)
                        if (k % 3 == 0) base.erase(k);
            }
            const std::vector<std::uint64_t> all = keys_of(base);
            std::vector<std::uint64_t> cuts = {0, 1, 2 * n - 2, 2 * n - 1, 2 * n};
            for (int i = 0; i < 8; ++i)
                cuts.push_back(rng() % (2 * n + 1));
            for (std::size_t leaf = 16; leaf < all.size(); leaf += 16 * 7)
                cuts.insert(cuts.end(), {all[leaf - 1], all[leaf], all[leaf] + 1});
            for (auto [cut, at_once] : cuts_both_ways(cuts)) {
                SCOPED_TRACE(testing::Message()
                             << static_cast<int>(shape) << " " << n << " " << cut << " " << at_once);
                std::map<std::uint64_t, int> model;
                for (auto [key, value] : base)
                    model[key] = value.value;
                Map m = base;
                std::size_t run = 0;
                for (auto it = all.rbegin(); it != all.rend() && *it >= cut; ++it) {
                    if (!at_once) {
                        ASSERT_TRUE(m.erase(*it));
                        ASSERT_TRUE(m.well_formed());
                    }
                    model.erase(*it);
                    ++run;
                }
                if (at_once) {
                    ASSERT_EQ(m.erase_tail(cut), run);
                    ASSERT_TRUE(m.well_formed());
                    ASSERT_EQ(m.erase_tail(cut), 0u);
                }
                std::map<std::uint64_t, int> seen;
                for (auto [key, value] : m)
                    seen[key] = value.value;
                ASSERT_EQ(seen, model);
                ASSERT_EQ(m.size(), model.size());
                for (auto [key, value] : model)
                    ASSERT_EQ(m.find(key)->value, value);
                ASSERT_EQ(keys_of(base), all);
                ASSERT_TRUE(base.well_formed());
                // The short edge takes appends, then erases anywhere keep the tree in shape.
                const std::uint64_t top = model.empty() ? 0 : model.rbegin()->first + 1;
                for (std::uint64_t k = top; k < top + 40; ++k) {
                    ASSERT_TRUE(m.insert_or_assign(k, rec(1)));
                    model[k] = 1;
                }
                ASSERT_TRUE(m.well_formed());
                for (std::uint64_t k : keys_of(m))
                    if (k % 5 == 0) {
                        ASSERT_TRUE(m.erase(k));
                        model.erase(k);
                        ASSERT_TRUE(m.well_formed());
                    }
                seen.clear();
                for (auto [key, value] : m)
                    seen[key] = value.value;
                ASSERT_EQ(seen, model);
            }
        }
    }
}

TEST(PMapBulk, BuildsBalancedTreesOfEverySize) {
    for (std::uint64_t n : {0u, 1u, 15u, 16u, 31u, 32u, 33u, 47u, 1000u, 1025u, 32u * 32u + 1u, 50000u}) {
        SCOPED_TRACE(n);
        Map m = sequential(n, 3);
        ASSERT_TRUE(m.well_formed());
        ASSERT_EQ(m.size(), n);
        std::uint64_t expected = 0;
        for (auto [key, value] : m) {
            ASSERT_EQ(key, expected * 3);
            ASSERT_EQ(value.value, static_cast<int>(expected));
            ++expected;
        }
        ASSERT_EQ(expected, n);
        for (std::uint64_t i = 0; i < n; ++i)
            ASSERT_EQ(m.find(i * 3)->value, static_cast<int>(i));
        // The built shape takes ordinary edits.
        for (std::uint64_t i = 0; i < n; i += 2)
            ASSERT_TRUE(m.erase(i * 3));
        for (std::uint64_t i = 0; i < n; i += 3)
            m.insert_or_assign(i * 3 + 1, rec(-1));
        ASSERT_TRUE(m.well_formed());
    }
}

TEST(PMapBulk, OutOfOrderInputStillBuildsTheMap) {
    Map::Builder b;
    auto newer = rec(4);
    b.append(5, rec(1));
    b.append(1, rec(2));
    b.append(3, rec(3));
    b.append(3, newer);
    Map m = b.finish();
    EXPECT_TRUE(m.well_formed());
    EXPECT_EQ(keys_of(m), std::vector<std::uint64_t>({1, 3, 5}));
    EXPECT_EQ(m.find(3), newer.get());

    std::vector<std::pair<std::uint64_t, std::shared_ptr<const Rec>>> entries;
    for (int i = 0; i < 100; ++i)
        entries.emplace_back(kMax - static_cast<std::uint64_t>(i), rec(i));
    Map reversed = Map::from_sorted(std::move(entries));
    EXPECT_TRUE(reversed.well_formed());
    EXPECT_EQ(reversed.size(), 100u);
    EXPECT_EQ(reversed.begin().key(), kMax - 99);
}

TEST(PMapDiff, SkipsSharedSubtrees) {
    Map a = sequential(100000);
    Map b = a;
    std::size_t opened = 0;
    EXPECT_TRUE(changes(a, b, &opened).empty());
    EXPECT_EQ(opened, 0u);

    b.mutate(500)->value = -1;
    b.erase(70000);
    b.insert_or_assign(200000, rec(7));
    const auto got = changes(a, b, &opened);
    const std::vector<Change> expected = {
        {500, a.find(500), b.find(500)}, {70000, a.find(70000), nullptr}, {200000, nullptr, b.find(200000)}};
    EXPECT_EQ(got, expected);
    // Only the three changed paths are opened on each side.
    EXPECT_LE(opened, 3u * 2u * static_cast<std::size_t>(a.height()));
}

TEST(PMapDiff, CostFollowsChangesNotSize) {
    for (std::uint64_t n : {10000u, 1000000u}) {
        Map a = sequential(n);
        Map b = a;
        for (std::uint64_t i = 0; i < 20; ++i)
            b.mutate(i * (n / 20))->value = -1;
        std::size_t opened = 0;
        EXPECT_EQ(changes(a, b, &opened).size(), 20u);
        EXPECT_LE(opened, 20u * 2u * static_cast<std::size_t>(a.height())) << n;
    }
}

// The diff by a plain merge of both maps' entries in key order.
std::vector<Change> merged_changes(const Map& a, const Map& b) {
    std::vector<Change> out;
    auto x = a.begin();
    auto y = b.begin();
    while (!(x == a.end()) || !(y == b.end())) {
        if (y == b.end() || (!(x == a.end()) && x.key() < y.key())) {
            out.push_back({x.key(), &x.value(), nullptr});
            ++x;
        } else if (x == a.end() || y.key() < x.key()) {
            out.push_back({y.key(), nullptr, &y.value()});
            ++y;
        } else {
            if (&x.value() != &y.value()) out.push_back({x.key(), &x.value(), &y.value()});
            ++x;
            ++y;
        }
    }
    return out;
}

// A copy whose tree keeps the original's cuts in some parts and is reshaped in others (leaves split by
// crowded inserts, joined by runs of erases, a taller tree): the diff must equal the plain merge both
// ways round, and a walk stopped early must have seen the merge's first changes.
TEST(PMapDiff, CopiesReshapedInPlacesMatchThePlainMerge) {
    struct Case {
        const char* name;
        void (*edit)(Map&);
    };
    const Case cases[] = {
        {"records written",
         [](Map& m) {
             for (std::uint64_t k = 3; k < 60000; k += 997)
                 m.mutate(k * 2)->value = -1;
         }},
        {"leaves split",
         [](Map& m) {
             for (std::uint64_t k = 0; k < 400; ++k)
                 m.insert_or_assign(40001 + 2 * k, rec(-2));
             m.mutate(90000)->value = -1;
         }},
        {"leaves joined",
         [](Map& m) {
             for (std::uint64_t k = 20000; k < 26000; k += 2)
                 m.erase(k);
             m.mutate(100)->value = -1;
         }},
        {"a leaf refilled from its neighbour",
         [](Map& m) {
             for (std::uint64_t k = 0; k < 9; ++k)
                 m.erase(2 * (16 * 1000 + k));
         }},
        {"tree grown",
         [](Map& m) {
             for (std::uint64_t k = 0; k < 200000; ++k)
                 m.insert_or_assign(1000001 + k, rec(1));
         }},
        {"front and back",
         [](Map& m) {
             m.erase(0);
             m.insert_or_assign(kMax, rec(3));
         }},
    };
    const Map base = sequential(60000, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map edited = base;
        c.edit(edited);
        ASSERT_TRUE(edited.well_formed());
        const auto forward = merged_changes(base, edited);
        ASSERT_FALSE(forward.empty());
        EXPECT_EQ(changes(base, edited), forward);
        EXPECT_EQ(changes(edited, base), merged_changes(edited, base));
        const std::size_t stop_after = std::min<std::size_t>(forward.size(), 5);
        std::vector<Change> seen;
        base.diff(edited, [&](std::uint64_t key, const Rec* x, const Rec* y) {
            seen.push_back({key, x, y});
            return seen.size() < stop_after;
        });
        EXPECT_EQ(seen,
                  std::vector<Change>(forward.begin(), forward.begin() + static_cast<long>(stop_after)));
    }
}

TEST(PMapDiff, DifferentShapesWithTheSameRecordsAreEqual) {
    std::vector<std::shared_ptr<const Rec>> records;
    for (int i = 0; i < 3000; ++i)
        records.push_back(rec(i));
    Map::Builder b;
    for (int i = 0; i < 3000; ++i)
        b.append(static_cast<std::uint64_t>(i), records[static_cast<std::size_t>(i)]);
    Map built = b.finish();
    Map inserted;
    std::mt19937_64 rng(7);
    std::vector<int> order(3000);
    for (int i = 0; i < 3000; ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), rng);
    for (int i : order)
        inserted.insert_or_assign(static_cast<std::uint64_t>(i), records[static_cast<std::size_t>(i)]);
    EXPECT_TRUE(changes(built, inserted).empty());

    inserted.insert_or_assign(1500, rec(1500));
    EXPECT_EQ(changes(built, inserted).size(), 1u);
    // Equal records compare equal even as different objects.
    EXPECT_TRUE(built == inserted);
    inserted.mutate(1500)->value = 0;
    EXPECT_FALSE(built == inserted);
}

TEST(PMapDiff, CallbackCanStopTheWalk) {
    Map a = sequential(1000);
    Map b;
    int calls = 0;
    a.diff(b, [&](std::uint64_t, const Rec*, const Rec*) { return ++calls < 3; });
    EXPECT_EQ(calls, 3);
}

// Readers on other threads hold copies while this thread keeps editing its own: the shared nodes and
// records they see must stay intact.
TEST(PMapThreads, CopiesReadWhileTheOriginalChanges) {
    Map m = sequential(20000);
    std::vector<std::thread> readers;
    std::vector<long> sums(4, 0);
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([copy = m, &sum = sums[static_cast<std::size_t>(t)]]() mutable {
            for (int round = 0; round < 5; ++round) {
                long s = 0;
                for (auto [key, value] : copy)
                    s += value.value;
                sum = s;
                Map mine = copy;
                mine.mutate(static_cast<std::uint64_t>(round))->value += 1;
            }
        });
    }
    for (std::uint64_t k = 0; k < 20000; k += 7)
        m.mutate(k)->value = 0;
    for (std::uint64_t k = 1; k < 20000; k += 11)
        m.erase(k);
    for (auto& t : readers)
        t.join();
    const long expected = 20000L * 19999L / 2L;
    for (long s : sums)
        EXPECT_EQ(s, expected);
    EXPECT_TRUE(m.well_formed());
}

// Records that count themselves, so that a test sees exactly which ones are still alive.
struct Counted {
    static inline int live = 0;
    int value = 0;
    explicit Counted(int v) : value(v) { ++live; }
    Counted(const Counted& other) : value(other.value) { ++live; }
    ~Counted() { --live; }
};

int distinct_records(const std::vector<PMap<Counted>>& maps) {
    std::vector<const Counted*> seen;
    for (const auto& m : maps)
        for (auto [key, value] : m)
            seen.push_back(&value);
    std::sort(seen.begin(), seen.end());
    return static_cast<int>(std::unique(seen.begin(), seen.end()) - seen.begin());
}

// A history of versions of a map, the oldest dropped through a staged release (or, in turns, at
// once): the versions left stay intact while releases are pending, and once they are through exactly
// the records no version holds are gone, and a record held by one map alone is written in place again.
TEST(PMapStagedRelease, DroppedVersionsGoAndTheRestStay) {
    for (std::uint64_t seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        std::mt19937_64 rng(seed);
        {
            StagedRelease staged;
            PMap<Counted> cur;
            for (int i = 0; i < 3000; ++i)
                cur.insert_or_assign(static_cast<std::uint64_t>(i) * 2, std::make_shared<Counted>(i));
            std::vector<PMap<Counted>> versions;
            std::vector<std::map<std::uint64_t, int>> models;
            std::map<std::uint64_t, int> model;
            for (auto [key, value] : cur)
                model[key] = value.value;
            for (int step = 0; step < 4000; ++step) {
                const std::uint64_t key = rng() % 6100;
                const auto op = rng() % 10;
                if (op < 6) {
                    if (Counted* c = cur.mutate(key)) {
                        c->value = step;
                        model[key] = step;
                    }
                } else if (op < 8) {
                    cur.insert_or_assign(key, std::make_shared<Counted>(step));
                    model[key] = step;
                } else {
                    cur.erase(key);
                    model.erase(key);
                }
                versions.push_back(cur);
                models.push_back(model);
                if (versions.size() > 20) {
                    if (step % 3 != 0) staged.add(versions.front());
                    versions.erase(versions.begin());
                    models.erase(models.begin());
                }
                staged.step();
                if (step % 500 == 0) {
                    for (std::size_t v = 0; v < versions.size(); ++v) {
                        ASSERT_TRUE(versions[v].well_formed());
                        std::map<std::uint64_t, int> seen;
                        for (auto [k, value] : versions[v])
                            seen[k] = value.value;
                        ASSERT_EQ(seen, models[v]);
                    }
                }
            }
            // A few more steps see every pending tree through (each takes two steps a level).
            for (int i = 0; i < 2 * pmap_detail::kMaxDepth + 2; ++i)
                staged.step();
            EXPECT_TRUE(staged.empty());
            versions.push_back(cur);
            EXPECT_EQ(Counted::live, distinct_records(versions));
            versions.clear();
            const std::uint64_t some = cur.begin().key();
            const Counted* before = cur.find(some);
            EXPECT_EQ(cur.mutate(some), before);
            // A tree nothing else shares, handed over whole, goes a level every two steps: a node is
            // counted down in one and taken apart in the next.
            const int levels = cur.height();
            staged.add(cur);
            cur.clear();
            for (int i = 0; i < 2 * levels; ++i) {
                EXPECT_FALSE(staged.empty());
                staged.step();
            }
            staged.step();
            staged.step();
            EXPECT_TRUE(staged.empty());
            EXPECT_EQ(Counted::live, 0);
            // Part way through, whatever is pending (nodes still to count down, nodes found unused and
            // not yet taken apart, records) goes at once.
            for (int pending_steps = 1; pending_steps <= 6; ++pending_steps) {
                PMap<Counted> tree;
                for (int i = 0; i < 500; ++i)
                    tree.insert_or_assign(static_cast<std::uint64_t>(i), std::make_shared<Counted>(i));
                staged.add(tree);
                tree.clear();
                for (int i = 0; i < pending_steps; ++i)
                    staged.step();
                EXPECT_FALSE(staged.empty());
                staged.finish();
                EXPECT_TRUE(staged.empty());
                EXPECT_EQ(Counted::live, 0) << pending_steps;
            }
            // What is still pending goes with the object.
            PMap<Counted> last;
            last.insert_or_assign(1, std::make_shared<Counted>(1));
            staged.add(last);
            last.clear();
            EXPECT_EQ(Counted::live, 1);
        }
        EXPECT_EQ(Counted::live, 0);
    }
}

// The walk answers as a look-up from the root for every order of keys: runs up, steps past the cursor's
// reach, keys behind it, absent keys between entries and past the last.
TEST(PMapWalk, FindsWhatALookUpFindsInAnyOrder) {
    const Map m = sequential(200, 3);  // keys 0, 3, … 597
    const std::vector<std::vector<std::uint64_t>> orders = {
        {0, 3, 6, 9, 12},           // one step at a time
        {3, 4, 5, 6, 7, 8, 9},      // absent keys between entries
        {0, 12, 15, 30, 300, 597},  // up to four steps, then far jumps
        {597, 598, 5000, 0},        // the last entry, past it, back to the first
        {90, 60, 30, 0},            // descending
        {30, 30, 27, 33, 33},       // repeated and back by one
        {kMax, 3, kMax, 6},
    };
    for (const auto& keys : orders) {
        PMapWalk<Rec> walk(m);
        for (std::uint64_t key : keys) {
            SCOPED_TRACE(key);
            EXPECT_EQ(walk.find(key), m.find(key));
        }
    }
    Map empty;
    PMapWalk<Rec> none(empty);
    EXPECT_EQ(none.find(0), nullptr);
}

}  // namespace
}  // namespace brendosta::base

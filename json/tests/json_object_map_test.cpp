// The object storage against std::map: random inserts in ascending, descending and random order across
// the sizes where a run becomes a tree, erases, look-ups and copies must leave the same members in the
// same order; and whole value trees read into both kinds of object print the same.

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "json/json_type.h"
#include "json/text_reader.h"

namespace brendosta::json {
namespace {

using Flat = ObjectMap<std::string, std::string>;
using Plain = std::map<std::string, std::string, std::less<>>;

void expect_same(const Flat& flat, const Plain& plain) {
    ASSERT_EQ(flat.size(), plain.size());
    auto a = flat.begin();
    for (const auto& [k, v] : plain) {
        ASSERT_EQ(a->first, k);
        ASSERT_EQ(a->second, v);
        ++a;
    }
    ASSERT_TRUE(a == flat.end());
    // Backwards as well.
    auto b = flat.end();
    for (auto it = plain.rbegin(); it != plain.rend(); ++it) {
        --b;
        ASSERT_EQ(b->first, it->first);
    }
}

// Keys like layer ids, so that byte order and number order differ ("1:10" before "1:9"); values long
// enough to live on the heap, so that a member moved wrongly shows under the address sanitizer.
std::string key_of(std::uint64_t i) {
    return "1:" + std::to_string(i);
}
std::string value_of(std::uint64_t i, int round) {
    return "value " + std::to_string(i) + " of round " + std::to_string(round) + " on the heap";
}

enum class Order { Ascending, Descending, Random };

TEST(ObjectMap, RandomOperationsMatchStdMap) {
    std::mt19937_64 rng(11);
    for (int round = 0; round < 240; ++round) {
        const Order order = static_cast<Order>(round % 3);
        const std::size_t n = std::uniform_int_distribution<std::size_t>(0, round % 8 == 0 ? 400 : 120)(rng);
        std::vector<std::uint64_t> ids(n);
        for (std::size_t i = 0; i < n; ++i)
            ids[i] = rng() % (n + 5);  // repeats on purpose
        std::vector<std::string> keys;
        for (auto id : ids)
            keys.push_back(key_of(id));
        if (order == Order::Ascending) std::sort(keys.begin(), keys.end());
        if (order == Order::Descending) std::sort(keys.rbegin(), keys.rend());
        Flat flat;
        Plain plain;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::string v = value_of(i, round);
            switch (rng() % 5) {
                case 0: {
                    auto [it, added] = flat.emplace(keys[i], v);
                    auto [pit, padded] = plain.emplace(keys[i], v);
                    ASSERT_EQ(added, padded);
                    ASSERT_EQ(it->second, pit->second);
                    break;
                }
                case 1:
                    flat[keys[i]] = v;
                    plain[keys[i]] = v;
                    break;
                case 2: {
                    auto [it, added] = flat.try_emplace(std::string_view(keys[i]), v);
                    ASSERT_EQ(added, plain.try_emplace(keys[i], v).second);
                    ASSERT_EQ(it->first, keys[i]);
                    break;
                }
                case 3:
                    flat.emplace_hint(flat.end(), std::piecewise_construct, std::forward_as_tuple(keys[i]),
                                      std::forward_as_tuple(v));
                    plain.emplace_hint(plain.end(), std::piecewise_construct, std::forward_as_tuple(keys[i]),
                                       std::forward_as_tuple(v));
                    break;
                default:
                    ASSERT_EQ(flat.insert({keys[i], v}).second, plain.insert({keys[i], v}).second);
                    break;
            }
            if (i % 7 == 0) expect_same(flat, plain);
        }
        expect_same(flat, plain);
        if (plain.size() > Flat::kFlatLimit && order == Order::Random) EXPECT_FALSE(flat.is_flat());
        if (order == Order::Ascending) EXPECT_TRUE(flat.is_flat());

        // Look-ups of present and absent keys.
        for (std::uint64_t id = 0; id < n + 8; ++id) {
            const std::string k = key_of(id);
            auto it = flat.find(k);
            auto pit = plain.find(k);
            ASSERT_EQ(it == flat.end(), pit == plain.end()) << k;
            if (pit != plain.end()) ASSERT_EQ(it->second, pit->second);
            ASSERT_EQ(flat.count(std::string_view(k)), plain.count(k));
            auto lo = flat.lower_bound(k);
            auto plo = plain.lower_bound(k);
            ASSERT_EQ(lo == flat.end(), plo == plain.end());
            if (plo != plain.end()) ASSERT_EQ(lo->first, plo->first);
        }

        // Copies are equal and independent; a moved-from map is empty.
        Flat copy = flat;
        EXPECT_TRUE(copy == flat);
        EXPECT_TRUE(copy.is_flat());
        Flat moved = std::move(copy);
        EXPECT_TRUE(copy.empty());
        expect_same(moved, plain);

        // Erases by key, by position and by range, anywhere.
        const std::size_t erases = plain.size() == 0 ? 0 : rng() % (plain.size() + 1);
        for (std::size_t e = 0; e < erases && !plain.empty(); ++e) {
            switch (rng() % 3) {
                case 0: {
                    const std::string k = key_of(rng() % (n + 5));
                    ASSERT_EQ(flat.erase(k), plain.erase(k));
                    break;
                }
                case 1: {
                    const auto at = static_cast<std::ptrdiff_t>(rng() % plain.size());
                    auto next = flat.erase(std::next(flat.begin(), at));
                    auto pnext = plain.erase(std::next(plain.begin(), at));
                    ASSERT_EQ(next == flat.end(), pnext == plain.end());
                    if (pnext != plain.end()) ASSERT_EQ(next->first, pnext->first);
                    break;
                }
                default: {
                    const auto from = static_cast<std::ptrdiff_t>(rng() % plain.size());
                    const auto len = static_cast<std::ptrdiff_t>(rng() % 4);
                    const auto to =
                        std::min<std::ptrdiff_t>(from + len, static_cast<std::ptrdiff_t>(plain.size()));
                    auto next = flat.erase(std::next(flat.cbegin(), from), std::next(flat.cbegin(), to));
                    auto pnext = plain.erase(std::next(plain.begin(), from), std::next(plain.begin(), to));
                    ASSERT_EQ(next == flat.end(), pnext == plain.end());
                    if (pnext != plain.end()) ASSERT_EQ(next->first, pnext->first);
                    break;
                }
            }
            expect_same(flat, plain);
        }
        expect_same(flat, plain);
        // The original is untouched by erasing from it only, the moved copy keeps the old members.
        EXPECT_EQ(moved == flat, moved.size() == flat.size());
    }
}

TEST(ObjectMap, SortedRunAssignedInOneGo) {
    std::vector<std::pair<std::string, std::string>> run;
    for (int i = 0; i < 200; ++i)
        run.emplace_back(key_of(static_cast<std::uint64_t>(i)), value_of(i, 0));
    std::sort(run.begin(), run.end());
    Flat flat;
    flat["stale"] = "gone";
    flat.assign_sorted_unique(run.begin(), run.size());
    Plain plain;
    for (int i = 0; i < 200; ++i)
        plain[key_of(static_cast<std::uint64_t>(i))] = value_of(i, 0);
    expect_same(flat, plain);
    EXPECT_TRUE(flat.is_flat());
    // An insert out of order into a run this large makes a tree, with the same members.
    flat["1:5x"] = "x";
    plain["1:5x"] = "x";
    EXPECT_FALSE(flat.is_flat());
    expect_same(flat, plain);
}

// A random value text: objects with repeated keys (the last one wins), out of order, some larger than a
// run stays; keys that differ in bytes above 0x7f.
void random_text(std::mt19937_64& rng, int depth, std::string& out) {
    const int pick = depth > 3 ? static_cast<int>(rng() % 4) : static_cast<int>(rng() % 6);
    switch (pick) {
        case 0:
            out += std::to_string(rng() % 1000);
            break;
        case 1:
            out += "-" + std::to_string(rng() % 1000) + ".5";
            break;
        case 2:
            out += rng() % 2 ? "true" : "null";
            break;
        case 3:
            out += "\"s" + std::to_string(rng() % 100) + "\"";
            break;
        case 4: {
            out += '[';
            const int n = static_cast<int>(rng() % 4);
            for (int i = 0; i < n; ++i) {
                if (i > 0) out += ',';
                random_text(rng, depth + 1, out);
            }
            out += ']';
            break;
        }
        default: {
            out += '{';
            const int n = rng() % 5 == 0 ? static_cast<int>(rng() % 90) : static_cast<int>(rng() % 6);
            static const char* const kKeys[] = {"a",        "b", "id", "1:9",     "1:10",
                                                "\xc3\xa9", "Z", "",   "children"};
            for (int i = 0; i < n; ++i) {
                if (i > 0) out += ',';
                const std::string key = rng() % 2 ? std::string(kKeys[rng() % 9]) : key_of(rng() % 60);
                out += "\"" + key + "\":";
                random_text(rng, depth + 1, out);
            }
            out += '}';
            break;
        }
    }
}

TEST(ObjectMap, TreesReadIntoBothObjectKindsPrintTheSame) {
    std::mt19937_64 rng(5);
    for (int round = 0; round < 600; ++round) {
        std::string text;
        random_text(rng, 0, text);
        const std::string plain = nlohmann::json::parse(text).dump();
        EXPECT_EQ(Json::parse(text).dump(), plain) << text;
        auto ours = json_value_from_text(text);
        ASSERT_TRUE(ours.has_value()) << text;
        EXPECT_EQ(ours->dump(), plain) << text;
        // A copy, and an object built member by member in reverse, print the same too.
        const Json copy = *ours;
        EXPECT_EQ(copy.dump(), plain);
        EXPECT_TRUE(copy == *ours);
        if (ours->is_object()) {
            Json reversed = Json::object();
            const auto& members = ours->get_ref<const Json::object_t&>();
            for (auto it = members.rbegin(); it != members.rend(); ++it)
                reversed[it->first] = it->second;
            EXPECT_EQ(reversed.dump(), plain);
        }
    }
}

}  // namespace
}  // namespace brendosta::json

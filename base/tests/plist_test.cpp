/*
 * Checks the id-keyed list PList through fixed cases and a randomized comparison. Small literal
 * lists pin down order, duplicate ids and return counts. Copies are edited next to their source to
 * show that writes stay private while untouched entries remain shared. The random test applies the
 * same edits to a list and a plain vector, then compares both in full.
 */
#include "base/plist.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace brendosta::base {
namespace {

struct Item {
    std::string id;
    int value = 0;
    // Compares value as well as id, so a replacement that kept a stale value fails the vector
    // comparison.
    bool operator==(const Item&) const = default;
};
using List = PList<Item, IdMember>;

struct Numbered {
    std::uint64_t id = 0;
    int value = 0;
    bool operator==(const Numbered&) const = default;
};

// Collects the ids in list order and keeps duplicates, so expected results can spell out repeated
// ids.
std::vector<std::string> ids(const List& l) {
    std::vector<std::string> out;
    for (const Item& i : l)
        out.push_back(i.id);
    return out;
}

TEST(PList, KeepsListOrderAndFindsTheFirstOfAnId) {
    List l = {{"b", 1}, {"a", 2}, {"b", 3}};
    l.push_back({"c", 4});
    EXPECT_EQ(ids(l), (std::vector<std::string>{"b", "a", "b", "c"}));
    EXPECT_EQ(l.find("b")->value, 1);
    EXPECT_EQ(l.find("zz"), nullptr);
    EXPECT_TRUE(l.replace_or_append({"b", 9}));  // the first "b", where it stands
    EXPECT_EQ(l.nth(0).value, 9);
    EXPECT_EQ(l.nth(2).value, 3);
    EXPECT_FALSE(l.replace_or_append({"d", 5}));
    EXPECT_EQ(ids(l).back(), "d");
    // Removes both remaining "b" entries, with values 9 and 3, and returns how many went.
    EXPECT_EQ(l.erase("b"), 2u);
    EXPECT_EQ(ids(l), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(l.erase("b"), 0u);
    l.mutate("c")->value = 40;
    EXPECT_EQ(l.find("c")->value, 40);
}

TEST(PList, CopiesShareEntriesAndWritesStayPrivate) {
    List a;
    for (int i = 0; i < 1000; ++i)
        a.push_back({"id" + std::to_string(i), i});
    List b = a;
    EXPECT_TRUE(b.same_as(a));
    b.mutate("id500")->value = -1;
    b.erase("id3");
    b.push_back({"new", 1});
    EXPECT_EQ(a.find("id500")->value, 500);
    EXPECT_NE(a.find("id3"), nullptr);
    EXPECT_EQ(a.find("new"), nullptr);
    // One entry erased and one appended: 1000 - 1 + 1 = 1000.
    EXPECT_EQ(b.size(), 1000u);
    EXPECT_FALSE(a == b);
    b.mutate("id500")->value = 500;
    b.erase("new");
    EXPECT_NE(ids(a), ids(b));  // "id3" is gone from b
}

// Against a plain vector under random appends, replacements, removals and lookups.
TEST(PList, AgreesWithAVectorOnRandomEdits) {
    // The fixed seed repeats the same edits on every run, so a failing step can be reproduced.
    std::mt19937 rng(5);
    List l;
    std::vector<Item> v;
    for (int step = 0; step < 4000; ++step) {
        // Just 60 ids over 4000 steps make duplicates and repeat hits common.
        const std::string id = "k" + std::to_string(rng() % 60);
        switch (rng() % 4) {
            case 0:
                l.push_back({id, step});
                v.push_back({id, step});
                break;
            case 1: {
                l.replace_or_append({id, step});
                auto it = std::find_if(v.begin(), v.end(), [&](const Item& i) { return i.id == id; });
                if (it != v.end()) {
                    *it = {id, step};
                } else {
                    v.push_back({id, step});
                }
                break;
            }
            case 2: {
                const std::size_t n = l.erase(id);
                // Taken before the vector shrinks, so the difference below is the number of
                // entries removed.
                const auto before = v.size();
                std::erase_if(v, [&](const Item& i) { return i.id == id; });
                ASSERT_EQ(n, before - v.size());
                break;
            }
            default: {
                auto it = std::find_if(v.begin(), v.end(), [&](const Item& i) { return i.id == id; });
                const Item* found = l.find(id);
                // Both sides must agree on absence first; otherwise the dereference of it below
                // could hit the end iterator.
                ASSERT_EQ(found == nullptr, it == v.end());
                if (found != nullptr) {
                    ASSERT_EQ(*found, *it);
                }
            }
        }
    }
    EXPECT_EQ(l.to_vector(), v);
}

TEST(PList, NumericIdsAndUpdates) {
    // The middle id needs more than 32 bits: cut to its low half it would be 1.
    PList<Numbered, IdMember> l = {{7, 1}, {(std::uint64_t{3} << 32) | 1, 2}, {7, 3}};
    EXPECT_EQ(l.find(7)->value, 1);
    // The callback edits in place and returns whether it changed the entry; here 1 and 3 become 10
    // and 30.
    l.update_each([](Numbered& n) {
        if (n.id != 7) return false;
        n.value *= 10;
        return true;
    });
    EXPECT_EQ(l.nth(0).value, 10);
    EXPECT_EQ(l.nth(1).value, 2);
    EXPECT_EQ(l.nth(2).value, 30);
    // The predicate names what stays, so the entry with value 2 is the one removed.
    EXPECT_EQ(l.erase_unless([](const Numbered& n) { return n.value != 2; }), 1u);
    EXPECT_EQ(l.size(), 2u);
    EXPECT_EQ(l.find((std::uint64_t{3} << 32) | 1), nullptr);
}

TEST(PList, UpdateWhereReplacesOnlyWhatItReturns) {
    const PList<Numbered, IdMember> before = {{1, 1}, {2, 2}, {3, 3}};
    PList<Numbered, IdMember> after = before;
    // An empty optional leaves the entry as it is; a returned value takes its place.
    after.update_where([](const Numbered& n) -> std::optional<Numbered> {
        if (n.id != 2) return std::nullopt;
        return Numbered{n.id, 20};
    });
    EXPECT_EQ(after.nth(1).value, 20);
    EXPECT_EQ(before.nth(1).value, 2);
    // Entries left alone are still the ones the earlier list holds, not copies.
    EXPECT_EQ(&after.nth(0), &before.nth(0));
    EXPECT_EQ(&after.nth(2), &before.nth(2));
    EXPECT_EQ(after.find(2)->value, 20);
}

}  // namespace
}  // namespace brendosta::base

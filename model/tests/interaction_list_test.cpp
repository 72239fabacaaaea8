/*
 * Checks a list of interactions whose copies share storage until one is written, and which
 * remembers hashes and prefix answers between calls. Writes go through push_back, clear,
 * assignment or `edit`, and after each the list must answer from its new values while other copies
 * keep theirs. The tests ask the same question more than once, since a later answer may come from
 * what an earlier one kept. Hand-picked cases come first, then a random run against plain value
 * comparison, then readers on several threads.
 */
#include "model/interaction_list.h"

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace brendosta::model {
namespace {

// Interactions built here differ only in their destination, so equal destinations give equal
// values and a new number is enough to make a different one.
Interaction navigate_to(NodeId dest) {
    return Interaction{{}, {Action{Navigate{dest, false}}}};
}

// Replaces one item through `edit`, so the list can part from its copies and drop what it kept.
// The index is not checked and must be below the size.
void set_at(InteractionList& list, std::size_t i, Interaction interaction) {
    list.edit([&](std::vector<Interaction>& items) { items[i] = std::move(interaction); });
}

// The hash a list that never kept anything gives.
std::uint32_t fresh_hash(const Interaction& i) {
    return InteractionList{std::vector<Interaction>{i}}.hash_at(0);
}

TEST(InteractionList, CopiesShareUntilOneWrites) {
    InteractionList a = {navigate_to(1)};
    InteractionList b = a;
    EXPECT_TRUE(b.same_as(a));
    b.push_back(navigate_to(2));
    EXPECT_FALSE(b.same_as(a));
    EXPECT_EQ(a, (std::vector{navigate_to(1)}));
    EXPECT_EQ(b, (std::vector{navigate_to(1), navigate_to(2)}));
    // `c` shares with `b` again, so the write that follows must give `c` its own items first.
    InteractionList c = b;
    set_at(c, 0, navigate_to(3));
    EXPECT_EQ(b[0], navigate_to(1)) << "the write went to a copy";
    c.edit([](std::vector<Interaction>& items) { items.pop_back(); });
    EXPECT_EQ(c.size(), 1u);
    c.edit([](std::vector<Interaction>& items) { items.clear(); });
    EXPECT_TRUE(c.empty());
    // A list emptied item by item equals one that never held anything.
    EXPECT_EQ(c, InteractionList{});
    b.clear();
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(a.size(), 1u);
}

// The standard library in general promises only a valid, unspecified state after a move. This list
// promises more: it is empty, can be iterated, and can be filled again.
TEST(InteractionList, MovedFromIsEmpty) {
    InteractionList a = {navigate_to(1), navigate_to(2)};
    InteractionList b = std::move(a);
    EXPECT_EQ(b.size(), 2u);
    EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): what a moved-from list answers
    EXPECT_EQ(a.begin(), a.end());
    InteractionList c;
    c = std::move(b);
    EXPECT_EQ(c.size(), 2u);
    EXPECT_EQ(b.size(), 0u);  // NOLINT(bugprone-use-after-move)
    a.push_back(navigate_to(3));
    EXPECT_EQ(a, (std::vector{navigate_to(3)}));
}

// The answer is a function and not a stored bool, so the loop can ask the same question twice.
struct StartsWithCase {
    const char* name;
    std::function<bool()> answer;
    bool expected;
};

TEST(InteractionList, StartsWith) {
    // The cases capture these lists by reference, so both must live as long as the table.
    const InteractionList one = {navigate_to(1)};
    const InteractionList two = {navigate_to(1), navigate_to(2)};
    const std::vector<StartsWithCase> cases = {
        {"empty prefix", [&] { return one.starts_with({}); }, true},
        {"empty list, empty prefix", [&] { return InteractionList{}.starts_with({}); }, true},
        {"empty list", [&] { return InteractionList{}.starts_with(one); }, false},
        {"shared", [&] { return one.starts_with(InteractionList(one)); }, true},
        {"equal values, not shared",
         [&] {
             // The braces build a separate list on each call, so sharing cannot give the answer
             // and the values must be compared.
             return two.starts_with({navigate_to(1), navigate_to(2)});
         },
         true},
        {"shorter", [&] { return two.starts_with(one); }, true},
        {"longer prefix", [&] { return one.starts_with(two); }, false},
        {"other first", [&] { return two.starts_with({navigate_to(2)}); }, false},
        {"other second",
         [&] {
             return two.starts_with({navigate_to(1), navigate_to(3)});
         },
         false},
    };
    for (const StartsWithCase& c : cases) {
        EXPECT_EQ(c.answer(), c.expected) << c.name;
        EXPECT_EQ(c.answer(), c.expected) << c.name << ", asked again";
    }
}

// What a list keeps must not outlive a write: to the prefix it was found to start with, or to itself,
// in place (the only holder) or through a copy.
TEST(InteractionList, KeptReadingsFollowWrites) {
    InteractionList main = {navigate_to(1)};
    InteractionList list = {navigate_to(1), navigate_to(2)};
    // This first question matters: it gives the list an answer to keep, which the write to `main`
    // on the next step must make invalid.
    ASSERT_TRUE(list.starts_with(main));
    set_at(main, 0, navigate_to(5));  // in place: main is its list's only holder
    EXPECT_FALSE(list.starts_with(main));
    set_at(main, 0, navigate_to(1));
    EXPECT_TRUE(list.starts_with(main));
    // The copy shares with `main` until it is written, so `main` must still be a prefix afterwards
    // and the copy must not be.
    InteractionList copy = main;
    set_at(copy, 0, navigate_to(6));
    EXPECT_TRUE(list.starts_with(main));
    EXPECT_FALSE(list.starts_with(copy));

    // Hashes kept for the first six interactions and counted for the rest, each dropped by a write.
    std::vector<Interaction> many;
    for (NodeId i = 0; i < InteractionList::kKeptHashes + 2; ++i)
        many.push_back(navigate_to(10 + i));
    InteractionList long_list = many;
    // Each hash is asked for before the writes, so there is something kept that a write could
    // leave stale.
    for (std::size_t i = 0; i < many.size(); ++i)
        ASSERT_EQ(long_list.hash_at(i), fresh_hash(many[i])) << i;
    for (std::size_t i = 0; i < many.size(); ++i) {
        set_at(long_list, i, navigate_to(100 + i));
        EXPECT_EQ(long_list.hash_at(i), fresh_hash(navigate_to(100 + i))) << i;
        ASSERT_TRUE(long_list.starts_with(InteractionList(long_list)));
    }
}

TEST(InteractionList, EqualInteractionsHashAlike) {
    Interaction a = navigate_to(1);
    a.transition = MoveIn{Direction::top};
    a.trigger = KeyPress{"Ctrl+K"};
    Interaction b = a;
    EXPECT_EQ(fresh_hash(a), fresh_hash(b));
    b.actions.push_back(Action{OpenUrl{"https://example.org"}});
    Interaction c = b;
    EXPECT_EQ(fresh_hash(b), fresh_hash(c));
    // The extra action must change the full hash, compared here before it is cut to 32 bits.
    EXPECT_NE(interaction_hash(a), interaction_hash(b));
}

// Lists copied from each other, written in place and through copies, grown and cut at random: each
// `starts_with` and `hash_at`, asked twice (the second time from what the first kept), equals comparing
// and hashing the values.
TEST(InteractionList, KeptAnswersEqualReadingValues) {
    // The 32 bits `hash_at` answers, from the interaction itself.
    auto value_hash = [](const Interaction& interaction) {
        const std::uint64_t h = interaction_hash(interaction);
        // Folds the high half into the low half and replaces 0 with 1, so 0 is never an answer. A
        // hash with 2 in the high half and 1 in the low gives 3; with 5 in both halves the fold
        // gives 0 and the answer is 1.
        const auto folded = static_cast<std::uint32_t>(h ^ (h >> 32));
        return folded != 0 ? folded : 1u;
    };
    std::mt19937 rng(57);
    // Returns an index from 0 to n - 1. `n` must be at least 1, since 0 - 1 would wrap to the
    // largest size; the callers check for an empty list or add 1.
    auto pick = [&rng](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    std::vector<InteractionList> lists(8);
    int checked_true = 0;
    for (int round = 0; round < 3000; ++round) {
        InteractionList& list = lists[pick(lists.size())];
        // This may be the same list as the one being changed, so self-assignment is exercised too.
        const InteractionList& other = lists[pick(lists.size())];
        switch (pick(6)) {
            case 0:
                list = other;
                break;
            case 1:
                // With only three destinations, lists built apart often hold equal values.
                list.push_back(navigate_to(pick(3)));
                break;
            case 2:
                if (!list.empty()) set_at(list, pick(list.size()), navigate_to(pick(3)));
                break;
            case 3:
                if (!list.empty()) list.edit([](std::vector<Interaction>& items) { items.pop_back(); });
                break;
            case 4:
                // Copies a random prefix, from nothing to the whole, into new storage: equal
                // values without sharing. The vector is complete before the assignment, so it also
                // works when both are the same list.
                list = std::vector<Interaction>(other.begin(), other.begin() + pick(other.size() + 1));
                break;
            default:
                // Clearing happens in about one round in 24, which leaves the lists time to grow.
                if (pick(4) == 0) list.clear();
                break;
        }
        for (int ask = 0; ask < 2; ++ask) {
            for (const InteractionList& a : lists)
                for (const InteractionList& b : lists) {
                    // The size is checked first because std::equal reads as many items from `a` as
                    // `b` has.
                    const bool expected = a.size() >= b.size() && std::equal(b.begin(), b.end(), a.begin());
                    ASSERT_EQ(a.starts_with(b), expected) << "round " << round;
                    checked_true += expected ? 1 : 0;
                }
            for (const InteractionList& a : lists)
                for (std::size_t i = 0; i < a.size(); ++i)
                    ASSERT_EQ(a.hash_at(i), value_hash(a[i])) << "round " << round;
        }
    }
    // The run makes 3000 x 2 x 64 = 384,000 comparisons. Requiring many true ones keeps it from
    // passing on mismatches alone.
    EXPECT_GT(checked_true, 10000);
}

// Readers on other threads fill the kept hashes and prefix of one shared list at once.
TEST(InteractionList, ReadersOnThreadsAgree) {
    const InteractionList main = {navigate_to(1)};
    const InteractionList list = {navigate_to(1), navigate_to(2), navigate_to(3)};
    const std::uint32_t expected = fresh_hash(navigate_to(3));
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, and the vector is not resized, so the counters need no
    // lock.
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // The thread's own copy still shares with `list`, so the four threads fill the same
            // kept answers.
            const InteractionList mine = list;
            for (int round = 0; round < 1000; ++round)
                good[t] += mine.starts_with(main) && mine.hash_at(2) == expected ? 1 : 0;
        });
    // The counters may be read only after all threads have been joined.
    for (std::thread& t : threads)
        t.join();
    for (int g : good)
        EXPECT_EQ(g, 1000);
}

}  // namespace
}  // namespace brendosta::model

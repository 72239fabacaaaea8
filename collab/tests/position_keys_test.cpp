/*
 * Checks the text keys that order siblings. A key is compared as plain bytes and starts with a
 * letter that sets how many digits its whole-number part has; further digits are a fraction, so a
 * new key can be made between two others without touching them. Single keys and runs of keys are
 * made from optional bounds, where a missing bound means open on that side. The last test turns
 * keys back into a place among siblings, with node ids settling ties.
 */
#include "collab/position_keys.h"

#include <gtest/gtest.h>

#include "model/tests/tree_fixture.h"

namespace brendosta::collab {
namespace {

using Opt = std::optional<std::string_view>;

std::string between(Opt a, Opt b) {
    auto k = key_between(a, b);
    return k ? *k : "error: " + k.error().message();
}

TEST(PositionKeys, KeyBetweenTable) {
    // Rows own their strings because some are built by concatenation; a view of such a temporary
    // would dangle by the time the loop reads it.
    struct Row {
        std::optional<std::string> a, b;
        std::string want;
    };
    // This key is refused as a bound by itself, yet is accepted once a fraction digit such as V
    // follows it.
    const std::string smallest = "A" + std::string(26, '0');
    // Digits run 0-9, A-Z, a-z, so V is 31 and G is 16. Between a0 and a1 the middle of 62 gives
    // V; between a0 and a0V half of 31 rounds up to G. After az the whole part grows a digit and
    // becomes b00. A fraction may not end in 0, which rules out a00.
    const Row rows[] = {
        {{}, {}, "a0"},
        {{}, "a0", "Zz"},
        {"a0", "a1", "a0V"},
        {"a0", {}, "a1"},
        {"az", {}, "b00"},
        {"Zz", {}, "a0"},
        {{}, "b00", "az"},
        {"a0", "a0V", "a0G"},
        {"a1", "a0", "error: position keys out of order"},
        {"a0", "a0", "error: position keys out of order"},
        {{}, "A00000000000000000000000001", "A00000000000000000000000000z"},
        {"a", {}, "error: invalid position key a"},
        {"a00", {}, "error: invalid position key a00"},
        {"!x", {}, "error: invalid position key !x"},
        {"a\xc3\xa9", {}, "error: invalid position key a\xc3\xa9"},
        {smallest, {}, "error: invalid position key " + smallest},
        {"A00000000000000000000000000V", {}, "A00000000000000000000000001"},
        {"z" + std::string(26, 'z'), {}, "z" + std::string(26, 'z') + "V"},
    };
    for (const Row& r : rows) {
        const Opt a = r.a ? Opt(*r.a) : Opt();
        const Opt b = r.b ? Opt(*r.b) : Opt();
        EXPECT_EQ(between(a, b), r.want) << r.a.value_or("-") << " .. " << r.b.value_or("-");
    }
}

TEST(PositionKeys, LongKeysAreShownByTheirFirst40Characters) {
    // 129 characters, one over the limit; the check below with 126 ones is exactly 128 and passes.
    // The filler is 1 because a trailing 0 would be refused for another reason.
    const std::string long_key = "a0" + std::string(127, '1');
    const auto r = validate_position_key(long_key);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "invalid position key " + long_key.substr(0, 40));
    EXPECT_TRUE(validate_position_key("a0" + std::string(126, '1')));
}

TEST(PositionKeys, KeysBetweenMakeOrderedRuns) {
    auto three = keys_between({}, {}, 3);
    ASSERT_TRUE(three);
    EXPECT_EQ(*three, (std::vector<PositionKey>{"a0", "a1", "a2"}));
    auto run = keys_between({}, {}, 63);
    ASSERT_TRUE(run);
    // a0 to az are 62 keys, so the 63rd is the first with a longer whole part.
    EXPECT_EQ(run->back(), "b00");
    auto before = keys_between({}, "a0", 2);
    ASSERT_TRUE(before);
    // Keys made below an upper bound still come out ascending, with the nearest to the bound last.
    EXPECT_EQ(*before, (std::vector<PositionKey>{"Zy", "Zz"}));
    // Between two bounds: every key strictly inside and ascending.
    auto inside = keys_between("a0", "a1", 100);
    ASSERT_TRUE(inside);
    ASSERT_EQ(inside->size(), 100u);
    std::string last = "a0";
    for (const PositionKey& k : *inside) {
        EXPECT_TRUE(validate_position_key(k)) << k;
        EXPECT_LT(last, k);
        last = k;
    }
    EXPECT_LT(last, "a1");
    EXPECT_TRUE(keys_between("a1", "a0", 0));  // nothing asked, nothing checked
    EXPECT_EQ(keys_between("a1", "a0", 1).error().message(), "position keys out of order");
}

TEST(PositionKeys, RepeatedInsertsAtOneGapGrowThenRunOut) {
    // Always inserting right after "a0" halves the gap each time: keys grow until no key fits or
    // they stop being valid bounds.
    PositionKey upper = "a1";
    std::size_t made = 0;
    while (true) {
        auto k = key_between("a0", std::string_view(upper));
        if (!k) {
            EXPECT_TRUE(k.error().kind == PositionKeyError::Kind::invalid_key ||
                        k.error().kind == PositionKeyError::Kind::no_key_fits);
            break;
        }
        ASSERT_LT(std::string("a0"), *k);
        ASSERT_LT(*k, upper);
        // The new key becomes the upper bound, so the gap closes towards a0.
        upper = *k;
        // Guards against an endless loop. Halving gives about six keys per digit (31, 16, 8, 4, 2,
        // 1), so the 126 digits that fit after a0 allow roughly 750 rounds.
        ASSERT_LT(++made, 2000u);
    }
    EXPECT_GT(upper.size(), 100u);
}

// Next to the longest key a peer may send, key_between made 129 characters, which keys_between and
// every peer then refused as "invalid position key".
TEST(PositionKeys, NothingPastTheLengthLimitIsEverMade) {
    const std::string top(128, 'z');
    const std::string bottom = "A" + std::string(126, '0') + "1";
    ASSERT_TRUE(validate_position_key(top));
    ASSERT_TRUE(validate_position_key(bottom));
    // Both bounds already have 128 characters, and a key beyond either would need one more.
    EXPECT_EQ(between(top, std::nullopt), "error: no position key fits");
    EXPECT_EQ(between(std::nullopt, bottom), "error: no position key fits");
    for (auto [a, b] : {std::pair<Opt, Opt>{top, std::nullopt}, {std::nullopt, bottom}}) {
        auto many = keys_between(a, b, 2);
        ASSERT_FALSE(many);
        EXPECT_EQ(many.error().kind, PositionKeyError::Kind::no_key_fits);
    }
    // Where a key fits, it is made as before, however long the bound.
    const std::string below_top = std::string(127, 'z') + "y";
    // The last digits, y and z, are neighbours, so only a 129th character could separate them. In
    // the next check the lower bound has 28 characters, and raising its y to z gives a key that is
    // a prefix of top and so sorts before it.
    EXPECT_EQ(between(below_top, top), "error: no position key fits");
    EXPECT_EQ(between(std::string(27, 'z') + "y", top), std::string(28, 'z'));
}

TEST(PositionKeys, AssignedKeysAndSiblingOrder) {
    model::PageFixture f;
    const NodeId a = f.add(f.page, model::Rectangle{}, 0, 0, 1, 1);
    const NodeId b = f.add(f.page, model::Rectangle{}, 0, 0, 1, 1);
    const NodeId c = f.add(f.page, model::Rectangle{}, 0, 0, 1, 1);
    const KeyedDocument keyed = assign_position_keys(f.doc);
    // Each list of siblings is numbered from a0 on its own, so a page and its first child can
    // share a key.
    EXPECT_EQ(*keyed.key_of(f.page), "a0");
    EXPECT_EQ(*keyed.key_of(a), "a0");
    EXPECT_EQ(*keyed.key_of(c), "a2");
    const std::vector<NodeId> kids = {a, b, c};
    // The result is the number of other siblings that sort before the given key and id, not a
    // search through kids in the order passed: below, c stands last in kids but counts as first
    // once it has no key.
    EXPECT_EQ(sibling_index_for_key(keyed, kids, 99, "a1"), 2u);  // after a, and after b on its smaller id
    EXPECT_EQ(sibling_index_for_key(keyed, kids, 1, "a1"), 1u);   // a smaller id goes before b
    EXPECT_EQ(sibling_index_for_key(keyed, kids, b, "a3"), 2u);   // itself not counted
    KeyedDocument without = keyed;
    without.keys.erase(c);
    EXPECT_EQ(sibling_index_for_key(without, kids, 99, "a0"), 2u);  // keyless c first, then a on its id
    EXPECT_EQ(sibling_index_for_key(without, kids, 1, "a0"), 1u);
}

}  // namespace
}  // namespace brendosta::collab

// The table a layer's stack is searched through gives the very entries a scan of the stack finds.

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/json/import_support.h"

namespace brendosta::model::json {
namespace {

// Names that share lengths, first, middle and last letters, so the table's probing is exercised.
const std::vector<std::string> kNames = [] {
    std::vector<std::string> out{"", "a", "b", "ab", "ba", "aab", "abb", "size", "sizf", "type", "name"};
    for (int i = 0; i < 60; ++i)
        out.push_back("field" + std::to_string(i % 10) + "x" + std::to_string(i / 10));
    return out;
}();

KiwiValue random_record(std::mt19937& rng, std::size_t entries) {
    if (rng() % 8 == 0) return KiwiValue{std::uint64_t{7}};  // not an object: passed over
    KiwiObject o;
    for (std::size_t i = 0; i < entries; ++i)
        o.push_back({kNames[rng() % kNames.size()], KiwiValue{static_cast<std::uint64_t>(rng())}});
    return KiwiValue{std::move(o)};
}

TEST(StackFieldIndex, AnswersAsTheScanDoes) {
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        std::vector<KiwiValue> records;
        const std::size_t count = 1 + rng() % 4;
        for (std::size_t i = 0; i < count; ++i)
            records.push_back(random_record(rng, rng() % 70));
        LayerStack stack;
        for (const KiwiValue& r : records)
            stack.push_back(rng() % 10 == 0 ? nullptr : &r);
        std::vector<const KiwiValue*> scanned;
        for (const std::string& n : kNames)
            scanned.push_back(stack_field(stack, n));
        scanned.push_back(stack_field(stack, "missing"));

        const StackFieldIndex index(stack);
        std::vector<const KiwiValue*> indexed;
        for (const std::string& n : kNames)
            indexed.push_back(stack_field(stack, n));
        indexed.push_back(stack_field(stack, "missing"));
        EXPECT_EQ(indexed, scanned) << round;
    }
}

// A record's entry by name is its first entry of that text: names of one length sharing their last or
// first letters, the empty name, repeated names and names no record holds.
TEST(KiwiField, FindsTheFirstEntryOfTheText) {
    std::mt19937 rng(63);
    std::vector<std::string> asked = kNames;
    for (const char* n : {"missing", "fielda", "field0x", "ield0x1", "field0x1 ", "c", "bb"})
        asked.push_back(n);
    for (int round = 0; round < 300; ++round) {
        const KiwiValue record = random_record(rng, rng() % 40);
        for (const std::string& n : asked) {
            const KiwiValue* expected = nullptr;
            if (const auto* o = std::get_if<KiwiObject>(&record.v))
                for (const KiwiField& f : *o)
                    if (f.name.text() == n) {
                        expected = &f.value;
                        break;
                    }
            ASSERT_EQ(kiwi_field(record, n), expected) << round << " " << n;
        }
    }
}

// Another stack is never answered from a table made for the first; a nested table ends and the
// outer one serves again.
TEST(StackFieldIndex, ServesOnlyItsOwnStack) {
    KiwiObject wide, other;
    for (int i = 0; i < 40; ++i) {
        wide.push_back({"k" + std::to_string(i), KiwiValue{std::uint64_t(i)}});
        other.push_back({"k" + std::to_string(i), KiwiValue{std::uint64_t(100 + i)}});
    }
    const KiwiValue a{wide}, b{other};
    const LayerStack outer{&a}, inner{&b}, both{&a, &b};
    const StackFieldIndex outer_index(outer);
    EXPECT_EQ(stack_field(outer, "k3"), kiwi_field(a, "k3"));
    EXPECT_EQ(stack_field(inner, "k3"), kiwi_field(b, "k3"));
    EXPECT_EQ(stack_field(both, "k3"), kiwi_field(b, "k3"));  // the last record first
    {
        const StackFieldIndex inner_index(inner);
        EXPECT_EQ(stack_field(inner, "k5"), kiwi_field(b, "k5"));
        EXPECT_EQ(stack_field(outer, "k5"), kiwi_field(a, "k5"));
    }
    EXPECT_EQ(stack_field(outer, "k39"), kiwi_field(a, "k39"));
    EXPECT_EQ(stack_field(outer, "k40"), nullptr);
}

}  // namespace
}  // namespace brendosta::model::json

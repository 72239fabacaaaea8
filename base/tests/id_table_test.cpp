#include "base/id_table.h"

#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace brendosta::base {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Random inserts and look-ups against std::map, in the shapes both users give the table: ids dense
// and sparse, ids colliding in their slots, the id that marks free slots, repeats (which keep the first
// value). Values that own memory check that growing moves them whole.
TEST(IdTable, AnswersAsAnOrderedMapDoes) {
    struct Shape {
        std::size_t first_size;
        unsigned fill_quarters;
        unsigned growth;
    };
    std::mt19937_64 rng(68);
    for (const Shape& shape : {Shape{256, 2, 4}, Shape{64, 1, 2}, Shape{1, 3, 2}}) {
        for (int round = 0; round < 20; ++round) {
            IdTable<std::string> table(shape.first_size, shape.fill_quarters, shape.growth);
            std::map<std::uint64_t, std::string> plain;
            const std::uint64_t span = round % 3 == 0 ? 64 : round % 3 == 1 ? 5000 : kMax;
            auto draw = [&] {
                const std::uint64_t r = rng();
                if (r % 17 == 0) return kMax;
                // Multiples of a large power of two collide in their slots.
                if (r % 5 == 0) return (r % 64) << 40;
                return span == kMax ? r : r % span;
            };
            const int steps = 1 + static_cast<int>(rng() % 3000);
            for (int step = 0; step < steps; ++step) {
                const std::uint64_t id = draw();
                if (rng() % 3 != 0) {
                    const std::string value = "value " + std::to_string(step) + std::string(step % 40, 'x');
                    const std::string& kept = table.insert(id, value);
                    const std::string& first = plain.emplace(id, value).first->second;
                    ASSERT_EQ(kept, first) << id;
                } else {
                    const std::string* got = table.find(id);
                    auto it = plain.find(id);
                    ASSERT_EQ(got != nullptr, it != plain.end()) << id;
                    if (got != nullptr) {
                        ASSERT_EQ(*got, it->second) << id;
                    }
                }
            }
            for (const auto& [id, value] : plain) {
                const std::string* got = std::as_const(table).find(id);
                ASSERT_NE(got, nullptr) << id;
                EXPECT_EQ(*got, value) << id;
            }
        }
    }
}

// A value found can be written in place and is found so afterwards.
TEST(IdTable, FoundValuesAreWritable) {
    IdTable<int> table(4, 2, 2);
    EXPECT_EQ(table.find(7), nullptr);
    EXPECT_EQ(table.find(kMax), nullptr);
    table.insert(7, 1);
    table.insert(kMax, 2);
    *table.find(7) += 10;
    *table.find(kMax) += 20;
    for (std::uint64_t id = 100; id < 200; ++id)
        table.insert(id, static_cast<int>(id));
    EXPECT_EQ(*table.find(7), 11);
    EXPECT_EQ(*table.find(kMax), 22);
    EXPECT_EQ(*table.find(150), 150);
    EXPECT_EQ(table.find(99), nullptr);
}

}  // namespace
}  // namespace brendosta::base

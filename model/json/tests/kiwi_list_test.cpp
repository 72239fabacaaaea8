// The one-pointer lists and texts of decoded kiwi values: edits give what a vector gives, and each
// list or text grows in the memory it was made with while a copy goes to the heap.

#include <memory_resource>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/json/kiwi_value.h"

namespace brendosta::model::json {
namespace {

// Counts what it hands out and takes back, from the heap.
struct CountingResource final : std::pmr::memory_resource {
    std::size_t allocations = 0, live_bytes = 0;
    void* do_allocate(std::size_t bytes, std::size_t align) override {
        ++allocations;
        live_bytes += bytes;
        return std::pmr::new_delete_resource()->allocate(bytes, align);
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t align) override {
        live_bytes -= bytes;
        std::pmr::new_delete_resource()->deallocate(p, bytes, align);
    }
    bool do_is_equal(const std::pmr::memory_resource& o) const noexcept override { return this == &o; }
};

std::vector<std::string> items(const KiwiList<std::string>& list) {
    return {list.begin(), list.end()};
}

TEST(KiwiList, EditsGiveWhatAVectorGives) {
    std::mt19937 random(7);
    KiwiList<std::string> list;
    std::vector<std::string> vector;
    // Texts past the short-string room, so a lost or doubled item shows under the sanitisers.
    auto text = [&] { return "an item longer than a short string " + std::to_string(random() % 1000); };
    for (int step = 0; step < 3000; ++step) {
        const auto at = vector.empty() ? 0 : random() % (vector.size() + 1);
        switch (random() % 8) {
            case 0:
            case 1: {
                const std::string t = text();
                list.push_back(t);
                vector.push_back(t);
                break;
            }
            case 2:  // an item of the list itself, when the list is full or not
                if (!vector.empty()) {
                    list.push_back(list[at % vector.size()]);
                    vector.push_back(vector[at % vector.size()]);
                }
                break;
            case 3: {
                const std::string t = text();
                list.insert(list.begin() + at, t);
                vector.insert(vector.begin() + static_cast<std::ptrdiff_t>(at), t);
                break;
            }
            case 4: {
                const auto n = std::min<std::size_t>(random() % 4, vector.size() - at);
                list.erase(list.begin() + at, list.begin() + at + n);
                vector.erase(vector.begin() + static_cast<std::ptrdiff_t>(at),
                             vector.begin() + static_cast<std::ptrdiff_t>(at + n));
                break;
            }
            case 5: {
                const std::vector<std::string> more = {text(), text()};
                list.insert(list.begin() + at, more.begin(), more.end());
                vector.insert(vector.begin() + static_cast<std::ptrdiff_t>(at), more.begin(), more.end());
                break;
            }
            case 6: {
                const std::size_t n = random() % 40;
                list.resize(n, "filled");
                vector.resize(n, "filled");
                break;
            }
            case 7: {
                KiwiList<std::string> copy = list;
                list = std::move(copy);
                break;
            }
        }
        ASSERT_EQ(items(list), vector) << "step " << step;
    }
    list.clear();
    EXPECT_TRUE(list.empty());
}

TEST(KiwiList, GrowsInItsOwnMemoryAndACopyGoesToTheHeap) {
    CountingResource arena;
    {
        KiwiObject object(&arena);
        for (int i = 0; i < 100; ++i)
            object.push_back(KiwiField{"n", KiwiValue{{std::uint64_t(i)}}});
        EXPECT_EQ(object.get_allocator().resource(), &arena);
        EXPECT_GT(arena.allocations, 1u);  // it grew there
        KiwiValue value{{KiwiStr{KiwiText("a text held in the arena's memory", &arena)}}};
        const std::size_t before = arena.allocations;
        const KiwiObject copy = object;
        const KiwiValue text_copy = value;
        EXPECT_EQ(arena.allocations, before);
        EXPECT_EQ(copy.get_allocator().resource(), std::pmr::get_default_resource());
        EXPECT_EQ(copy, object);
        EXPECT_EQ(text_copy, value);
        const KiwiObject moved = std::move(object);
        EXPECT_EQ(moved.get_allocator().resource(), &arena);
        EXPECT_EQ(arena.allocations, before);
        EXPECT_TRUE(object.empty());  // NOLINT: a moved-from list is empty
    }
    EXPECT_EQ(arena.live_bytes, 0u);
}

}  // namespace
}  // namespace brendosta::model::json

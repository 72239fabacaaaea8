// Documents shared across threads: copy-on-write writes after a worker let go, and hit-index readers on
// one snapshot. These run in the ThreadSanitizer build too (`make tsan`).

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "model/document.h"
#include "model/hit_index.h"
#include "model/hit_test.h"
#include "model/tests/tree_fixture.h"

namespace brendosta::model {
namespace {

// The owner learns that the worker is done only through a relaxed flag: any ordering the write in place
// relies on must come from the sole-owner check itself.
void wait_relaxed(const std::atomic<bool>& flag) {
    while (!flag.load(std::memory_order_relaxed))
        std::this_thread::yield();
}

TEST(Threads, CowWritesAfterAWorkerDropsItsCopy) {
    for (int round = 0; round < 50; ++round) {
        Cow<std::vector<int>> owner(std::vector<int>(64, 1));
        Cow<std::vector<int>> copy = owner;
        std::atomic<bool> dropped{false};
        std::size_t seen = 0;
        std::thread worker([&, mine = std::move(copy)]() mutable {
            for (int v : mine.get())
                seen += static_cast<std::size_t>(v);
            mine = std::vector<int>();  // lets go of the shared value
            dropped.store(true, std::memory_order_relaxed);
        });
        wait_relaxed(dropped);
        owner.mut().assign(64, 2);
        worker.join();
        EXPECT_EQ(seen, 64u) << "the worker read the value from before the write";
        EXPECT_EQ(owner.get(), std::vector<int>(64, 2));
    }
}

TEST(Threads, LibrariesWrittenAfterAWorkerDropsItsSnapshot) {
    for (int round = 0; round < 50; ++round) {
        Document doc = new_document("d");
        libraries_mut(doc).enabled.resize(8);
        auto snapshot = std::make_shared<const Document>(doc);
        std::atomic<bool> dropped{false};
        std::size_t seen = 0;
        std::thread worker([&, mine = std::move(snapshot)]() mutable {
            seen = mine->libraries->enabled.size();
            mine.reset();
            dropped.store(true, std::memory_order_relaxed);
        });
        wait_relaxed(dropped);
        libraries_mut(doc).enabled.clear();
        worker.join();
        EXPECT_EQ(seen, 8u);
        EXPECT_TRUE(doc.libraries->enabled.empty());
    }
}

TEST(Threads, HitIndexReadersShareOneSnapshot) {
    PageFixture f;
    std::vector<NodeId> layers;
    for (int i = 0; i < 200; ++i)
        layers.push_back(f.add(f.page, Rectangle{}, (i % 20) * 50.0, (i / 20) * 50.0, 40, 40));
    const auto snapshot = std::make_shared<const Document>(f.doc);
    // Every reader may be the first to build the index: the snapshot computes it once for all.
    std::vector<std::thread> readers;
    std::atomic<int> wrong{0};
    std::atomic<const HitIndex*> first{nullptr};
    for (int t = 0; t < 6; ++t) {
        readers.emplace_back([&, t] {
            const auto index = hit_index(*snapshot);
            const HitIndex* expected = nullptr;
            if (!first.compare_exchange_strong(expected, index.get()) && expected != index.get())
                wrong.fetch_add(1);
            for (int i = 0; i < 200; ++i) {
                const int k = (i + t * 31) % 200;
                const geom::Point inside{(k % 20) * 50.0 + 20, (k / 20) * 50.0 + 20};
                const auto hits = layers_at_point(*snapshot, f.page, inside, 0);
                if (hits.size() != 1 || hits.front().id != layers[static_cast<std::size_t>(k)])
                    wrong.fetch_add(1);
                const geom::Point gap{(k % 20) * 50.0 + 45, (k / 20) * 50.0 + 45};
                if (!layers_at_point(*snapshot, f.page, gap, 0).empty()) wrong.fetch_add(1);
            }
        });
    }
    // Meanwhile the owner edits its own copy, deriving a new index from the shared one.
    Document edited = *snapshot;
    for (int i = 0; i < 50; ++i) {
        const NodeId moved = layers[static_cast<std::size_t>(i)];
        edited.nodes.mutate(moved)->transform = geom::Affine::translate(-500, -500);
        record_change(edited, moved);
        const geom::Point where{(i % 20) * 50.0 + 20, (i / 20) * 50.0 + 20};
        EXPECT_TRUE(layers_at_point(edited, f.page, where, 0).empty());
    }
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace brendosta::model

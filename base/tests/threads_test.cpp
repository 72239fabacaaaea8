// Shared values across threads. These run in the ThreadSanitizer build too (`make tsan`), where a missing
// happens-before between a worker's last read and the owner's write in place is reported as a race.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/log.h"
#include "base/pmap.h"
#include "base/sole_owner.h"

namespace brendosta::base {
namespace {

struct Record {
    std::vector<int> values = std::vector<int>(64, 1);
};

int sum(const Record& r) {
    int s = 0;
    for (int v : r.values)
        s += v;
    return s;
}

// The owner learns that the worker is done only through a relaxed flag: any ordering the write in place
// relies on must come from the sole-owner check itself.
void wait_relaxed(const std::atomic<bool>& flag) {
    while (!flag.load(std::memory_order_relaxed))
        std::this_thread::yield();
}

TEST(Threads, SoleOwnerWritesInPlaceOnlyAfterTheWorkerLetGo) {
    for (int round = 0; round < 50; ++round) {
        std::shared_ptr<Record> owner = std::make_shared<Record>();
        std::shared_ptr<const Record> shared = owner;
        std::atomic<bool> dropped{false};
        int seen = 0;
        std::thread worker([&, copy = std::move(shared)]() mutable {
            seen = sum(*copy);
            copy.reset();
            dropped.store(true, std::memory_order_relaxed);
        });
        wait_relaxed(dropped);
        while (!is_sole_owner(owner))
            std::this_thread::yield();
        owner->values.assign(64, 2);
        worker.join();
        EXPECT_EQ(seen, 64);
    }
}

TEST(Threads, MapRecordWrittenInPlaceAfterAWorkerDropsTheLastOtherCopy) {
    int in_place = 0;
    for (int round = 0; round < 50; ++round) {
        PMap<Record> map;
        for (std::uint64_t k = 1; k <= 8; ++k)
            map.insert_or_assign(k, std::make_shared<Record>());
        PMap<Record> copy = map;
        // Another key changes: the tree's path is copied and the records are shared by both trees.
        map.insert_or_assign(100, std::make_shared<Record>());
        const Record* before = map.find(3);
        std::atomic<bool> dropped{false};
        int seen = 0;
        std::thread worker([&, mine = std::move(copy)]() mutable {
            seen = sum(*mine.find(3));
            mine.clear();
            dropped.store(true, std::memory_order_relaxed);
        });
        wait_relaxed(dropped);
        Record* r = map.mutate(3);
        ASSERT_NE(r, nullptr);
        r->values.assign(64, 2);
        worker.join();
        EXPECT_EQ(seen, 64) << "the worker read its own copy's record";
        EXPECT_EQ(sum(*map.find(3)), 128);
        if (r == before) ++in_place;
    }
    // The count may read stale right after the flag on a weakly ordered machine, but not every time.
    EXPECT_GT(in_place, 0);
}

TEST(Threads, MapCopiesOnOtherThreadsKeepTheirRecordsWhileTheOwnerWrites) {
    PMap<Record> map;
    for (std::uint64_t k = 0; k < 256; ++k)
        map.insert_or_assign(k, std::make_shared<Record>());
    std::vector<std::thread> readers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&wrong, snapshot = map] {
            for (int pass = 0; pass < 20; ++pass)
                for (auto it = snapshot.begin(); it != snapshot.end(); ++it)
                    if (sum(it.value()) != 64) wrong.fetch_add(1);
        });
    }
    for (int pass = 0; pass < 20; ++pass)
        for (std::uint64_t k = 0; k < 256; ++k)
            map.mutate(k)->values[pass % 64] += 1;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(sum(*map.find(7)), 64 + 20);
}

TEST(Threads, LoggingFromSeveralThreadsAtOnce) {
    std::vector<std::thread> threads;
    std::atomic<int> enabled{0};
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([t, &enabled] {
            for (int i = 0; i < 200; ++i) {
                // New targets and shared ones: the logger table grows while others read it.
                const std::string target = "brendosta_test::threads" + std::to_string((t * 200 + i) % 37);
                if (log_enabled(target, LogLevel::Error)) enabled.fetch_add(1);
                log(target, LogLevel::Debug, "below the default level");
                if (i % 50 == 0) log(target, LogLevel::Warn, "logged from a worker");
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(enabled.load(), 6 * 200);
}

}  // namespace
}  // namespace brendosta::base

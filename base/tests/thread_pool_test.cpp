/*
 * Exercises the pool from its caller's side: result order, nested maps, a pool without workers,
 * exceptions, and posted tasks. The test bodies share counters, sets and flags with pool threads,
 * so these are atomics or guarded by a mutex. State captured by reference is declared before the
 * pool that uses it, so it still exists while the pool's destructor joins the workers.
 */
#include "base/thread_pool.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace brendosta::base {
namespace {

TEST(ThreadPool, MapKeepsIndexOrderAndUsesTheWorkers) {
    std::mutex m;
    std::set<std::string> names;
    ThreadPool pool("pool", 4, [&](std::string_view name) {
        std::lock_guard lock(m);
        names.emplace(name);
    });
    EXPECT_EQ(pool.worker_count(), 4u);
    std::set<std::thread::id> threads;
    const auto out = pool.parallel_map(200, [&](std::size_t i) {
        {
            std::lock_guard lock(m);
            threads.insert(std::this_thread::get_id());
        }
        // Sleeps after the inner lock is released, so the sleeps of different threads overlap. One
        // thread alone would need at least 40 ms for 200 indices, which gives the workers time to
        // claim some.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return i * i;
    });
    ASSERT_EQ(out.size(), 200u);
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i], i * i);
    EXPECT_GT(threads.size(), 1u);
    // Declared after the pool, so this lock is released before the pool's destructor joins workers
    // whose start callback takes the same mutex.
    std::lock_guard lock(m);
    EXPECT_EQ(names, (std::set<std::string>{"pool-0", "pool-1", "pool-2"}));
}

TEST(ThreadPool, NestedMapsRunInlineWithoutDeadlock) {
    ThreadPool pool("nest", 2);
    std::atomic<std::size_t> total{0};
    pool.parallel_for(8, [&](std::size_t) {
        const auto inner = pool.parallel_map(8, [&](std::size_t j) {
            EXPECT_TRUE(ThreadPool::in_parallel_region());
            return j;
        });
        for (auto v : inner)
            total += v;
    });
    // Each of the 8 outer calls adds 0 + 1 + ... + 7 = 28, so the total is 224.
    EXPECT_EQ(total.load(), 8u * 28u);
}

TEST(ThreadPool, OneThreadRunsOnTheCaller) {
    ThreadPool pool("solo", 0);
    EXPECT_EQ(pool.worker_count(), 1u);
    const auto id = std::this_thread::get_id();
    pool.parallel_for(5, [&](std::size_t) { EXPECT_EQ(std::this_thread::get_id(), id); });
}

TEST(ThreadPool, AnExceptionReachesTheCallerAfterAllIndicesRan) {
    ThreadPool pool("err", 3);
    std::atomic<int> ran{0};
    EXPECT_THROW(pool.parallel_for(50,
                                   [&](std::size_t i) {
                                       ++ran;
                                       if (i == 7) throw std::runtime_error("x");
                                   }),
                 std::runtime_error);
    // The throw at index 7 is caught inside the pool and the index still counts as finished, so
    // the other 49 run too.
    EXPECT_EQ(ran.load(), 50);
    // The pool still works afterwards.
    EXPECT_EQ(pool.parallel_map(3, [](std::size_t i) { return i; }).size(), 3u);
}

TEST(ThreadPool, APostedTaskRunsOnAWorkerWhileThePosterGoesOn) {
    // Two workers: one gets stuck in the posted task, the other stays free to share the map with
    // the caller.
    ThreadPool pool("post", 3);
    std::mutex m;
    std::condition_variable cv;
    bool release = false, ran = false;
    std::thread::id where;
    ASSERT_TRUE(pool.post([&] {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });  // blocks until the poster lets it go
        where = std::this_thread::get_id();
        ran = true;
        cv.notify_all();
    }));
    // The poster was not held up, and a map still runs beside the blocked task.
    EXPECT_EQ(pool.parallel_map(20, [](std::size_t i) { return i; }).size(), 20u);
    std::unique_lock lock(m);
    EXPECT_FALSE(ran);
    release = true;
    cv.notify_all();
    // Waiting releases the mutex, which the task needs before it can see the flag and set its own.
    cv.wait(lock, [&] { return ran; });
    EXPECT_NE(where, std::this_thread::get_id());
}

TEST(ThreadPool, PostIsRefusedWithoutWorkersAndSurvivesAThrowingTask) {
    ThreadPool solo("solo", 1);
    bool ran = false;
    EXPECT_FALSE(solo.post([&] { ran = true; }));
    EXPECT_FALSE(ran);
    std::atomic<int> after{0};
    {
        ThreadPool pool("post", 2);  // one worker: the throwing task and the later ones share it
        ASSERT_TRUE(pool.post([] { throw std::runtime_error("x"); }));
        // The short sleeps keep tasks queued when the pool goes out of scope, so the count reaches
        // 10 only if the destructor drains the queue.
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(pool.post([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++after;
            }));
    }  // the destructor lets every posted task finish
    EXPECT_EQ(after.load(), 10);
}

}  // namespace
}  // namespace brendosta::base

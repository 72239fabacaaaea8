#pragma once
// A small data-parallel pool: named workers that help the calling thread through a parallel map over
// indices. The caller always takes part, so a pool with no workers still makes progress, and a map
// started from inside another map (on a worker or on a caller that is already mapping) runs inline, so
// nesting can never deadlock waiting for threads that are all busy.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

namespace brendosta::base {

class ThreadPool {
  public:
    // Called first on every worker with its name ("<name>-<i>"); the pool knows nothing of the OS.
    using ThreadStart = std::function<void(std::string_view)>;

    // `threads` counts everyone who works on a map: the caller and threads - 1 workers (0 counts as 1).
    ThreadPool(std::string name, std::size_t threads, ThreadStart on_start = {});
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // The caller and the workers.
    std::size_t worker_count() const { return workers_.size() + 1; }

    // Runs fn(i) for i in 0..n-1, spread over the workers and the caller, and returns when all are done.
    // The first exception thrown by fn is rethrown here once every index has finished.
    void parallel_for(std::size_t n, const std::function<void(std::size_t)>& fn);

    // fn(i) for every index, the results in index order.
    template <class Fn>
    auto parallel_map(std::size_t n, Fn&& fn) -> std::vector<std::invoke_result_t<Fn&, std::size_t>> {
        using R = std::invoke_result_t<Fn&, std::size_t>;
        std::vector<std::optional<R>> slots(n);
        parallel_for(n, [&](std::size_t i) { slots[i].emplace(fn(i)); });
        std::vector<R> out;
        out.reserve(n);
        for (auto& s : slots)
            out.push_back(std::move(*s));
        return out;
    }

    // Runs task once on a worker and returns at once; false (the task not run) when the pool has no
    // workers. Nothing waits for it: an exception it throws is dropped, and the pool's destructor lets
    // the tasks already posted finish.
    bool post(std::function<void()> task);

    // True on a worker of any pool and on a thread inside parallel_for.
    static bool in_parallel_region();

  private:
    struct Job;
    void worker_loop(std::size_t index);
    static void run_some(Job& job);

    std::string name_;
    ThreadStart on_start_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> jobs_;
    bool stopping_ = false;
};

}  // namespace brendosta::base

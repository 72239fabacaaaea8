/*
 * Runs index ranges and posted tasks as jobs on a shared queue. Threads claim indices from a job
 * through an atomic counter, and a second counter tells the caller when all calls have returned.
 * The pool's mutex guards the queue and the stop flag, while each job's own mutex guards its error
 * and its completion signal. A per-thread depth marks threads already at work, whose maps then run
 * inline.
 */
#include "base/thread_pool.h"

#include <algorithm>

namespace brendosta::base {

namespace {
thread_local int tl_parallel_depth = 0;  // > 0 on workers and inside parallel_for

struct DepthGuard {
    DepthGuard() { ++tl_parallel_depth; }
    ~DepthGuard() { --tl_parallel_depth; }
};
}  // namespace

// Shared by the queue and the threads working on it, so it stays valid for a worker that arrives
// late. For a map, fn points at the caller's function, which lives until parallel_for returns.
struct ThreadPool::Job {
    const std::function<void(std::size_t)>* fn = nullptr;
    std::size_t n = 0;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> finished{0};
    std::mutex mutex;
    std::condition_variable done;
    std::exception_ptr error;
    std::function<void(std::size_t)> owned;  // a posted task, which outlives its poster's frame
};

ThreadPool::ThreadPool(std::string name, std::size_t threads, ThreadStart on_start)
    : name_(std::move(name)), on_start_(std::move(on_start)) {
    // The caller counts as one thread: 4 gives 3 workers, and both 0 and 1 give none without
    // wrapping below zero.
    const std::size_t extra = threads > 1 ? threads - 1 : 0;
    workers_.reserve(extra);
    for (std::size_t i = 0; i < extra; ++i)
        workers_.emplace_back([this, i] { worker_loop(i); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that a worker between checking its condition and going to sleep
        // cannot miss the wake-up.
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_)
        t.join();
}

bool ThreadPool::in_parallel_region() {
    return tl_parallel_depth > 0;
}

void ThreadPool::run_some(Job& job) {
    for (;;) {
        const std::size_t i = job.next.fetch_add(1, std::memory_order_relaxed);
        // The counter may run past n. A late worker leaves here without touching fn, which may no
        // longer exist.
        if (i >= job.n) return;
        try {
            (*job.fn)(i);
        } catch (...) {
            std::lock_guard lock(job.mutex);
            if (!job.error) job.error = std::current_exception();
        }
        // Counts calls that threw as well, or the caller would wait forever. Whoever finishes last
        // signals under the job's mutex, so the signal cannot fall between the waiter's check and
        // its sleep.
        if (job.finished.fetch_add(1, std::memory_order_acq_rel) + 1 == job.n) {
            std::lock_guard lock(job.mutex);
            job.done.notify_all();
        }
    }
}

void ThreadPool::worker_loop(std::size_t index) {
    DepthGuard guard;
    if (on_start_) on_start_(name_ + "-" + std::to_string(index));
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping with nothing left
            job = jobs_.front();
            // A job stays queued while it has unclaimed indices, so every idle worker can join it.
            if (job->next.load(std::memory_order_relaxed) >= job->n) {
                jobs_.pop_front();
                continue;
            }
        }
        run_some(*job);
    }
}

bool ThreadPool::post(std::function<void()> task) {
    if (workers_.empty() || !task) return false;
    auto job = std::make_shared<Job>();
    job->owned = [task = std::move(task)](std::size_t) { task(); };
    // Points into the job itself, which stays at one heap address and is never copied.
    job->fn = &job->owned;
    job->n = 1;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void ThreadPool::parallel_for(std::size_t n, const std::function<void(std::size_t)>& fn) {
    if (n == 0) return;
    if (workers_.empty() || n == 1 || in_parallel_region()) {
        DepthGuard guard;
        for (std::size_t i = 0; i < n; ++i)
            fn(i);
        return;
    }
    auto job = std::make_shared<Job>();
    job->fn = &fn;
    job->n = n;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(job);
    }
    wake_.notify_all();
    {
        DepthGuard guard;
        run_some(*job);
    }
    {
        std::unique_lock lock(job->mutex);
        // The caller found no more indices to claim, but workers may still be inside calls that
        // use fn.
        job->done.wait(lock, [&] { return job->finished.load(std::memory_order_acquire) == job->n; });
    }
    {
        std::lock_guard lock(mutex_);
        // Removes the job if it is still queued; a worker may already have popped it, and then
        // nothing is erased.
        std::erase(jobs_, job);
    }
    if (job->error) std::rethrow_exception(job->error);
}

}  // namespace brendosta::base

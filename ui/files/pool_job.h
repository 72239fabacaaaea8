#pragma once
// Work the interface hands to the render pool: started on the UI thread, done on a pool worker, its
// result taken on the UI thread on a later frame. A finished job wakes the event loop once, so the
// frame that takes it comes without polling.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace brendosta::ui {

// Runs `task` on a worker of render::render_pool(); false when the pool has none.
bool post_to_render_pool(std::function<void()> task);
// Waits until every task posted above has finished: the editor's exit calls it before the engine's and
// the renderer's process-wide tables go, and so does the process's exit.
void wait_for_pool_jobs();
// Wakes the editor's event loop from any thread (nothing before its window exists).
void wake_interface();

template <class T>
class PoolJob {
  public:
    // `work` runs on the pool, then `finished` (default: wake the event loop) on the same worker. A pool
    // without workers runs both here, before start returns.
    static std::shared_ptr<PoolJob> start(std::function<T()> work,
                                          std::function<void()> finished = wake_interface) {
        auto job = std::shared_ptr<PoolJob>(new PoolJob());
        auto run = [job, work = std::move(work), finished = std::move(finished)] {
            std::optional<T> result;
            try {
                result.emplace(work());
            } catch (...) {  // a job that throws finishes without a result
            }
            {
                std::lock_guard lock(job->mutex_);
                job->result_ = std::move(result);
            }
            job->done_.store(true, std::memory_order_release);
            if (finished) finished();
        };
        if (!post_to_render_pool(run)) run();
        return job;
    }

    bool done() const { return done_.load(std::memory_order_acquire); }
    // The result once it is done (none while running, after a throw, or when taken before).
    std::optional<T> take() {
        if (!done()) return std::nullopt;
        std::lock_guard lock(mutex_);
        return std::exchange(result_, std::nullopt);
    }

  private:
    PoolJob() = default;
    std::atomic<bool> done_{false};
    std::mutex mutex_;
    std::optional<T> result_;
};

}  // namespace brendosta::ui

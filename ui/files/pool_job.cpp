#include "ui/files/pool_job.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "engine/registry.h"
#include "render/render.h"
#include "ui-support/native_window.h"

namespace brendosta::ui {

namespace {

struct Running {
    std::mutex mutex;
    std::condition_variable idle;
    std::size_t count = 0;
};

// Never destroyed: tasks still running while the process exits may touch it.
Running& running() {
    static Running* r = new Running();
    return *r;
}

}  // namespace

bool post_to_render_pool(std::function<void()> task) {
    // The pool and the tables the jobs use first, then the exit hook: the hook runs before what was made
    // before it is destroyed. A job is the first to use the command table in a process that ran no
    // command yet (a thumbnail in a test).
    base::ThreadPool& pool = render::render_pool();
    (void)engine::all_commands();
    static const bool hooked = std::atexit([] { wait_for_pool_jobs(); }) == 0;
    (void)hooked;
    Running& r = running();
    {
        std::lock_guard lock(r.mutex);
        ++r.count;
    }
    const bool posted = pool.post([task = std::move(task), &r] {
        task();
        std::lock_guard lock(r.mutex);
        if (--r.count == 0) r.idle.notify_all();
    });
    if (!posted) {
        std::lock_guard lock(r.mutex);
        if (--r.count == 0) r.idle.notify_all();
    }
    return posted;
}

void wait_for_pool_jobs() {
    Running& r = running();
    std::unique_lock lock(r.mutex);
    r.idle.wait(lock, [&] { return r.count == 0; });
}

void wake_interface() {
    ui_support::wake_event_loop();
}

}  // namespace brendosta::ui

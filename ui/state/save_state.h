#pragma once
// What the interface keeps of the saves in flight: one thread per background save and per automatic
// save, each handing its result back through a slot of its own that the UI thread reads only once the
// thread has said it is done, so the per-frame poll never blocks.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "engine/errors.h"
#include "engine/save_job.h"
#include "engine/save_jobs.h"
#include "format/staging_write.h"

namespace brendosta::ui {

inline constexpr std::string_view kSaveThreadName = "brendosta-save";

// Starts a named thread running `body`; the system's error text when it cannot. The state keeps one so
// that tests can refuse threads or watch them start.
using ThreadStarter = std::function<tl::expected<std::thread, std::string>(std::function<void()> body)>;
tl::expected<std::thread, std::string> start_save_thread(std::function<void()> body);
// Encodes and writes one save job; the state keeps one so that tests can make a save throw.
using SaveRunner = std::function<engine::SaveOutcome(engine::SaveJob)>;

// A thread and the slot it fills. The slot's `done` is set last (release), after the result.
template <class Result>
struct WorkerSlot {
    std::optional<Result> result;  // none: the thread ended without one
    std::atomic<bool> done{false};
};

// Joins on destruction unless detached, so no thread outlives its state unnoticed.
class JoinedThread {
  public:
    JoinedThread() = default;
    explicit JoinedThread(std::thread t) : thread_(std::move(t)) {}
    JoinedThread(JoinedThread&&) noexcept = default;
    JoinedThread& operator=(JoinedThread&& o) noexcept {
        if (this != &o) {
            join();
            thread_ = std::move(o.thread_);
        }
        return *this;
    }
    ~JoinedThread() { join(); }
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    void detach() {
        if (thread_.joinable()) thread_.detach();
    }

  private:
    std::thread thread_;
};

struct RunningSave {
    std::shared_ptr<WorkerSlot<engine::SaveOutcome>> slot;
    JoinedThread thread;
    std::uint64_t document = 0;
    bool show_name = false;  // the save came from Save as
};

// A save refused because the tab's file changed on disk since it was read or written: the editor asks
// whether to write over it, save elsewhere or leave it.
struct ChangedOnDiskPrompt {
    std::uint64_t document = 0;
    std::string path;
    // Where the last frame drew Overwrite, Save as... and Cancel (x0, y0, x1, y1), for automation.
    std::array<std::array<float, 4>, 3> buttons{};
    bool operator==(const ChangedOnDiskPrompt&) const = default;
};

struct DeferredSave {
    engine::SaveJob job;
    bool show_name = false;
};

struct AutosaveTimer {
    bool armed = false;
    double deadline = 0;  // input clock, seconds
    std::uint64_t change_sum = 0;
};

// What an automatic save's thread hands back: the staging file beside the target, or the error.
struct AutosaveResult {
    engine::SaveJob job;
    engine::EngineResult<format::StagedFile> staged;
};

struct AutosaveThread {
    std::uint64_t document = 0;
    std::shared_ptr<WorkerSlot<AutosaveResult>> slot;
    JoinedThread thread;
};

}  // namespace brendosta::ui

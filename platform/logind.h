#pragma once
// A "delay" inhibitor of the login manager (logind) for shutdown: while it is held, a shutdown first
// sends PrepareForShutdown(true) and waits (up to the manager's own limit) for the lock to be let go, so
// that the program can write what must survive. A thread of its own holds the bus and watches the signal.
// Where there is no system bus or no login manager, nothing is held and nothing is ever reported.

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace brendosta::platform {

class ShutdownInhibitor {
  public:
    // `notify` runs on the watcher's thread when a shutdown is announced; `bus`: the bus's address (none:
    // the system bus).
    explicit ShutdownInhibitor(std::function<void()> notify, std::optional<std::string> bus = {});
    ~ShutdownInhibitor();
    ShutdownInhibitor(const ShutdownInhibitor&) = delete;
    ShutdownInhibitor& operator=(const ShutdownInhibitor&) = delete;

    // True once per announced shutdown.
    bool take() { return pending_.exchange(false); }
    // Lets the shutdown go on: the lock is given back (it is taken again if the shutdown is called off).
    void release();
    bool holding() const;

  private:
    void run(std::optional<std::string> bus);

    std::function<void()> notify_;
    std::atomic<bool> pending_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> release_{false};
    mutable std::mutex mutex_;
    int fd_ = -1;
    std::thread thread_;
};

}  // namespace brendosta::platform

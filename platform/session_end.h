#pragma once
// The end of the user's session as this platform tells it: the session manager sends SIGTERM (a closed
// terminal SIGHUP, Ctrl-C in it SIGINT) before it ends the process. The watcher takes the three signals on
// a thread of its own, so that the program can write what must survive on its own thread and then close as
// usual.

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace brendosta::platform {

class SessionEndWatcher {
  public:
    // Blocks SIGTERM, SIGHUP and SIGINT in the calling thread, which every thread started afterwards
    // inherits: call it before any other thread starts. `notify` runs on the watcher's thread at each signal.
    explicit SessionEndWatcher(std::function<void()> notify);
    ~SessionEndWatcher();
    SessionEndWatcher(const SessionEndWatcher&) = delete;
    SessionEndWatcher& operator=(const SessionEndWatcher&) = delete;

    // True once per signal received.
    bool take() { return pending_.exchange(false); }

  private:
    std::function<void()> notify_;
    std::atomic<bool> pending_{false};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace brendosta::platform

#include "platform/session_end.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include <pthread.h>

#include "platform/threads.h"

namespace brendosta::platform {

namespace {

sigset_t session_end_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

SessionEndWatcher::SessionEndWatcher(std::function<void()> notify) : notify_(std::move(notify)) {
    const sigset_t set = session_end_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    thread_ = std::thread([this, set] {
        set_current_thread_name("session-end");
        // A short wait, so that the destructor's stop is seen without a signal of our own.
        const struct timespec step { 0, 200'000'000 };
        while (!stopping_.load()) {
            const int sig = ::sigtimedwait(&set, nullptr, &step);
            if (sig == SIGTERM || sig == SIGHUP || sig == SIGINT) {
                pending_.store(true);
                if (notify_) notify_();
            }
        }
    });
}

SessionEndWatcher::~SessionEndWatcher() {
    stopping_.store(true);
    if (thread_.joinable()) thread_.join();
}

}  // namespace brendosta::platform

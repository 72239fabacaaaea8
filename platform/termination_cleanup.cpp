#include "platform/termination_cleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace brendosta::platform {
namespace {

// A slot is free (0), being filled or emptied (1), or armed (2). Only armed slots are read by the
// handler, so it never sees a half-copied name.
struct Slot {
    std::atomic<int> state{0};
    int dir = -1;
    char name[NAME_MAX + 1] = {};
};

constexpr int kSlots = 32;
Slot g_slots[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void remove_registered_files(int sig) {
    const int saved = errno;
    for (Slot& s : g_slots)
        if (s.state.load(std::memory_order_acquire) == 2) ::unlinkat(s.dir, s.name, 0);
    errno = saved;
    // End the process the way the signal would have, so the parent sees the same status.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

}  // namespace

void install_termination_cleanup() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction sa {};
        sa.sa_handler = remove_registered_files;
        sigemptyset(&sa.sa_mask);
        for (int sig : kSignals)
            sigaddset(&sa.sa_mask, sig);
        for (int sig : kSignals) {
            struct sigaction old {};
            // A signal the program was started with ignored (nohup, a background job) stays ignored.
            if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
            ::sigaction(sig, &sa, nullptr);
        }
    });
}

TerminationCleanup::TerminationCleanup(int dir, std::string_view name) {
    if (name.empty() || name.size() > NAME_MAX || name.find('\0') != std::string_view::npos) return;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (!g_slots[i].state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) continue;
        g_slots[i].dir = dir;
        std::memcpy(g_slots[i].name, name.data(), name.size());
        g_slots[i].name[name.size()] = '\0';
        g_slots[i].state.store(2, std::memory_order_release);
        slot_ = i;
        return;
    }
}

TerminationCleanup::~TerminationCleanup() {
    if (slot_ >= 0) g_slots[slot_].state.store(0, std::memory_order_release);
}

}  // namespace brendosta::platform

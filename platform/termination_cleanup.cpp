#include "platform/termination_cleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace brendosta::platform {
namespace {

// The record getdents64 fills in (the C library declares no type for it).
struct linux_dirent64_entry {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

// A slot is free (0), being filled or emptied (1), or armed (2). Only armed slots are read by the
// handler, so it never sees a half-copied name.
struct Slot {
    std::atomic<int> state{0};
    int dir = -1;
    TerminationCleanup::Kind kind = TerminationCleanup::Kind::file;
    char name[NAME_MAX + 1] = {};
};

constexpr int kSlots = 32;
Slot g_slots[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Set first thing in the handler: writers stop adding files, so a staging folder can be emptied.
std::atomic<bool> g_terminating{false};

// Only system calls that are safe in a signal handler: the folder is read with getdents64 into a
// static buffer (one handler runs at a time, every handled signal is blocked while it runs).
alignas(8) char g_entries[4096];

void unlink_entries(const Slot& s) {
    const int fd = ::openat(s.dir, s.name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    // Bounded: a staging folder holds only what this process wrote into it.
    for (int reads = 0; reads < 4096; ++reads) {
        const long n = ::syscall(SYS_getdents64, fd, g_entries, sizeof g_entries);
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            const auto* e = reinterpret_cast<const struct linux_dirent64_entry*>(g_entries + at);
            at += e->d_reclen;
            if (e->d_reclen == 0) break;
            const char* name = reinterpret_cast<const char*>(e) + offsetof(linux_dirent64_entry, d_name);
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            ::unlinkat(fd, name, 0);
        }
    }
    ::close(fd);
}

void remove_staging_folder(const Slot& s) {
    // The handler may run on another thread than the writer's, which may be creating one last file (it
    // checked `termination_started` before the flag was set): give it a moment and empty the folder again.
    // On a loaded machine that writer can wait long for the processor, so up to 3 s.
    for (int attempt = 0; attempt < 3000; ++attempt) {
        unlink_entries(s);
        if (::unlinkat(s.dir, s.name, AT_REMOVEDIR) == 0 || errno != ENOTEMPTY) return;
        const struct timespec pause = {0, 1'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

extern "C" void remove_registered_files(int sig) {
    const int saved = errno;
    g_terminating.store(true, std::memory_order_seq_cst);
    auto armed = [](const Slot& s, TerminationCleanup::Kind kind) {
        return s.state.load(std::memory_order_acquire) == 2 && s.kind == kind;
    };
    for (Slot& s : g_slots)
        if (armed(s, TerminationCleanup::Kind::file)) ::unlinkat(s.dir, s.name, 0);
    for (Slot& s : g_slots)
        if (armed(s, TerminationCleanup::Kind::staging_folder)) remove_staging_folder(s);
    // A folder goes once the folders inside it went: a pass per level, at most one per slot.
    for (int pass = 0; pass < kSlots; ++pass) {
        bool removed = false;
        for (Slot& s : g_slots)
            if (armed(s, TerminationCleanup::Kind::empty_folder) &&
                ::unlinkat(s.dir, s.name, AT_REMOVEDIR) == 0)
                removed = true;
        if (!removed) break;
    }
    errno = saved;
    // End the process the way the signal would have, so the parent sees the same status.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

}  // namespace

bool termination_started() {
    return g_terminating.load(std::memory_order_seq_cst);
}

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

TerminationCleanup::TerminationCleanup(int dir, std::string_view name, Kind kind) {
    if (name.empty() || name.size() > NAME_MAX || name.find('\0') != std::string_view::npos) return;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (!g_slots[i].state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) continue;
        g_slots[i].dir = dir;
        g_slots[i].kind = kind;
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

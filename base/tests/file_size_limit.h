#pragma once
// A check run in a forked child whose files may grow to `limit` bytes at the most: a write past it fails
// with EFBIG, as on a full disk, and leaves the parent's files to be looked at afterwards.

#include <csignal>
#include <cstdint>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brendosta::testing {

// The child's exit status: what `check` answered (0 for passed), or -1 where it did not exit.
inline int status_with_file_size_limit(std::uint64_t limit, const std::function<int()>& check) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit bound {
            rlim_t{limit}, rlim_t { limit }
        };
        if (::setrlimit(RLIMIT_FSIZE, &bound) != 0) ::_exit(100);
        ::_exit(check());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace brendosta::testing

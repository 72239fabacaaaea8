#pragma once
// Exclusive advisory locks on whole files (flock), always taken without waiting. The lock belongs to the
// open file: closing the descriptor, or the end of the process, releases it, and a second open of the
// same file, in this process or another, is refused while it is held.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/termination_cleanup.h"

namespace brendosta::platform {

enum class LockRefusal : std::uint8_t { held, failed };

struct LockFailure {
    LockRefusal refusal = LockRefusal::failed;  // held: another open file holds the lock
    OsError error;
};

// Opens `path` for writing, creating it (0600) when missing and never truncating it, and locks it.
tl::expected<Fd, LockFailure> lock_file_exclusive(const std::string& path);

// The lock of one writer of the file `name` in a folder. It is held on a lock file beside the file
// ("{name}.lock-brendosta"), not on the file itself, which a write replaces by a rename: the lock then
// covers the whole check, write and rename, and the end of the process (a kill included) releases it.
// Released, the lock file is removed; one a killed writer left is taken over and removed by the next.
class WriteLock {
  public:
    WriteLock() = default;
    WriteLock(Fd folder, std::string lock_name, Fd lock);
    WriteLock(WriteLock&& o) noexcept = default;
    WriteLock& operator=(WriteLock&& o) noexcept;
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    void release();
    bool held() const { return lock_.valid(); }

  private:
    Fd folder_;
    std::string name_;
    Fd lock_;
    // Declared last: the registration goes before the folder it names closes.
    std::unique_ptr<TerminationCleanup> cleanup_;
};

std::string write_lock_name(std::string_view name);
// How long a writer waits for another that holds the lock before it gives up.
inline constexpr std::chrono::milliseconds kWriteLockWait{3000};
// Takes the write lock of `name` in the folder `dir`, waiting up to `wait` while another holds it
// (then `held`). On a file system that keeps no locks the result holds none (held() is false), and the
// write goes on as it would without locks.
tl::expected<WriteLock, LockFailure> lock_for_writing_at(int dir, const std::string& name,
                                                         std::chrono::milliseconds wait = kWriteLockWait);

}  // namespace brendosta::platform

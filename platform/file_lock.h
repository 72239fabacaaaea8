#pragma once
// Exclusive advisory locks on whole files (flock), always taken without waiting. The lock belongs to the
// open file: closing the descriptor, or the end of the process, releases it, and a second open of the
// same file, in this process or another, is refused while it is held.

#include <string>

#include "platform/files.h"

namespace brendosta::platform {

enum class LockRefusal : std::uint8_t { held, failed };

struct LockFailure {
    LockRefusal refusal = LockRefusal::failed;  // held: another open file holds the lock
    OsError error;
};

// Opens `path` for writing, creating it (0600) when missing and never truncating it, and locks it.
tl::expected<Fd, LockFailure> lock_file_exclusive(const std::string& path);

}  // namespace brendosta::platform

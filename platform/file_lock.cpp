/*
 * Takes flock locks without blocking, either on the file itself or on a companion file that guards
 * replacing writes. For the second kind, a loop repeats a single attempt with 10 ms pauses until a
 * deadline, then moves the folder, the name and the locked descriptor into an object that owns
 * them. Release unlinks the name before it closes the lock, and the attempt checks after locking
 * that the name still leads to its own file.
 */
#include "platform/file_lock.h"

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brendosta::platform {

tl::expected<Fd, LockFailure> lock_file_exclusive(const std::string& path) {
    auto fd = open_path(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (!fd) return tl::unexpected(LockFailure{LockRefusal::failed, fd.error()});
    int r = 0;
    do {
        r = ::flock(fd->get(), LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        // Saved at once, before a later call can change errno.
        const int code = errno;
        return tl::unexpected(
            LockFailure{code == EWOULDBLOCK ? LockRefusal::held : LockRefusal::failed, os_error(code)});
    }
    return std::move(*fd);
}

}  // namespace brendosta::platform

namespace brendosta::platform {

namespace {

constexpr std::string_view kLockSuffix = ".lock-brendosta";

// One try: the lock file opened (made when missing) and locked without waiting. A lock file that its
// holder removed while this one opened it is tried again: a lock on a removed name guards nothing.
tl::expected<Fd, LockFailure> try_lock_at(int dir, const std::string& lock_name) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int raw = ::openat(dir, lock_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (raw < 0) return tl::unexpected(LockFailure{LockRefusal::failed, last_os_error()});
        Fd fd(raw);
        int r = 0;
        do {
            r = ::flock(fd.get(), LOCK_EX | LOCK_NB);
        } while (r != 0 && errno == EINTR);
        if (r != 0) {
            const int code = errno;
            if (code == ENOLCK || code == EOPNOTSUPP || code == ENOSYS || code == EINVAL) {
                // The file system keeps no such locks: no writer can hold one there.
                (void)::unlinkat(dir, lock_name.c_str(), 0);
                // A success with an invalid descriptor means "no locks here"; lock_for_writing_at
                // turns it into an empty WriteLock.
                return Fd();
            }
            return tl::unexpected(
                LockFailure{code == EWOULDBLOCK ? LockRefusal::held : LockRefusal::failed, os_error(code)});
        }
        // The lock is on the open file, but other writers find it by name. If the last holder
        // unlinked it between the open and the lock, the name is gone or leads to a new file that
        // another writer could lock too, so device and inode must both agree.
        struct stat mine {};
        struct stat named {};
        if (::fstat(fd.get(), &mine) != 0)
            return tl::unexpected(LockFailure{LockRefusal::failed, last_os_error()});
        if (::fstatat(dir, lock_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == mine.st_dev && named.st_ino == mine.st_ino)
            return fd;
    }
    // Eight lost races count as held, not failed, so the caller goes on waiting.
    return tl::unexpected(LockFailure{LockRefusal::held, os_error(EWOULDBLOCK)});
}

}  // namespace

std::string write_lock_name(std::string_view name) {
    std::string out(name);
    out += kLockSuffix;
    return out;
}

WriteLock::WriteLock(Fd folder, std::string lock_name, Fd lock)
    : folder_(std::move(folder)), name_(std::move(lock_name)), lock_(std::move(lock)) {
    // Reads the members, since the parameters have already been moved from.
    cleanup_ = std::make_unique<TerminationCleanup>(folder_.get(), name_);
}

WriteLock& WriteLock::operator=(WriteLock&& o) noexcept {
    if (this != &o) {
        // The old lock goes first, while its folder and name are still there for the unlink.
        release();
        folder_ = std::move(o.folder_);
        name_ = std::move(o.name_);
        lock_ = std::move(o.lock_);
        cleanup_ = std::move(o.cleanup_);
    }
    return *this;
}

WriteLock::~WriteLock() {
    release();
}

void WriteLock::release() {
    // Makes a second call, or the destructor after an explicit release, do nothing.
    if (!lock_.valid()) return;
    // Removed while still held, so that no other writer can lock this name's old file after it.
    unlink_quietly_at(folder_.get(), name_);
    cleanup_.reset();
    lock_ = Fd();
    folder_ = Fd();
}

tl::expected<WriteLock, LockFailure> lock_for_writing_at(int dir, const std::string& name,
                                                         std::chrono::milliseconds wait) {
    const std::string lock_name = write_lock_name(name);
    // The lock needs the folder again at release, when the caller may have closed `dir`, so it
    // keeps a duplicate.
    const int dup = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
    if (dup < 0) return tl::unexpected(LockFailure{LockRefusal::failed, last_os_error()});
    Fd folder(dup);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        auto fd = try_lock_at(folder.get(), lock_name);
        if (fd && !fd->valid()) return WriteLock();
        if (fd) return WriteLock(std::move(folder), lock_name, std::move(*fd));
        // The deadline is tested after an attempt, so a wait of zero still tries once.
        if (fd.error().refusal != LockRefusal::held || std::chrono::steady_clock::now() >= deadline)
            return tl::unexpected(fd.error());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace brendosta::platform

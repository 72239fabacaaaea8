#include "platform/file_lock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>

namespace brendosta::platform {

tl::expected<Fd, LockFailure> lock_file_exclusive(const std::string& path) {
    auto fd = open_path(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (!fd) return tl::unexpected(LockFailure{LockRefusal::failed, fd.error()});
    int r = 0;
    do {
        r = ::flock(fd->get(), LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        const int code = errno;
        return tl::unexpected(
            LockFailure{code == EWOULDBLOCK ? LockRefusal::held : LockRefusal::failed, os_error(code)});
    }
    return std::move(*fd);
}

}  // namespace brendosta::platform

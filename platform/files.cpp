/*
 * Wraps the system's file calls: failures come back as error values with code and text, and new
 * descriptors in an owner that closes them. Early writeback and quiet unlinking are best effort
 * and report nothing. Opening below a folder tries openat2 first and falls back to a walk by
 * components. Reading and writing loop, since one call may move fewer bytes than asked.
 */
#include "platform/files.h"
#include "platform/path_ops.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace brendosta::platform {

OsError os_error(int code) {
    return OsError{code, std::strerror(code)};
}
OsError last_os_error() {
    return os_error(errno);
}

Fd& Fd::operator=(Fd&& o) noexcept {
    // Without this test a self-move would close the descriptor and leave -1.
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.fd_;
        // The source gives up the number; otherwise both owners would close it, the second perhaps
        // hitting a file opened since.
        o.fd_ = -1;
    }
    return *this;
}
Fd::~Fd() {
    if (fd_ >= 0) ::close(fd_);
}

int process_id() {
    return static_cast<int>(::getpid());
}

OsResult<Fd> open_folder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return tl::unexpected(last_os_error());
    return Fd(fd);
}

OsResult<Fd> open_path(const std::string& path, int flags, mode_t mode) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd < 0) return tl::unexpected(last_os_error());
    return Fd(fd);
}

OsResult<void> make_folders(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return tl::unexpected(OsError{ec.value(), ec.message()});
    // An existing path that is no folder must not count as success.
    if (!std::filesystem::is_directory(path, ec)) return tl::unexpected(os_error(ENOTDIR));
    return {};
}

namespace {

// Component by component with O_NOFOLLOW, for kernels without openat2: the same refusals.
OsResult<Fd> open_beneath_walk(int dir, std::string_view relative, int flags, mode_t mode) {
    // The system reads a name up to its first NUL: "..\0x" would open "..".
    if (relative.find('\0') != std::string_view::npos) return tl::unexpected(os_error(EINVAL));
    std::vector<std::string> parts;
    std::size_t i = 0;
    // For "a//b/." `i` takes 0, 2, 3 and 5 and ends at 7, which leaves the parts "a" and "b". The
    // empty string gives one empty part, which is dropped.
    while (i <= relative.size()) {
        const std::size_t j = std::min(relative.find('/', i), relative.size());
        const std::string_view part = relative.substr(i, j - i);
        // Refused even in "a/../b", which stays inside the folder: the walk only goes down.
        if (part == "..") return tl::unexpected(os_error(EXDEV));
        if (!part.empty() && part != ".") parts.emplace_back(part);
        i = j + 1;
    }
    // Nothing left, as for "" or "./", means the folder itself.
    if (parts.empty()) {
        const int fd = ::openat(dir, ".", flags | O_CLOEXEC, mode);
        if (fd < 0) return tl::unexpected(last_os_error());
        return Fd(fd);
    }
    Fd current;
    // Borrowed: first the caller's `dir`, which is not closed here, then the number `current`
    // owns.
    int at = dir;
    for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
        // With O_PATH, O_NOFOLLOW alone would open a link itself; O_DIRECTORY makes that fail.
        // O_PATH also needs no read permission on the folders passed through.
        const int fd = ::openat(at, parts[k].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return tl::unexpected(last_os_error());
        // The child is already open when this closes its parent, so the walk doesn't lose its
        // place.
        current = Fd(fd);
        at = current.get();
    }
    // Only the last part gets the caller's flags: O_CREAT can make the file but not a missing
    // folder on the way.
    const int fd = ::openat(at, parts.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return tl::unexpected(last_os_error());
    return Fd(fd);
}

}  // namespace

OsResult<Fd> open_beneath_by_walk(int dir, std::string_view relative, int flags, mode_t mode) {
    if (!relative.empty() && relative.front() == '/') return tl::unexpected(os_error(EXDEV));
    return open_beneath_walk(dir, relative, flags, mode);
}

OsResult<Fd> open_beneath(int dir, std::string_view relative, int flags, mode_t mode) {
    if (!relative.empty() && relative.front() == '/') return tl::unexpected(os_error(EXDEV));
    if (relative.find('\0') != std::string_view::npos) return tl::unexpected(os_error(EINVAL));
    // openat2 refuses an empty path, so the folder itself is asked for as ".".
    std::string rel(relative.empty() ? "." : relative);
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    const long fd = ::syscall(SYS_openat2, dir, rel.c_str(), &how, sizeof how);
    if (fd >= 0) return Fd(static_cast<int>(fd));
    // ENOSYS means a kernel without the call, and EPERM can come from a sandbox's system call
    // filter. In both cases the walk decides, and its own error is the one reported.
    if (errno == ENOSYS || errno == EPERM) return open_beneath_walk(dir, relative, flags, mode);
    return tl::unexpected(last_os_error());
}

OsResult<Fd> create_exclusive_at(int dir, const std::string& name, mode_t mode) {
    if (name.find('\0') != std::string::npos) return tl::unexpected(os_error(EINVAL));
    // O_EXCL makes any existing name fail with EEXIST, a link included, so success means a new
    // file.
    const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return tl::unexpected(last_os_error());
    return Fd(fd);
}

namespace {
thread_local std::uint64_t t_write_calls = 0;
}  // namespace

std::uint64_t write_calls_on_this_thread() {
    return t_write_calls;
}

OsResult<void> write_all(int fd, std::string_view bytes) {
    // If the system takes 4 of 10 bytes, the next round offers the last 6. Empty input succeeds
    // without a call.
    while (!bytes.empty()) {
        // Counts attempts, so interrupted and failed writes are included.
        ++t_write_calls;
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return tl::unexpected(last_os_error());
        }
        // Without an error here, a write that makes no progress would loop for ever.
        if (n == 0) return tl::unexpected(OsError{EIO, "failed to write whole buffer"});
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

OsResult<void> sync(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return tl::unexpected(last_os_error());
    }
    return {};
}

// Starts writing dirty pages so that a later sync() has less to do. It makes nothing durable, so
// the result is dropped. On Linux a length of 0 reaches to the end of the file.
void start_writeback(int fd, std::uint64_t offset, std::uint64_t length) {
#if defined(__linux__)
    (void)::sync_file_range(fd, static_cast<off64_t>(offset), static_cast<off64_t>(length),
                            SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
    (void)offset;
    (void)length;
#endif
}

OsResult<void> rename_at(int dir, const std::string& from, const std::string& to) {
    // Both names are in one folder, so an existing `to` is replaced in one step: others see the
    // old file or the new one.
    if (::renameat(dir, from.c_str(), dir, to.c_str()) != 0) return tl::unexpected(last_os_error());
    return {};
}

void unlink_quietly_at(int dir, const std::string& name) {
    (void)::unlinkat(dir, name.c_str(), 0);
}

namespace {
EntryInfo info_of(const struct stat& st) {
    EntryInfo e;
    e.is_file = S_ISREG(st.st_mode);
    e.is_folder = S_ISDIR(st.st_mode);
    e.is_link = S_ISLNK(st.st_mode);
    e.size = static_cast<std::uint64_t>(st.st_size);
    e.mode = st.st_mode & 07777;
    return e;
}
}  // namespace

OsResult<mode_t> regular_file_mode_at(int dir, const std::string& name) {
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return tl::unexpected(last_os_error());
    // The name itself was examined, so a link to a regular file is EINVAL too.
    if (!S_ISREG(st.st_mode)) return tl::unexpected(os_error(EINVAL));
    return st.st_mode & 07777;
}

OsResult<void> set_mode(int fd, mode_t mode) {
    // Unlike a mode given at creation, this one is not reduced by the umask.
    if (::fchmod(fd, mode) != 0) return tl::unexpected(last_os_error());
    return {};
}

OsResult<EntryInfo> stat_fd(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return tl::unexpected(last_os_error());
    return info_of(st);
}
OsResult<EntryInfo> lstat_path(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return tl::unexpected(last_os_error());
    return info_of(st);
}
OsResult<EntryInfo> stat_path(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return tl::unexpected(last_os_error());
    return info_of(st);
}

OsResult<std::string> read_regular_file(int fd, std::uint64_t max_bytes) {
    auto info = stat_fd(fd);
    if (!info) return tl::unexpected(info.error());
    // Checked before the first read, which could block on a pipe or never end on a device.
    if (!info->is_file) return tl::unexpected(OsError{EINVAL, "not a regular file"});
    std::string out;
    // The size the file claims is only a hint, never more than the limit; reserved whole, as a large
    // file read by doubling would end in a buffer up to twice its size.
    const std::uint64_t hint = std::min<std::uint64_t>(info->size, max_bytes);
    out.reserve(static_cast<std::size_t>(hint));
    char buf[65536];
    // With a limit of 100000 the calls ask for at most 65536 and then 34464 bytes. Reaching the
    // limit is no error, so a longer file comes back cut; a caller who must notice that has to
    // allow one byte more than it accepts.
    while (out.size() < max_bytes) {
        const std::uint64_t want = std::min<std::uint64_t>(sizeof buf, max_bytes - out.size());
        const ssize_t n = ::read(fd, buf, static_cast<std::size_t>(want));
        if (n < 0) {
            if (errno == EINTR) continue;
            return tl::unexpected(last_os_error());
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

OsResult<std::string> canonical_path(const std::string& path) {
    // Given null, realpath allocates the result with malloc, so it is released with free.
    std::unique_ptr<char, decltype(&std::free)> p(::realpath(path.c_str(), nullptr), &std::free);
    if (!p) return tl::unexpected(last_os_error());
    return std::string(p.get());
}

OsResult<std::string> current_folder() {
    std::unique_ptr<char, decltype(&std::free)> p(::getcwd(nullptr, 0), &std::free);
    if (!p) return tl::unexpected(last_os_error());
    return std::string(p.get());
}

OsResult<std::vector<std::string>> list_folder(int dir) {
    std::vector<std::string> names;
    auto read = read_folder(dir, [&](std::string_view name, unsigned char, int) {
        names.emplace_back(name);
        return true;
    });
    if (!read) return tl::unexpected(read.error());
    return names;
}

OsResult<void> make_folder_at(int dir, const std::string& name, mode_t mode) {
    if (name.find('\0') != std::string::npos) return tl::unexpected(os_error(EINVAL));
    if (::mkdirat(dir, name.c_str(), mode) == 0) return {};
    // Saved because fstatat may overwrite errno; the caller then gets mkdirat's error and not the
    // check's.
    const int code = errno;
    if (code == EEXIST) {
        struct stat st {};
        // An existing folder counts as success and keeps its mode, whatever `mode` says. A link to
        // a folder does not count.
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) return {};
    }
    return tl::unexpected(os_error(code));
}

}  // namespace brendosta::platform

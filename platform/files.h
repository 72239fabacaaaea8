#pragma once
// The file-system calls that are not plain library calls: opening below a folder without following
// links, exclusive creation, forcing data to disk and replacing a file by a rename. Errors carry the
// system's error number and its text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include <tl/expected.hpp>

namespace brendosta::platform {

struct OsError {
    int code = 0;         // errno
    std::string message;  // the system's text, or a text of our own for `code`
    bool operator==(const OsError&) const = default;
};
template <class T>
using OsResult = tl::expected<T, OsError>;

// The error of the last failed call: errno and strerror.
OsError last_os_error();
OsError os_error(int code);

// An owned file descriptor.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Fd& operator=(Fd&& o) noexcept;
    ~Fd();
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

int process_id();

// A folder opened for reading entries and for syncing (links followed, as the path names it).
OsResult<Fd> open_folder(const std::string& path);

// A plain open by path (links followed).
OsResult<Fd> open_path(const std::string& path, int flags, mode_t mode = 0);
// Creates the folder and every missing parent (links followed); an existing folder is success.
OsResult<void> make_folders(const std::string& path);

// Opens `relative` (no leading slash, no "..") below the folder `dir` without following a link at any
// level and without leaving the folder, so that a link swapped in after a path check cannot redirect
// the open. `relative` may be empty or "." for the folder itself.
// A name holding a NUL byte is refused (EINVAL): the system would read it only up to the NUL.
OsResult<Fd> open_beneath(int dir, std::string_view relative, int flags, mode_t mode = 0);
// The fallback of `open_beneath` where openat2 is refused (older kernels, seccomp): one level at a time
// with O_NOFOLLOW. Public so that the same refusals can be checked on every kernel.
OsResult<Fd> open_beneath_by_walk(int dir, std::string_view relative, int flags, mode_t mode = 0);

// Creates `name` in `dir` for writing; fails with EEXIST when an entry of that name exists (a link
// included: it is never followed).
OsResult<Fd> create_exclusive_at(int dir, const std::string& name, mode_t mode);
// Writes every byte, repeating interrupted and partial writes; a write that takes nothing fails.
OsResult<void> write_all(int fd, std::string_view bytes);
// How many write(2) calls write_all made on the calling thread (a test reads what a thread wrote).
std::uint64_t write_calls_on_this_thread();
OsResult<void> sync(int fd);
// Asks the system to start writing `length` bytes from `offset` to the disk, without waiting and
// without an error (a hint): a sync after it has that much less left to wait for.
void start_writeback(int fd, std::uint64_t offset, std::uint64_t length);
OsResult<void> rename_at(int dir, const std::string& from, const std::string& to);
void unlink_quietly_at(int dir, const std::string& name);
// The permission bits of `name` in `dir` when it is a regular file (links not followed).
OsResult<mode_t> regular_file_mode_at(int dir, const std::string& name);
OsResult<void> set_mode(int fd, mode_t mode);

// Regular files only; reads at most `max_bytes` bytes (so a caller that allows `limit` passes limit + 1
// and refuses a result longer than limit).
OsResult<std::string> read_regular_file(int fd, std::uint64_t max_bytes);

struct EntryInfo {
    bool is_file = false;
    bool is_folder = false;
    bool is_link = false;
    std::uint64_t size = 0;
    mode_t mode = 0;
};
OsResult<EntryInfo> stat_fd(int fd);
// Links not followed.
OsResult<EntryInfo> lstat_path(const std::string& path);
OsResult<EntryInfo> stat_path(const std::string& path);

// The canonical path of an existing entry (every link resolved).
OsResult<std::string> canonical_path(const std::string& path);
OsResult<std::string> current_folder();

// Entry names of an open folder, "." and ".." left out, in the order the system gives them.
OsResult<std::vector<std::string>> list_folder(int dir);
// mkdir of one level in `dir`; an existing folder is success.
OsResult<void> make_folder_at(int dir, const std::string& name, mode_t mode);

}  // namespace brendosta::platform

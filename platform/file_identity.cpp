/*
 * Reads stat data into comparable values and works out which path a replacing write should target.
 * The three ways to get facts differ in how the file is named and whether a final link is
 * followed, and share one conversion. The link resolver instead follows links one at a time, as
 * path text.
 */
#include "platform/file_identity.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brendosta::platform {

namespace {

std::int64_t nanoseconds(const struct timespec& t) {
    // 2 s and 5 ns give 2000000005.
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + static_cast<std::int64_t>(t.tv_nsec);
}

FileFacts facts_of(const struct stat& st) {
    FileFacts out;
    out.identity.device = static_cast<std::uint64_t>(st.st_dev);
    out.identity.inode = static_cast<std::uint64_t>(st.st_ino);
    out.identity.size = static_cast<std::uint64_t>(st.st_size);
    out.identity.modified_ns = nanoseconds(st.st_mtim);
    out.identity.changed_ns = nanoseconds(st.st_ctim);
    out.links = static_cast<std::uint64_t>(st.st_nlink);
    out.is_file = S_ISREG(st.st_mode);
    out.is_link = S_ISLNK(st.st_mode);
    return out;
}

constexpr int kMaxLinksInARow = 40;

}  // namespace

OsResult<FileFacts> file_facts(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return tl::unexpected(last_os_error());
    return facts_of(st);
}

OsResult<FileFacts> file_facts_at(int dir, const std::string& name) {
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return tl::unexpected(last_os_error());
    return facts_of(st);
}

OsResult<FileFacts> file_facts_of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return tl::unexpected(last_os_error());
    return facts_of(st);
}

OsResult<std::string> final_link_target(const std::string& path) {
    std::string current = path;
    // Up to 41 looks for 40 links: the last pass, hop 40, only checks whether the 40th link's
    // target is itself a link.
    for (int hop = 0; hop <= kMaxLinksInARow; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno == ENOENT) return current;  // nothing there yet: the write creates it
            return tl::unexpected(last_os_error());
        }
        if (!S_ISLNK(st.st_mode)) return current;
        if (hop == kMaxLinksInARow) break;
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), buf, sizeof buf);
        if (n < 0) return tl::unexpected(last_os_error());
        // readlink cuts a long target without an error, so a full buffer may hold a shortened path
        // and is refused.
        if (static_cast<std::size_t>(n) >= sizeof buf) return tl::unexpected(os_error(ENAMETOOLONG));
        std::string to(buf, static_cast<std::size_t>(n));
        if (to.empty()) return tl::unexpected(os_error(ENOENT));
        if (to.front() != '/') {
            // From "/a/b/link" the target "../c" becomes "/a/b/../c". Without a slash in
            // `current`, the link is in the working folder and the target already reads correctly.
            const std::size_t slash = current.rfind('/');
            if (slash != std::string::npos) to = current.substr(0, slash + 1) + to;
        }
        current = std::move(to);
    }
    return tl::unexpected(os_error(ELOOP));
}

}  // namespace brendosta::platform

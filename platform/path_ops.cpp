/*
 * Removes and lists by path, with failures returned as the error number and its text. The listings
 * open the folder first and then work on its descriptor: read_folder walks the entries and hands
 * each to a callback, which list_folder_entries uses to classify entries and to stop at its limit.
 */
#include "platform/path_ops.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brendosta::platform {

OsResult<void> remove_file(const std::string& path) {
    if (::unlink(path.c_str()) != 0) return tl::unexpected(last_os_error());
    return {};
}

OsResult<void> remove_empty_folder(const std::string& path) {
    if (::rmdir(path.c_str()) != 0) return tl::unexpected(last_os_error());
    return {};
}

OsResult<std::vector<std::string>> list_folder_path(const std::string& path) {
    auto dir = open_folder(path);
    if (!dir) return tl::unexpected(dir.error());
    return list_folder(dir->get());
}

OsResult<void> read_folder(int dir, const std::function<bool(std::string_view, unsigned char, int)>& each) {
    // A fresh open has a read position of its own, so that of dir is not moved; the new descriptor
    // passes to the DIR stream, and closedir closes it.
    const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return tl::unexpected(last_os_error());
    DIR* d = ::fdopendir(fd);
    if (d == nullptr) {
        const OsError e = last_os_error();
        ::close(fd);
        return tl::unexpected(e);
    }
    // readdir returns null both at the end and on failure; only errno tells them apart, so it is
    // zeroed before each call.
    errno = 0;
    int failed = 0;
    bool stopped = false;
    while (dirent* e = ::readdir(d)) {
        const std::string_view n = e->d_name;
        if (n != "." && n != ".." && !each(n, e->d_type, ::dirfd(d))) {
            stopped = true;
            break;
        }
        errno = 0;
    }
    // A stop asked for by `each` leaves errno as `each` left it.
    if (errno != 0 && !stopped) failed = errno;
    ::closedir(d);
    if (failed != 0) return tl::unexpected(os_error(failed));
    return {};
}

OsResult<FolderListing> list_folder_entries(const std::string& path, std::size_t limit) {
    if (path.find('\0') != std::string::npos) return tl::unexpected(os_error(EINVAL));
    auto dir = open_folder(path);
    if (!dir) return tl::unexpected(dir.error());
    FolderListing out;
    auto read = read_folder(dir->get(), [&](std::string_view name, unsigned char type, int folder) {
        // Tested before adding: with a limit of 2, a folder of two entries leaves more false, and
        // a third entry sets it and stops the walk.
        if (out.entries.size() == limit) {
            out.more = true;
            return false;
        }
        bool is_folder = type == DT_DIR;
        // Links and file systems that leave the type unset are asked.
        if (type == DT_LNK || type == DT_UNKNOWN) {
            // Flag 0 follows the link; a dangling one fails and is listed as no folder.
            struct stat st {};
            const std::string n(name);
            is_folder = ::fstatat(folder, n.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        out.entries.push_back(FolderEntry{std::string(name), is_folder});
        return true;
    });
    if (!read) return tl::unexpected(read.error());
    return out;
}

bool folder_writable(const std::string& path) {
    // Creating an entry needs both write and search permission on the folder.
    return path.find('\0') == std::string::npos && ::access(path.c_str(), W_OK | X_OK) == 0;
}

}  // namespace brendosta::platform

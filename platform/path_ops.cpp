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

OsResult<FolderListing> list_folder_entries(const std::string& path, std::size_t limit) {
    if (path.find('\0') != std::string::npos) return tl::unexpected(os_error(EINVAL));
    auto dir = open_folder(path);
    if (!dir) return tl::unexpected(dir.error());
    const int fd = ::openat(dir->get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return tl::unexpected(last_os_error());
    DIR* d = ::fdopendir(fd);
    if (d == nullptr) {
        const OsError e = last_os_error();
        ::close(fd);
        return tl::unexpected(e);
    }
    FolderListing out;
    errno = 0;
    while (dirent* e = ::readdir(d)) {
        const std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        if (out.entries.size() == limit) {
            out.more = true;
            break;
        }
        bool folder = e->d_type == DT_DIR;
        // Links and file systems that leave the type unset are asked.
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st {};
            folder = ::fstatat(::dirfd(d), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        out.entries.push_back(FolderEntry{std::string(n), folder});
        errno = 0;
    }
    const int failed = errno;
    ::closedir(d);
    if (failed != 0 && !out.more) return tl::unexpected(os_error(failed));
    return out;
}

bool folder_writable(const std::string& path) {
    return path.find('\0') == std::string::npos && ::access(path.c_str(), W_OK | X_OK) == 0;
}

}  // namespace brendosta::platform

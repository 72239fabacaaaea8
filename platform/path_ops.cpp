#include "platform/path_ops.h"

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

}  // namespace brendosta::platform

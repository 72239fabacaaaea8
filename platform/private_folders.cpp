#include "platform/private_folders.h"

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

namespace brendosta::platform {

std::string temporary_folder() {
    const char* env = std::getenv("TMPDIR");
    if (env && env[0] == '/') return env;
    return "/tmp";
}

OsResult<void> make_folder_exclusive(const std::string& path, mode_t mode) {
    if (::mkdir(path.c_str(), mode) != 0) return tl::unexpected(last_os_error());
    return {};
}

OsResult<void> remove_tree(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    if (ec) return tl::unexpected(OsError{ec.value(), ec.message()});
    return {};
}

}  // namespace brendosta::platform

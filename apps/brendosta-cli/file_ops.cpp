#include "apps/brendosta-cli/file_ops.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/file_access.h"

namespace brendosta::cli {
namespace {

std::string system_text(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// The folder part of a path: everything before its last "/" (none for a bare name, "/" for the root).
std::string parent_of(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

bool access_guard_installed() {
    return engine::current_access_guard() != nullptr;
}

TextResult<std::string> read_whole_file(const std::string& path) {
    auto bytes = engine::read_file_checked(path);
    if (!bytes) return text_error(bytes.error().text());
    return std::move(*bytes);
}

TextResult<void> create_folders(const std::string& path) {
    auto made = engine::create_folder_checked(path);
    if (!made) return text_error(made.error().text());
    return {};
}

TextResult<void> write_output_file(const std::string& path, std::string_view bytes) {
    if (std::string parent = parent_of(path); !parent.empty()) {
        auto made = create_folders(parent);
        if (!made) return made;
    }
    if (access_guard_installed()) {
        auto written = engine::write_file_checked(path, bytes);
        if (!written) return text_error(written.error().text());
        return {};
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return text_error(fmt::format("{}: {}", path, system_text(errno)));
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return text_error(fmt::format("{}: {}", path, system_text(err)));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::close(fd) != 0) return text_error(fmt::format("{}: {}", path, system_text(errno)));
    return {};
}

}  // namespace brendosta::cli

#include "apps/brendosta-cli/file_ops.h"

#include <cerrno>
#include <cstring>
#include <system_error>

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
    // Always through the staging write: an interrupted or failed run leaves the old file whole.
    auto written = engine::write_file_checked(path, bytes);
    if (written) return {};
    // A missing folder is named as such, the way other tools report it; nothing is created for it. (A
    // refusal of the guard stays the refusal.)
    const std::string parent = parent_of(path);
    if (!parent.empty() && engine::check_path_access(path, engine::AccessMode::write) &&
        !engine::path_exists_checked(parent))
        return text_error(fmt::format("{}: {}", parent, system_text(ENOENT)));
    return text_error(written.error().text());
}

}  // namespace brendosta::cli

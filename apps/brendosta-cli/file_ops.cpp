#include "apps/brendosta-cli/file_ops.h"

#include <cerrno>
#include <cstring>
#include <optional>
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

// The text of a failed write to `path`: a missing folder is named as such, the way other tools report it
// (nothing is created for it); a refusal of the guard stays the refusal.
std::string write_failure_text(const std::string& path, const engine::EngineError& error) {
    const std::string parent = parent_of(path);
    if (!parent.empty() && engine::check_path_access(path, engine::AccessMode::write) &&
        !engine::path_exists_checked(parent))
        return fmt::format("{}: {}", parent, system_text(ENOENT));
    return error.text();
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
    return text_error(write_failure_text(path, written.error()));
}

TextResult<void> write_output_streamed(const std::string& path,
                                       const std::function<TextResult<void>(const engine::FileSink&)>& make) {
    std::optional<std::string> maker_failed;
    bool refused = false;
    auto written = engine::write_file_streamed_checked(
        path, [&](const engine::FileSink& sink) -> tl::expected<void, std::string> {
            const engine::FileSink watched = [&](std::string_view bytes) {
                if (sink(bytes)) return true;
                refused = true;
                return false;
            };
            auto made = make(watched);
            if (made) return {};
            maker_failed = made.error();
            return tl::unexpected(std::move(made.error()));
        });
    if (written) return {};
    // A maker stopped by a failed write reports the write.
    if (maker_failed && !refused) return text_error(std::move(*maker_failed));
    return text_error(write_failure_text(path, written.error()));
}

}  // namespace brendosta::cli

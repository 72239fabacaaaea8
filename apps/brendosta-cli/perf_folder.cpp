#include "apps/brendosta-cli/perf_folder.h"

#include <atomic>
#include <cerrno>
#include <cstdint>

#include <fmt/format.h>

#include "platform/private_folders.h"

namespace brendosta::cli {
namespace {

// Every name made in this process takes the next number, so two runs never share a folder.
std::atomic<std::uint64_t> g_folder_counter{0};

}  // namespace

tl::expected<std::string, std::string> make_perf_folder(const std::string& parent) {
    platform::OsError last;
    for (int attempt = 0; attempt < kMaxPerfFolderAttempts; ++attempt) {
        const std::string path = fmt::format("{}/brendosta-perf-{}-{}", parent, platform::process_id(),
                                             g_folder_counter.fetch_add(1));
        auto made = platform::make_folder_exclusive(path, 0700);
        if (made) return path;
        if (made.error().code != EEXIST) return tl::unexpected(made.error().message);
        last = made.error();
    }
    return tl::unexpected(last.message);
}

}  // namespace brendosta::cli

#include "format/staging_write.h"

#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "platform/termination_cleanup.h"

// GCC 12 at -O2 reports impossible overlaps in inlined std::string concatenation (a known false
// positive of that compiler).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace brendosta::format {

namespace {
std::atomic<std::uint64_t> g_counter{0};
constexpr std::string_view kStagingMark = ".tmp-brendosta-";
}  // namespace

std::uint64_t peek_staging_counter() {
    return g_counter.load();
}

std::string staging_name(std::string_view target, std::uint64_t counter) {
    return fmt::format("{}{}{}-{}", target, kStagingMark, platform::process_id(), counter);
}

bool is_staging_name(std::string_view name) {
    return name.find(kStagingMark) != std::string_view::npos;
}

namespace {

struct Staged {
    std::string staging;
    platform::Fd fd;
};

// Creates, writes and syncs the staging file of `name`; `cleanup` keeps it registered for removal at a
// terminating signal.
tl::expected<std::string, platform::OsError> write_staging(
    int folder, const std::string& name, std::string_view bytes,
    std::unique_ptr<platform::TerminationCleanup>& cleanup) {
    // Keep the mode of the file being replaced; a new file gets the usual 0666 less the umask.
    std::optional<mode_t> old_mode;
    if (auto m = platform::regular_file_mode_at(folder, name)) old_mode = *m;

    std::string staging;
    platform::Fd fd;
    // Registered before it exists, so a signal at any point after the creation removes it.
    for (int attempt = 0; attempt < 3 && !fd.valid(); ++attempt) {
        staging = staging_name(name, g_counter.fetch_add(1));
        cleanup.reset();
        cleanup = std::make_unique<platform::TerminationCleanup>(folder, staging);
        auto created = platform::create_exclusive_at(folder, staging, 0666);
        if (created) {
            fd = std::move(*created);
        } else if (created.error().code != EEXIST) {
            return tl::unexpected(created.error());
        }
    }
    if (!fd.valid()) return tl::unexpected(platform::OsError{EEXIST, std::string(kNoFreeStagingName)});

    auto give_up = [&](platform::OsError e) -> tl::expected<std::string, platform::OsError> {
        platform::unlink_quietly_at(folder, staging);
        return tl::unexpected(std::move(e));
    };
    if (old_mode) {
        if (auto r = platform::set_mode(fd.get(), *old_mode); !r) return give_up(r.error());
    }
    if (auto r = platform::write_all(fd.get(), bytes); !r) return give_up(r.error());
    // On disk before the rename, so a crash never leaves a renamed but empty file.
    if (auto r = platform::sync(fd.get()); !r) return give_up(r.error());
    return staging;
}

tl::expected<void, platform::OsError> rename_staging(int folder, const std::string& staging,
                                                     const std::string& name) {
    if (auto r = platform::rename_at(folder, staging, name); !r) {
        platform::unlink_quietly_at(folder, staging);
        return tl::unexpected(r.error());
    }
    // The rename itself reaches the disk with the folder. The target is replaced by now, so a folder
    // that cannot be synced (some file systems refuse) is no failure of the write.
    (void)platform::sync(folder);
    return {};
}

}  // namespace

tl::expected<void, platform::OsError> staging_write_at(int folder, const std::string& name,
                                                       std::string_view bytes) {
    std::unique_ptr<platform::TerminationCleanup> cleanup;
    auto staging = write_staging(folder, name, bytes, cleanup);
    if (!staging) return tl::unexpected(staging.error());
    return rename_staging(folder, *staging, name);
}

StagedFile::StagedFile(platform::Fd folder, std::string staging, std::string target,
                       std::unique_ptr<platform::TerminationCleanup> cleanup)
    : folder_(std::move(folder)),
      staging_(std::move(staging)),
      target_(std::move(target)),
      cleanup_(std::move(cleanup)) {}

StagedFile::StagedFile(StagedFile&& o) noexcept
    : folder_(std::move(o.folder_)),
      staging_(std::move(o.staging_)),
      target_(std::move(o.target_)),
      cleanup_(std::move(o.cleanup_)) {
    o.staging_.clear();
}

StagedFile& StagedFile::operator=(StagedFile&& o) noexcept {
    if (this != &o) {
        discard();
        folder_ = std::move(o.folder_);
        staging_ = std::move(o.staging_);
        target_ = std::move(o.target_);
        cleanup_ = std::move(o.cleanup_);
        o.staging_.clear();
    }
    return *this;
}

StagedFile::~StagedFile() {
    discard();
}

void StagedFile::discard() {
    if (!staging_.empty() && folder_.valid()) platform::unlink_quietly_at(folder_.get(), staging_);
    staging_.clear();
    cleanup_.reset();
}

tl::expected<void, platform::OsError> StagedFile::commit() {
    if (staging_.empty() || !folder_.valid()) return tl::unexpected(platform::os_error(EBADF));
    const std::string staging = std::exchange(staging_, {});
    auto renamed = rename_staging(folder_.get(), staging, target_);
    cleanup_.reset();
    return renamed;
}

tl::expected<StagedFile, platform::OsError> stage_write_at(platform::Fd folder, const std::string& name,
                                                           std::string_view bytes) {
    std::unique_ptr<platform::TerminationCleanup> cleanup;
    auto staging = write_staging(folder.get(), name, bytes, cleanup);
    if (!staging) return tl::unexpected(staging.error());
    return StagedFile(std::move(folder), std::move(*staging), name, std::move(cleanup));
}

tl::expected<void, platform::OsError> staging_path_next_to(const std::string& target,
                                                           std::string_view bytes) {
    const std::size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
    if (slash == 0) folder = "/";
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return tl::unexpected(platform::os_error(EISDIR));
    auto dir = platform::open_folder(folder);
    if (!dir) return tl::unexpected(dir.error());
    return staging_write_at(dir->get(), name, bytes);
}

}  // namespace brendosta::format

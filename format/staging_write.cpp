#include "format/staging_write.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/step_hook.h"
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

std::optional<int> staging_owner(std::string_view name) {
    const std::size_t mark = name.rfind(kStagingMark);
    if (mark == std::string_view::npos) return std::nullopt;
    const std::string_view rest = name.substr(mark + kStagingMark.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 9 || dash + 1 == rest.size())
        return std::nullopt;
    int pid = 0;
    for (char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9') return std::nullopt;
        pid = pid * 10 + (c - '0');
    }
    for (char c : rest.substr(dash + 1))
        if (c < '0' || c > '9') return std::nullopt;
    if (pid <= 0) return std::nullopt;
    return pid;
}

namespace {

// Whether the process may still be writing the file: it lives and is one of ours (its name is ours, or
// starts as our programs' names do; another program has taken the number of one that ended).
bool writer_may_live(int pid) {
    if (pid == platform::process_id()) return true;
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    const auto comm_of = [](const std::string& path) -> std::optional<std::string> {
        auto fd = platform::open_path(path, O_RDONLY | O_CLOEXEC);
        if (!fd) return std::nullopt;
        auto text = platform::read_regular_file(fd->get(), 64);
        if (!text) return std::nullopt;
        std::string s = std::move(*text);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\0'))
            s.pop_back();
        return s;
    };
    const auto theirs = comm_of(fmt::format("/proc/{}/comm", pid));
    // Unknown (no /proc, or no right to read it): keep the file.
    if (!theirs) return true;
    const auto mine = comm_of("/proc/self/comm");
    return theirs->starts_with("brendosta") || (mine && *theirs == *mine);
}

// Removes the folder `name` of `folder` with the files in it (a staged folder holds nothing else; links
// are removed, never followed). At most this many entries are looked at.
constexpr std::size_t kMaxStagedFolderEntries = 1u << 20;

void remove_folder_of_files(int folder, const std::string& name) {
    const int self = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (self < 0) return;
    const platform::Fd owned(self);
    if (auto names = platform::list_folder(self)) {
        std::size_t seen = 0;
        for (const std::string& entry : *names) {
            if (++seen > kMaxStagedFolderEntries) break;
            platform::unlink_quietly_at(self, entry);
        }
    }
    (void)::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

std::size_t remove_staging_leftovers_at(int folder) {
    auto names = platform::list_folder(folder);
    if (!names) return 0;
    std::size_t removed = 0;
    for (const std::string& entry : *names) {
        const std::optional<int> pid = staging_owner(entry);
        if (!pid || writer_may_live(*pid)) continue;
        if (::unlinkat(folder, entry.c_str(), 0) != 0 && errno == EISDIR)
            remove_folder_of_files(folder, entry);
        ++removed;
    }
    return removed;
}

namespace {

// The folders swept lately, by device and inode.
struct Sweeps {
    std::mutex mutex;
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::chrono::steady_clock::time_point> last;
};

Sweeps& sweeps() {
    static Sweeps s;
    return s;
}

void sweep_now_and_then(int folder) {
    Sweeps& sweeps = format::sweeps();
    struct stat st {};
    if (::fstat(folder, &st) != 0) return;
    const auto key = std::pair<std::uint64_t, std::uint64_t>(st.st_dev, st.st_ino);
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(sweeps.mutex);
        auto [it, fresh] = sweeps.last.try_emplace(key, now);
        if (!fresh && now - it->second < std::chrono::minutes(1)) return;
        it->second = now;
        if (sweeps.last.size() > 4096) sweeps.last.clear();
    }
    (void)remove_staging_leftovers_at(folder);
}

}  // namespace

namespace {

// Whether the user may write the existing regular file `name` in `folder`, as `cp` and the shell's `>`
// decide before they replace it: for a normal user the system's own check on the effective ids (ACLs
// included); root, whom that check always lets through, is refused only a file with no write bit at all.
bool may_write_existing_at(int folder, const std::string& name) {
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return true;
    if (::geteuid() == 0) return (st.st_mode & 0222) != 0;
    return ::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) == 0 || errno != EACCES;
}

struct Staged {
    std::string staging;
    platform::Fd fd;
};

// Creates the staging file of `name`, empty and with the mode of the file it will replace; `cleanup` keeps
// it registered for removal at a terminating signal.
tl::expected<Staged, platform::OsError> create_staging(
    int folder, const std::string& name, std::unique_ptr<platform::TerminationCleanup>& cleanup) {
    // Keep the mode of the file being replaced; a new file gets the usual 0666 less the umask.
    std::optional<mode_t> old_mode;
    if (auto m = platform::regular_file_mode_at(folder, name)) old_mode = *m;
    // A rename needs only the folder's permission: a file the user may not write is refused before
    // anything is staged, as `cp` and `>` refuse it.
    if (old_mode && !may_write_existing_at(folder, name)) return tl::unexpected(platform::os_error(EACCES));

    // What killed writers left goes first: nothing else would ever remove it.
    sweep_now_and_then(folder);

    Staged staged;
    // Registered before it exists, so a signal at any point after the creation removes it.
    for (int attempt = 0; attempt < 3 && !staged.fd.valid(); ++attempt) {
        staged.staging = staging_name(name, g_counter.fetch_add(1));
        cleanup.reset();
        cleanup = std::make_unique<platform::TerminationCleanup>(folder, staged.staging);
        auto created = platform::create_exclusive_at(folder, staged.staging, 0666);
        if (created) {
            staged.fd = std::move(*created);
        } else if (created.error().code != EEXIST) {
            return tl::unexpected(created.error());
        }
    }
    if (!staged.fd.valid()) return tl::unexpected(platform::OsError{EEXIST, std::string(kNoFreeStagingName)});
    if (old_mode) {
        if (auto r = platform::set_mode(staged.fd.get(), *old_mode); !r) {
            platform::unlink_quietly_at(folder, staged.staging);
            return tl::unexpected(r.error());
        }
    }
    return staged;
}

// Creates, writes and syncs the staging file of `name` (see create_staging).
tl::expected<std::string, platform::OsError> write_staging(
    int folder, const std::string& name, std::string_view bytes,
    std::unique_ptr<platform::TerminationCleanup>& cleanup) {
    auto staged = create_staging(folder, name, cleanup);
    if (!staged) return tl::unexpected(staged.error());
    auto give_up = [&](platform::OsError e) -> tl::expected<std::string, platform::OsError> {
        platform::unlink_quietly_at(folder, staged->staging);
        return tl::unexpected(std::move(e));
    };
    if (auto r = platform::write_all(staged->fd.get(), bytes); !r) return give_up(r.error());
    // On disk before the rename, so a crash never leaves a renamed but empty file.
    if (auto r = platform::sync(staged->fd.get()); !r) return give_up(r.error());
    return std::move(staged->staging);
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

platform::OsError refusal(int code, std::string_view text) {
    return platform::OsError{code, std::string(text)};
}

// The write lock of a user's file, and the refusal of a file with other names.
tl::expected<platform::WriteLock, platform::OsError> lock_target(int folder, const std::string& name,
                                                                 std::chrono::milliseconds wait) {
    auto lock = platform::lock_for_writing_at(folder, name, wait);
    if (!lock) {
        if (lock.error().refusal == platform::LockRefusal::held)
            return tl::unexpected(refusal(EBUSY, kBeingWritten));
        return tl::unexpected(lock.error().error);
    }
    if (auto facts = platform::file_facts_at(folder, name); facts && facts->is_file && facts->links > 1)
        return tl::unexpected(refusal(EMLINK, kOtherHardLinks));
    return std::move(*lock);
}

// The last look at the target before the rename: still the file it was read as (or gone), one name.
tl::expected<void, platform::OsError> check_target(int folder, const std::string& name,
                                                   const ReplaceChecks& checks) {
    platform::run_step_hook("staged");
    auto facts = platform::file_facts_at(folder, name);
    if (!facts) {
        if (facts.error().code == ENOENT) return {};
        return tl::unexpected(facts.error());
    }
    if (checks.unchanged_since && facts->identity != *checks.unchanged_since)
        return tl::unexpected(refusal(ESTALE, kChangedOnDisk));
    if (facts->is_file && facts->links > 1) return tl::unexpected(refusal(EMLINK, kOtherHardLinks));
    return {};
}

// What was put in place: the staging file's identity now that it carries the target's name (a rename
// sets its change time), or as it was before the rename when another file took the name since.
std::optional<platform::FileIdentity> identity_after_rename(
    int folder, const std::string& name, const std::optional<platform::FileIdentity>& staged) {
    auto now = platform::file_facts_at(folder, name);
    if (now && staged && now->identity.device == staged->device && now->identity.inode == staged->inode)
        return now->identity;
    if (!staged && now) return now->identity;
    return staged;
}

}  // namespace

std::string write_failure_text(std::string_view path, const platform::OsError& error) {
    const bool ours = (error.code == EBUSY && error.message == kBeingWritten) ||
                      (error.code == ESTALE && error.message == kChangedOnDisk) ||
                      (error.code == EMLINK && error.message == kOtherHardLinks);
    return ours ? fmt::format("{} {}", path, error.message) : fmt::format("{}: {}", path, error.message);
}

void forget_staging_sweeps() {
    std::lock_guard lock(sweeps().mutex);
    sweeps().last.clear();
}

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
      lock_(std::move(o.lock_)),
      checks_(std::move(o.checks_)),
      written_(std::move(o.written_)),
      cleanup_(std::move(o.cleanup_)) {
    o.staging_.clear();
}

StagedFile& StagedFile::operator=(StagedFile&& o) noexcept {
    if (this != &o) {
        discard();
        folder_ = std::move(o.folder_);
        staging_ = std::move(o.staging_);
        target_ = std::move(o.target_);
        lock_ = std::move(o.lock_);
        checks_ = std::move(o.checks_);
        written_ = std::move(o.written_);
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
    lock_.release();
}

void StagedFile::guard(platform::WriteLock lock, ReplaceChecks checks) {
    lock_ = std::move(lock);
    checks_ = std::move(checks);
}

tl::expected<void, platform::OsError> StagedFile::commit() {
    if (staging_.empty() || !folder_.valid()) return tl::unexpected(platform::os_error(EBADF));
    std::optional<platform::FileIdentity> staged;
    if (checks_) {
        if (auto checked = check_target(folder_.get(), target_, *checks_); !checked) {
            discard();
            return checked;
        }
        if (auto facts = platform::file_facts_at(folder_.get(), staging_)) staged = facts->identity;
    }
    const std::string staging = std::exchange(staging_, {});
    auto renamed = rename_staging(folder_.get(), staging, target_);
    cleanup_.reset();
    if (renamed && checks_) written_ = identity_after_rename(folder_.get(), target_, staged);
    lock_.release();
    return renamed;
}

tl::expected<StagedFile, platform::OsError> stage_write_at(platform::Fd folder, const std::string& name,
                                                           std::string_view bytes) {
    std::unique_ptr<platform::TerminationCleanup> cleanup;
    auto staging = write_staging(folder.get(), name, bytes, cleanup);
    if (!staging) return tl::unexpected(staging.error());
    return StagedFile(std::move(folder), std::move(*staging), name, std::move(cleanup));
}

tl::expected<StagedFile, platform::OsError> stage_write_at(platform::Fd folder, const std::string& name,
                                                           std::string_view bytes,
                                                           const ReplaceChecks& checks) {
    auto lock = lock_target(folder.get(), name, checks.lock_wait);
    if (!lock) return tl::unexpected(lock.error());
    auto staged = stage_write_at(std::move(folder), name, bytes);
    if (!staged) return staged;
    staged->guard(std::move(*lock), checks);
    return staged;
}

tl::expected<platform::FileIdentity, platform::OsError> replace_file_at(int folder, const std::string& name,
                                                                        std::string_view bytes,
                                                                        const ReplaceChecks& checks) {
    const int dup = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (dup < 0) return tl::unexpected(platform::last_os_error());
    auto staged = stage_write_at(platform::Fd(dup), name, bytes, checks);
    if (!staged) return tl::unexpected(staged.error());
    if (auto done = staged->commit(); !done) return tl::unexpected(done.error());
    if (!staged->written()) return tl::unexpected(platform::os_error(ENOENT));
    return *staged->written();
}

namespace {
// Pieces are gathered up to this size before they are written: an encoder hands over a few bytes at a time.
constexpr std::size_t kWriterPiece = std::size_t{256} << 10;
constexpr std::uint64_t kWritebackPiece = std::uint64_t{8} << 20;
}  // namespace

StagingWriter::StagingWriter(platform::Fd folder, platform::Fd file, std::string staging, std::string target,
                             std::unique_ptr<platform::TerminationCleanup> cleanup)
    : staged_(std::move(folder), std::move(staging), std::move(target), std::move(cleanup)),
      file_(std::move(file)) {}

void StagingWriter::discard() {
    file_ = platform::Fd();
    staged_.discard();
    pending_ = {};
}

tl::expected<void, platform::OsError> StagingWriter::give_up(platform::OsError error) {
    discard();
    failed_ = error;
    return tl::unexpected(std::move(error));
}

tl::expected<void, platform::OsError> StagingWriter::flush() {
    if (failed_) return tl::unexpected(*failed_);
    if (!file_.valid()) return give_up(platform::os_error(EBADF));
    if (platform::termination_started()) return give_up(platform::os_error(ECANCELED));
    if (auto w = write_out(pending_); !w) return w;
    pending_.clear();
    return {};
}

tl::expected<void, platform::OsError> StagingWriter::write_out(std::string_view bytes) {
    if (auto w = platform::write_all(file_.get(), bytes); !w) return give_up(w.error());
    written_ += bytes.size();
    // The disk starts on what is written while the rest is made, so that commit's sync waits for less.
    if (written_ - writeback_from_ >= kWritebackPiece) {
        platform::start_writeback(file_.get(), writeback_from_, written_ - writeback_from_);
        writeback_from_ = written_;
    }
    return {};
}

tl::expected<void, platform::OsError> StagingWriter::write(std::string_view bytes) {
    if (failed_) return tl::unexpected(*failed_);
    if (!file_.valid()) return give_up(platform::os_error(EBADF));
    if (bytes.size() >= kWriterPiece) {
        // A large piece goes out as it is, without a copy, after what waits before it.
        if (!pending_.empty())
            if (auto f = flush(); !f) return f;
        if (platform::termination_started()) return give_up(platform::os_error(ECANCELED));
        return write_out(bytes);
    }
    if (pending_.capacity() < kWriterPiece) pending_.reserve(kWriterPiece);
    while (!bytes.empty()) {
        const std::size_t take = std::min(bytes.size(), kWriterPiece - pending_.size());
        pending_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (pending_.size() == kWriterPiece)
            if (auto f = flush(); !f) return f;
    }
    return {};
}

tl::expected<void, platform::OsError> StagingWriter::commit() {
    if (auto f = flush(); !f) return f;
    // On disk before the rename, so a crash never leaves a renamed but partly written file.
    if (auto synced = platform::sync(file_.get()); !synced) return give_up(synced.error());
    file_ = platform::Fd();
    pending_ = {};
    auto renamed = staged_.commit();
    // Once: a second commit finds nothing to rename.
    failed_ = platform::os_error(EBADF);
    return renamed;
}

tl::expected<StagingWriter, platform::OsError> open_staging_writer_at(platform::Fd folder,
                                                                      const std::string& name) {
    std::unique_ptr<platform::TerminationCleanup> cleanup;
    auto staged = create_staging(folder.get(), name, cleanup);
    if (!staged) return tl::unexpected(staged.error());
    return StagingWriter(std::move(folder), std::move(staged->fd), std::move(staged->staging), name,
                         std::move(cleanup));
}

tl::expected<StagingWriter, platform::OsError> open_staging_writer_at(platform::Fd folder,
                                                                      const std::string& name,
                                                                      const ReplaceChecks& checks) {
    auto lock = lock_target(folder.get(), name, checks.lock_wait);
    if (!lock) return tl::unexpected(lock.error());
    auto writer = open_staging_writer_at(std::move(folder), name);
    if (!writer) return writer;
    writer->guard(std::move(*lock), checks);
    return writer;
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

StagedFolder::StagedFolder(platform::Fd parent, platform::Fd self, std::string staging, std::string target,
                           std::unique_ptr<platform::TerminationCleanup> cleanup)
    : parent_(std::move(parent)),
      self_(std::move(self)),
      staging_(std::move(staging)),
      target_(std::move(target)),
      cleanup_(std::move(cleanup)) {}

StagedFolder::~StagedFolder() {
    remove();
}

void StagedFolder::remove() {
    if (!self_.valid()) return;
    cleanup_.reset();
    for (const std::string& name : written_)
        platform::unlink_quietly_at(self_.get(), name);
    self_ = platform::Fd();
    (void)::unlinkat(parent_.get(), staging_.c_str(), AT_REMOVEDIR);
}

tl::expected<void, platform::OsError> StagedFolder::write(const std::string& name, std::string_view bytes) {
    if (!self_.valid()) return tl::unexpected(platform::os_error(EBADF));
    if (platform::termination_started()) return tl::unexpected(platform::os_error(ECANCELED));
    auto fd = platform::create_exclusive_at(self_.get(), name, 0666);
    if (!fd) return tl::unexpected(fd.error());
    written_.push_back(name);
    if (auto w = platform::write_all(fd->get(), bytes); !w) return w;
    return platform::sync(fd->get());
}

tl::expected<void, platform::OsError> StagedFolder::commit() {
    if (!self_.valid()) return tl::unexpected(platform::os_error(EBADF));
    if (auto synced = platform::sync(self_.get()); !synced) return synced;
    if (::renameat2(parent_.get(), staging_.c_str(), parent_.get(), target_.c_str(), RENAME_NOREPLACE) != 0)
        return tl::unexpected(platform::last_os_error());
    cleanup_.reset();
    self_ = platform::Fd();
    written_.clear();
    return platform::sync(parent_.get());
}

tl::expected<StagedFolder, platform::OsError> stage_folder_at(platform::Fd folder, const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return tl::unexpected(platform::os_error(EINVAL));
    sweep_now_and_then(folder.get());
    struct stat st {};
    if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return tl::unexpected(platform::os_error(EEXIST));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string staging = staging_name(name, g_counter.fetch_add(1));
        // Registered before it exists, as a staging file is: a signal right after the mkdir (a reader may
        // already see the folder) removes it with what it holds. A name taken by another is let go at once.
        auto cleanup = std::make_unique<platform::TerminationCleanup>(
            folder.get(), staging, platform::TerminationCleanup::Kind::staging_folder);
        if (::mkdirat(folder.get(), staging.c_str(), 0777) != 0) {
            const platform::OsError error = platform::last_os_error();
            cleanup.reset();
            if (error.code == EEXIST) continue;
            return tl::unexpected(error);
        }
        const int self =
            ::openat(folder.get(), staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (self < 0) {
            const platform::OsError error = platform::last_os_error();
            cleanup.reset();
            (void)::unlinkat(folder.get(), staging.c_str(), AT_REMOVEDIR);
            return tl::unexpected(error);
        }
        return StagedFolder(std::move(folder), platform::Fd(self), std::move(staging), name,
                            std::move(cleanup));
    }
    return tl::unexpected(platform::os_error(EEXIST));
}

}  // namespace brendosta::format

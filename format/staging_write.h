#pragma once
// The one way files reach the disk: the bytes go to a new staging file next to the target
// ("{target}.tmp-brendosta-{pid}-{n}"), which is forced to disk and only then renamed over the target;
// the folder is synced after the rename. A reader of the target sees the old file or the whole new one,
// and a failed write leaves the old file as it was. A replaced file keeps its permission bits. Staging
// files that killed processes left in the folder are removed before the write (once a minute at most
// for each folder, so that writing many files into one folder does not list it for each).

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "platform/file_identity.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/termination_cleanup.h"

namespace brendosta::format {

inline constexpr std::string_view kNoFreeStagingName = "no free staging name next to the file";

tl::expected<void, platform::OsError> staging_path_next_to(const std::string& target, std::string_view bytes);

// A write that replaces a user's file (a save, an output of the console program) does more: it holds the
// file's write lock (platform::WriteLock) from before the staging file is made until after the rename, it
// refuses a file that has other hard links (a rename would part them from the new document), and it
// checks the file once more just before the rename. Its refusals are errors whose text follows the path.
inline constexpr std::string_view kBeingWritten = "is being written by another Pelto process";
inline constexpr std::string_view kChangedOnDisk = "changed on disk since it was opened";
inline constexpr std::string_view kOtherHardLinks =
    "has other hard links: a save would part it from them, so nothing was written";
// "{path} {text}" for the refusals above, else "{path}: {system text}".
std::string write_failure_text(std::string_view path, const platform::OsError& error);

struct ReplaceChecks {
    // The file as it was read: a target that is there and no longer is that file is refused
    // (kChangedOnDisk) after the staging file is written; none writes over whatever is there.
    std::optional<platform::FileIdentity> unchanged_since;
    // How long to wait for another writer's lock before the write is refused (kBeingWritten).
    std::chrono::milliseconds lock_wait = platform::kWriteLockWait;
};

// staging_write_at for a user's file, with the checks above; the identity of the file written.
tl::expected<platform::FileIdentity, platform::OsError> replace_file_at(int folder, const std::string& name,
                                                                        std::string_view bytes,
                                                                        const ReplaceChecks& checks);

// The same for the entry `name` of an open folder (the caller opened the folder safely).
tl::expected<void, platform::OsError> staging_write_at(int folder, const std::string& name,
                                                       std::string_view bytes);

// A staging file written and forced to disk but not yet renamed over its target: the slow part of a
// write done on one thread, the rename left to another that decides whether the write still holds.
// Dropped without commit(), the staging file is removed.
class StagedFile {
  public:
    StagedFile(platform::Fd folder, std::string staging, std::string target,
               std::unique_ptr<platform::TerminationCleanup> cleanup);
    StagedFile(StagedFile&&) noexcept;
    StagedFile& operator=(StagedFile&&) noexcept;
    ~StagedFile();
    // Renames the staging file over the target and syncs the folder; once.
    tl::expected<void, platform::OsError> commit();
    void discard();
    const std::string& staging_name() const { return staging_; }
    // A user's file (see ReplaceChecks): the lock stays held until the commit or the discard, and the
    // commit checks the target first.
    void guard(platform::WriteLock lock, ReplaceChecks checks);
    // The identity of the file a guarded commit put in place.
    const std::optional<platform::FileIdentity>& written() const { return written_; }

  private:
    platform::Fd folder_;
    std::string staging_, target_;
    platform::WriteLock lock_;
    std::optional<ReplaceChecks> checks_;
    std::optional<platform::FileIdentity> written_;
    // Declared last: the registration goes before the folder it names closes.
    std::unique_ptr<platform::TerminationCleanup> cleanup_;
};

// The first half of staging_write_at: the staging file next to `name` in `folder` (which the result keeps
// open), written and synced, the mode of the file it will replace taken over.
tl::expected<StagedFile, platform::OsError> stage_write_at(platform::Fd folder, const std::string& name,
                                                           std::string_view bytes);
// The same for a user's file, the lock taken first (see ReplaceChecks).
tl::expected<StagedFile, platform::OsError> stage_write_at(platform::Fd folder, const std::string& name,
                                                           std::string_view bytes,
                                                           const ReplaceChecks& checks);

// A staging file filled a piece at a time, for a file made while it is written (an encoder's output), so
// that the whole file is never held: the pieces are gathered into large writes, and commit() forces the
// file to disk and renames it over its target. Dropped without commit(), or after any failure, the staging
// file is removed and the target is as it was.
class StagingWriter {
  public:
    StagingWriter(platform::Fd folder, platform::Fd file, std::string staging, std::string target,
                  std::unique_ptr<platform::TerminationCleanup> cleanup);
    // Appends the bytes; once a write has failed, every later call answers its error.
    tl::expected<void, platform::OsError> write(std::string_view bytes);
    // Writes what is gathered, syncs the file, renames it over the target and syncs the folder; once.
    tl::expected<void, platform::OsError> commit();
    void discard();
    const std::string& staging_name() const { return staged_.staging_name(); }
    void guard(platform::WriteLock lock, ReplaceChecks checks) {
        staged_.guard(std::move(lock), std::move(checks));
    }
    const std::optional<platform::FileIdentity>& written() const { return staged_.written(); }

  private:
    tl::expected<void, platform::OsError> flush();
    // Writes the bytes to the file, starting the disk's writing of every few megabytes written.
    tl::expected<void, platform::OsError> write_out(std::string_view bytes);
    // Removes the staging file and keeps the error for every later call.
    tl::expected<void, platform::OsError> give_up(platform::OsError error);
    // Declared before the file: a dropped writer closes the file before the staging name is removed.
    StagedFile staged_;
    platform::Fd file_;
    std::string pending_;
    std::optional<platform::OsError> failed_;
    std::uint64_t written_ = 0, writeback_from_ = 0;
};

// The staging file next to `name` in `folder` (which the result keeps open), empty, the mode of the file
// it will replace taken over; refused as staging_write_at refuses.
tl::expected<StagingWriter, platform::OsError> open_staging_writer_at(platform::Fd folder,
                                                                      const std::string& name);
tl::expected<StagingWriter, platform::OsError> open_staging_writer_at(platform::Fd folder,
                                                                      const std::string& name,
                                                                      const ReplaceChecks& checks);

// A new folder under a staging name next to `name` in `folder`, filled file by file and then renamed to
// `name`, which must not exist by then: a reader sees no folder or the whole one. Dropped without commit(),
// it is removed with what was written into it; one a killed process left is removed by the sweep.
class StagedFolder {
  public:
    StagedFolder(platform::Fd parent, platform::Fd self, std::string staging, std::string target,
                 std::unique_ptr<platform::TerminationCleanup> cleanup);
    StagedFolder(StagedFolder&&) noexcept = default;
    StagedFolder& operator=(StagedFolder&&) noexcept = default;
    ~StagedFolder();
    // A new file `name` in the folder, written and forced to disk.
    tl::expected<void, platform::OsError> write(const std::string& name, std::string_view bytes);
    // Syncs the folder and renames it to its target (refused, EEXIST, when something took that name); once.
    tl::expected<void, platform::OsError> commit();
    const std::string& staging_name() const { return staging_; }

  private:
    void remove();
    platform::Fd parent_, self_;
    std::string staging_, target_;
    std::vector<std::string> written_;
    // Declared last: the registration goes before the folder it names closes.
    std::unique_ptr<platform::TerminationCleanup> cleanup_;
};

tl::expected<StagedFolder, platform::OsError> stage_folder_at(platform::Fd folder, const std::string& name);

// The counter value the next staging name will take (for tests that occupy the next names).
std::uint64_t peek_staging_counter();
std::string staging_name(std::string_view target, std::uint64_t counter);
// Whether a file name is one the staging write gives its staging files (a leftover of an ended process).
bool is_staging_name(std::string_view name);
// The process that made the staging file `name`, when it is one.
std::optional<int> staging_owner(std::string_view name);
// Removes the staging files in `folder` whose process is gone or is now another program (its number
// taken again); those of a live writer of ours stay. How many went.
std::size_t remove_staging_leftovers_at(int folder);
// Forgets which folders were swept lately (for tests, whose folders may take a removed one's inode).
void forget_staging_sweeps();

}  // namespace brendosta::format

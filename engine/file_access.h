#pragma once
// Confinement of automation file access to read and write roots. A guard installed in the calling
// thread's slot makes every guarded file operation check its path first; without one, paths pass
// unchanged.
//
// The check resolves the path (links followed, missing trailing levels allowed) and looks for an
// allowed root that contains it. The operation itself then opens the entry relative to that root and
// follows no link at any level, so a link swapped in after the check cannot lead outside.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/errors.h"
#include "format/staging_write.h"
#include "platform/file_identity.h"
#include "platform/files.h"

namespace brendosta::engine {

struct AccessGuard {
    std::vector<std::string> read_roots;   // canonical folder paths
    std::vector<std::string> write_roots;  // may be read too
};
using SharedAccessGuard = std::shared_ptr<const AccessGuard>;

enum class AccessMode : bool { read = false, write = true };

// ---- The calling thread's slot

void install_access_guard(SharedAccessGuard guard);
SharedAccessGuard swap_access_guard(SharedAccessGuard guard);
SharedAccessGuard current_access_guard();

// Runs `work` with `guard` in the slot and puts the previous value back, also when `work` throws. With
// no guard the slot stays as it is (an outer guard stays in force).
template <class Work>
decltype(auto) with_access_guard(SharedAccessGuard guard, Work&& work) {
    if (!guard) return std::forward<Work>(work)();
    struct Restore {
        SharedAccessGuard previous;
        ~Restore() { install_access_guard(std::move(previous)); }
    } restore{swap_access_guard(std::move(guard))};
    return std::forward<Work>(work)();
}

// ---- Start-up

// Each text must name an existing folder: "{option} {text}: {reason}" or "{option} {text}: not a folder".
tl::expected<AccessGuard, std::string> parse_automation_roots_args(
    const std::vector<std::string>& read_roots, const std::vector<std::string>& write_roots);

// ---- The check

// The resolved path, or the refusal text ("automation path rejected: ...").
tl::expected<std::string, std::string> check_automation_path(const AccessGuard& guard, std::string_view path,
                                                             AccessMode mode);
// With the slot's guard; without one the path as given.
EngineResult<std::string> check_path_access(std::string_view path, AccessMode mode);
inline EngineResult<std::string> resolve_access_path(std::string_view path, AccessMode mode) {
    return check_path_access(path, mode);
}

// A checked path together with the root it lies in (none when no guard was installed).
struct CheckedPath {
    std::string resolved;
    std::string root;  // empty without a guard
};
EngineResult<CheckedPath> check_path_with_root(std::string_view path, AccessMode mode);

std::string display_path(std::string_view path);

// ---- Guarded operations ("{path}: {system text}" for file-system failures)

// Whole files are read only up to this size, whatever reads them.
inline constexpr std::uint64_t kMaxReadFileBytes = 4ull << 30;

// read_file_limited with kMaxReadFileBytes.
EngineResult<std::string> read_file_checked(std::string_view path);
// "{path}: not a file of at most {limit} bytes" for a folder, a link or a larger file. With `stamp`, the
// identity of the file read, taken from the open file before its first byte is read: a file replaced or
// rewritten after that no longer matches it.
EngineResult<std::string> read_file_limited(std::string_view path, std::uint64_t limit,
                                            platform::FileIdentity* stamp = nullptr);
// The file's bytes handed to `take` in pieces of at most `piece` bytes, with read_file_limited's checks
// and errors; stops when `take` answers false. Whether every piece was taken.
EngineResult<bool> read_file_pieces(std::string_view path, std::uint64_t limit, std::size_t piece,
                                    const std::function<bool(std::string_view)>& take,
                                    platform::FileIdentity* stamp = nullptr);
// Writes of a user's file (format::ReplaceChecks: locked, checked again before the rename); without a
// guard a symbolic link at the path is followed, so that the link stays and its file is replaced.
EngineResult<void> write_file_checked(std::string_view path, std::string_view bytes);
// The same, refused with "{path} changed on disk since it was opened" when the file is there and is no
// longer `unchanged_since`; the identity of the file written.
EngineResult<platform::FileIdentity> replace_file_checked(
    std::string_view path, std::string_view bytes,
    const std::optional<platform::FileIdentity>& unchanged_since);
EngineResult<void> create_folder_checked(std::string_view path);
// Where a file made while it is written hands its bytes, in order; false once the write has failed, and
// the maker then stops.
using FileSink = std::function<bool(std::string_view bytes)>;
// write_file_checked for a file made while it is written, never held whole: `make` hands its bytes to the
// sink and answers its own error text when it fails. The file is replaced only once `make` is done, and on
// any failure (the maker's, or the write's: "{path}: {system text}") no staging file stays and the old
// file is as it was.
EngineResult<void> write_file_streamed_checked(
    std::string_view path, const std::function<tl::expected<void, std::string>(const FileSink&)>& make,
    const std::optional<platform::FileIdentity>& unchanged_since = std::nullopt);

EngineResult<platform::EntryInfo> metadata_checked(std::string_view path);
bool path_exists_checked(std::string_view path);
EngineResult<std::vector<std::string>> read_dir_checked(std::string_view path);

// Writes a user's file through the staging write (format::replace_file_at) into a folder opened below
// `root` without following links, or, when `root` is empty, into the folder of the file a link at the
// path leads to. Used by the save thread for a target checked earlier; the identity of the file written.
tl::expected<platform::FileIdentity, platform::OsError> write_below_root(
    const std::string& root, const std::string& resolved, std::string_view bytes,
    const format::ReplaceChecks& checks = {});
// The first half of write_below_root: the staging file written and synced, the rename left to the caller.
// Without checks the target is neither locked nor checked (the files of an export into a folder).
tl::expected<format::StagedFile, platform::OsError> stage_below_root(const std::string& root,
                                                                     const std::string& resolved,
                                                                     std::string_view bytes);
tl::expected<format::StagedFile, platform::OsError> stage_below_root(const std::string& root,
                                                                     const std::string& resolved,
                                                                     std::string_view bytes,
                                                                     const format::ReplaceChecks& checks);

// A new folder at `path` made under a staging name beside it, to be filled and renamed into place
// (format::StagedFolder); "{path}: File exists" when something is there already.
EngineResult<format::StagedFolder> stage_folder_checked(std::string_view path);

}  // namespace brendosta::engine

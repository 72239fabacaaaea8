#pragma once
// The console program's own file work: reads, folder creation and writes, all through the engine's
// checked operations (which pass paths unchanged when no guard is installed on the thread).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "apps/brendosta-cli/cli_error.h"
#include "engine/file_access.h"

namespace brendosta::cli {

bool access_guard_installed();

// The whole file; "{path}: {system error}" or the guard's refusal.
TextResult<std::string> read_whole_file(const std::string& path);
// The folder and its missing parents.
TextResult<void> create_folders(const std::string& path);
// Replaces the file through the staging write, with or without a guard. The folder must exist: a missing
// one is "{folder}: No such file or directory" and nothing is created. The write holds the file's lock
// ("{path} is being written by another Pelto process" when another writer keeps it), follows a symbolic
// link to its file, refuses a file with other hard links, and with `unchanged_since` (the file as it was
// read) refuses "{path} changed on disk since it was opened" when it is no longer that file just before
// the rename.
TextResult<void> write_output_file(
    const std::string& path, std::string_view bytes,
    const std::optional<platform::FileIdentity>& unchanged_since = std::nullopt);
// The same for a file made while it is written (engine::write_file_streamed_checked): `make` hands its
// bytes to the sink, which answers false once the write failed. On any failure the old file stays whole;
// the error is the maker's own or the write's, the write's named as above.
TextResult<void> write_output_streamed(const std::string& path,
                                       const std::function<TextResult<void>(const engine::FileSink&)>& make);
// Hands a piece of a file over to be written.
using PiecePut = std::function<void(std::string&&)>;
// The same for a file made in pieces, each written on a thread of its own while `make` goes on with the
// next (at most 16 MiB of them wait; without a thread each is written as it comes). After a failed write
// the pieces are dropped and the write's error is returned.
TextResult<void> write_output_pieces(const std::string& path,
                                     const std::function<void(const PiecePut&)>& make);

}  // namespace brendosta::cli

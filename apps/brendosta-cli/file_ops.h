#pragma once
// The console program's own file work: reads, folder creation and writes, all through the engine's
// checked operations (which pass paths unchanged when no guard is installed on the thread).

#include <string>
#include <string_view>

#include "apps/brendosta-cli/cli_error.h"

namespace brendosta::cli {

bool access_guard_installed();

// The whole file; "{path}: {system error}" or the guard's refusal.
TextResult<std::string> read_whole_file(const std::string& path);
// The folder and its missing parents.
TextResult<void> create_folders(const std::string& path);
// Replaces the file through the staging write, with or without a guard. The folder must exist: a missing
// one is "{folder}: No such file or directory" and nothing is created.
TextResult<void> write_output_file(const std::string& path, std::string_view bytes);

}  // namespace brendosta::cli

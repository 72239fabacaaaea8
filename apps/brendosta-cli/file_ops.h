#pragma once
// The console program's own file work: reads, folder creation and writes that go through the engine's
// checked operations when a guard is installed on the thread, and straight to the file system when not.

#include <string>
#include <string_view>

#include "apps/brendosta-cli/cli_error.h"

namespace brendosta::cli {

bool access_guard_installed();

// The whole file; "{path}: {system error}" or the guard's refusal.
TextResult<std::string> read_whole_file(const std::string& path);
// The folder and its missing parents.
TextResult<void> create_folders(const std::string& path);
// Creates the parent folders, then writes: through the staging write under a guard, created or
// truncated directly without one.
TextResult<void> write_output_file(const std::string& path, std::string_view bytes);

}  // namespace brendosta::cli

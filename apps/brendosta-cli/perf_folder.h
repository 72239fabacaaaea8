#pragma once
// The folder the component benchmark keeps its library file in while it runs: "brendosta-perf-{pid}-{n}"
// inside a shared folder, made exclusively at mode 0700. The name alone is predictable, so a folder or
// link of that name made first by anyone else is passed over for the next counter, never used.

#include <string>

#include <tl/expected.hpp>

namespace brendosta::cli {

// Names tried before giving up when every one is taken.
inline constexpr int kMaxPerfFolderAttempts = 1000;

// The path of the new folder, or the system's error text.
tl::expected<std::string, std::string> make_perf_folder(const std::string& parent);

}  // namespace brendosta::cli

#pragma once
// Small files read whole: notes beside saved copies, desktop entries, mimeapps.list.

#include <cstdint>
#include <optional>
#include <string>

namespace brendosta::platform {

// The whole of a small regular file: nothing when `path` is missing, a link, not a regular file (a FIFO
// is never waited on) or longer than `limit` bytes.
std::optional<std::string> read_small_file(const std::string& path, std::uint64_t limit);

}  // namespace brendosta::platform

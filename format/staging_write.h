#pragma once
// The one way files reach the disk: the bytes go to a new staging file next to the target
// ("{target}.tmp-brendosta-{pid}-{n}"), which is forced to disk and only then renamed over the target;
// the folder is synced after the rename. A reader of the target sees the old file or the whole new one,
// and a failed write leaves the old file as it was. A replaced file keeps its permission bits.

#include <cstdint>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "platform/files.h"

namespace brendosta::format {

inline constexpr std::string_view kNoFreeStagingName = "no free staging name next to the file";

tl::expected<void, platform::OsError> staging_path_next_to(const std::string& target, std::string_view bytes);

// The same for the entry `name` of an open folder (the caller opened the folder safely).
tl::expected<void, platform::OsError> staging_write_at(int folder, const std::string& name,
                                                       std::string_view bytes);

// The counter value the next staging name will take (for tests that occupy the next names).
std::uint64_t peek_staging_counter();
std::string staging_name(std::string_view target, std::uint64_t counter);
// Whether a file name is one the staging write gives its staging files (a leftover of an ended process).
bool is_staging_name(std::string_view name);

}  // namespace brendosta::format
